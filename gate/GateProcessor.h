#pragma once

#include "gate/CachedConversion.h"
#include "gate/GainComputer.h"
#include "gate/GateParameters.h"
#include "gate/KeyPath.h"
#include "gate/Levels.h"
#include "gate/ScreenFeed.h"
#include "strake/processor/StrakeProcessor.h"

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

    const GateParameters& getGateParameters() const noexcept { return params; }
    // The screen's columns; the editor drains them on the message thread.
    ScreenFeed& getScreenFeed() noexcept { return screenFeed; }

private:
    Style currentStyle() const noexcept { return (Style) params.style->getIndex(); }
    GainComputer::Settings readGainSettings() const noexcept;
    void updateLookahead (bool jump);
    void updateListenAndSmoothers (bool jump) noexcept;
    float stepListen() noexcept;

    // processDsp works through the block in chunks, each in passes: the key over the chunk,
    // the detector sample by sample, both lookahead lines and the gains over the chunk, then
    // the screen. Only the detector is sequential by nature; the rest runs as plain loops.
    void readKey (const KeyPath::Source& source, const float* const* audio, int start, int count) noexcept;
    void runDetector (int count) noexcept;
    void delayAndApplyGain (float* const* audio, int channels, int start, int count) noexcept;
    void feedScreen (const float* const* audio, int channels, int start, int count) noexcept;

    GateParameters params;
    double dspSampleRate = 44100.0;

    KeyPath keyPath;
    GainComputer gainComputer;
    ScreenFeed screenFeed;

    strake::CrossfadeDelayLine audioLine, keyLine;
    float listenAmount = 0.0f, listenTarget = 0.0f, listenStep = 0.0f;
    juce::SmoothedValue<float> mixSmoother { 1.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> outputSmoother { 1.0f };
    CachedConversion<dbToGain> gateGain;
    CachedConversion<levelToDb> displayedGainDb;

    // What the detector pass hands to the others, per sample of the chunk.
    static constexpr int chunkSize = 256;
    struct Chunk
    {
        float key[2][chunkSize];
        float keyPeak[chunkSize];
        float wetGain[chunkSize];
        float outputGain[chunkSize];
        float listen[chunkSize];
        float inputPeak[chunkSize];
        float outputPeak[chunkSize];
        float shownGainDb[chunkSize];
        bool open[chunkSize];
    } chunk {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateProcessor)
};
} // namespace gate
