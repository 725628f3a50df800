#pragma once

#include "gate/analysis/LearnTap.h"
#include "gate/dsp/CachedConversion.h"
#include "gate/dsp/GainComputer.h"
#include "gate/GateParameters.h"
#include "gate/dsp/KeyPath.h"
#include "gate/dsp/Levels.h"
#include "gate/dsp/ScreenFeed.h"
#include "strake/processor/StrakeProcessor.h"

#include <array>

namespace gate
{
// Pallix Gate's processor: a noise gate with a keyed ducker mode on the Strake base. Per
// sample the key path feeds the gain computer, whose gain meets the audio after the
// lookahead line; listen, mix and output follow, and the screen feed condenses the result.
class GateProcessor : public strake::StrakeProcessor
{
public:
    GateProcessor();

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout() { return createGateLayout(); }

    juce::AudioProcessorEditor* createEditor() override;

    void prepareDsp (double sampleRate, int maximumBlockSize) override;
    void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) override;
    void resetDsp() override;
    int requiredLatency() const override;
    int largestLatency (double sampleRate) const override;
    bool usesSidechain() const override { return params.externalSc->get(); }

    const GateParameters& getGateParameters() const noexcept { return params; }
    // The screen's columns; the editor drains them on the message thread.
    ScreenFeed& getScreenFeed() noexcept { return screenFeed; }
    // What Learn hears; the editor's Learn drains it on the message thread.
    LearnTap& getLearnTap() noexcept { return learnTap; }

private:
    // Every parameter the DSP uses, read once at the top of a block and handed down, so one
    // block never runs with two values of the same parameter.
    struct BlockValues
    {
        GainComputer::Settings gain;
        float lowCutHz = defaultOf (ids::scLowCut), highCutHz = defaultOf (ids::scHighCut), mix = defaultOf (ids::mix),
              outputDb = defaultOf (ids::output);
        int latency = 0;
        bool externalSc = false, listen = false;
    };

    BlockValues blockValuesOf (const ParameterValues& snapshot) const noexcept;
    BlockValues readBlockValues() const noexcept { return blockValuesOf (params.read()); }
    // Whether any parameter moved since the values were last applied (or they never were).
    bool parametersMoved() noexcept;
    int latencyFor (float lookaheadMs) const noexcept;
    void resetState (const BlockValues& values) noexcept;
    void updateLookahead (int latency, bool jump);
    void updateListenAndSmoothers (const BlockValues& values, bool jump) noexcept;
    float stepListen() noexcept;

    // processDsp works through the block in chunks, each in passes: the key over the chunk,
    // the detector from crossing to crossing, the gains, both lookahead lines, then the
    // screen. Only the key filters and gain ramps are sequential by nature; the rest runs as
    // plain loops, and whatever is at rest is one value for the whole chunk.
    struct Chunk;
    void readKey (Chunk& chunk, const KeyPath::Source& source, const float* const* audio, int start, int count,
                  bool feeding) noexcept;
    void runDetector (Chunk& chunk, Style style, int count) noexcept;
    bool computeGains (Chunk& chunk, int count, bool feeding) noexcept;
    void delayAndApplyGain (Chunk& chunk, float* const* audio, int channels, int start, int count,
                            bool constantGain) noexcept;
    void feedScreen (Chunk& chunk, const float* const* audio, int channels, int start, int count) noexcept;

    GateParameters params;
    double dspSampleRate = 44100.0;

    // Every parameter as the block's values were last read from them, side by side in one
    // cache line, so an unchanged block costs one comparison instead of the conversions.
    alignas (64) ParameterValues appliedSnapshot {};
    bool parametersApplied = false;
    std::uint32_t appliedChangeCount = 0;
    BlockValues blockValues;

    KeyPath keyPath;
    GainComputer gainComputer;
    ScreenFeed screenFeed;
    LearnTap learnTap;

    // Delays the audio and the filtered key (for listen) alike: audio channels first, then key.
    // Once the key has been the unfiltered input itself for a whole ring, its channels are
    // left unwritten and the audio's stand in; they take the audio's history over when the key
    // becomes its own again.
    strake::CrossfadeDelayLine lookaheadLine;
    int samplesKeyWasInput = 0;
    bool keyLineFollowsAudio = false;
    float listenAmount = 0.0f, listenTarget = 0.0f, listenStep = 0.0f;
    juce::SmoothedValue<float> mixSmoother { 1.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> outputSmoother { 1.0f };
    CachedConversion<dbToGain> gateGain, outputLevel;

    // What each pass hands to the next, per sample of the chunk. It lives on the audio
    // thread's stack, not in the instance: every instance a thread runs reuses the same few
    // cache lines, so a session of many instances keeps its working set small.
    static constexpr int chunkSize = DecayingPeak::maximumRun;
    struct Chunk
    {
        float key[2][chunkSize];
        float keyPeak[chunkSize];
        float envelope[chunkSize];
        float gainDb[chunkSize];
        float gateGain[chunkSize]; // linear, mix included
        float mix[chunkSize];
        float wetGain[chunkSize];
        float outputGain[chunkSize];
        float listen[chunkSize];
        float inputPeak[chunkSize];
        float outputPeak[chunkSize];
        float shownGainDb[chunkSize];
        std::uint8_t open[chunkSize];
        bool steadyGain;
        bool keyIsInput; // the unfiltered input itself, so it equals the audio sample for sample
        bool listening; // the listen amount above 0 somewhere in the chunk
    };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateProcessor)
};
} // namespace gate
