#pragma once

#include "strake/processor/ABCompare.h"
#include "strake/processor/DryPath.h"
#include "strake/processor/FactoryPreset.h"
#include "strake/processor/LatencyReporter.h"
#include "strake/processor/LevelMeterSource.h"
#include "strake/processor/LoudnessMatch.h"
#include "strake/processor/PresetManager.h"
#include "strake/processor/StateIO.h"
#include "strake/processor/StateRepair.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace strake
{
struct ProcessorOptions
{
    bool withSidechain = false;     // declare a stereo "Sidechain" input, off by default
    bool allowMonoToStereo = false; // accept a mono main input feeding a stereo output
    const StateRepair* stateRepair = nullptr; // the product's rules between its parameters, if any
};

// The audio processor base of every product of the family. It owns the buses, the parameter
// tree with its undo manager and the host bypass, and wraps the product's DSP in the services
// that every product shares: a latency-aligned dry path, a click-free bypass, Delta, Match,
// a warm-up mute after bypass, a declick after host resets, sanitised input and the output
// meter. Products fill the extension operations.
class StrakeProcessor : public juce::AudioProcessor,
                        private juce::AudioProcessorListener
{
public:
    StrakeProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                     juce::String productIdentifier,
                     std::vector<FactoryPreset> factoryPresets,
                     ProcessorOptions options);
    ~StrakeProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    // A host that bypasses through a control of its own (LV2's enable port) calls this instead of
    // processBlock: the same click-free, latency-aligned bypass as the Bypass parameter.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    bool hasEditor() const override { return true; }

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Extension operations, filled by the product.
    virtual void prepareDsp (double sampleRate, int maximumBlockSize) = 0;
    virtual void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) = 0;
    virtual void resetDsp() {}
    // Returning true blends the substitute into the dry signal, faded in after the warm-up.
    virtual bool provideDry (juce::AudioBuffer<float>& substitute, int numChannels, int numSamples);
    virtual void processBypassed (juce::AudioBuffer<float>& main);
    virtual void upgradeState (juce::ValueTree& tree, int fromVersion);
    // The latency the product needs now, or -1 when it has no requirement.
    virtual int requiredLatency() const { return -1; }
    // The largest latency the product can report at this rate: the dry line holds that much,
    // and longer reports are cut to it. A product that declares nothing gets the family's bound.
    virtual int largestLatency (double sampleRate) const;
    static constexpr int familyLargestLatency = 65536;
    // Whether this block's DSP reads the sidechain; when not, it is neither cleaned nor handed over.
    virtual bool usesSidechain() const { return true; }

    // Services for the product's DSP.
    void reportLatency (int samples);
    bool isFreshStart() const noexcept { return freshStart; }
    double getPreparedSampleRate() const noexcept { return preparedRate; }

    // Services for the editor (message thread).
    LevelMeterSource& getOutputMeter() noexcept { return outputMeter; }
    void setDelta (bool shouldBeOn) noexcept { deltaOn.store (shouldBeOn); }
    bool isDeltaOn() const noexcept { return deltaOn.load(); }
    void setMatch (bool shouldBeOn) noexcept;
    bool isMatchOn() const noexcept { return matchOn.load(); }
    float getMatchGainDb() const noexcept { return loudnessMatch.getGainDb(); }
    // A momentary compare of bypass against the loudness-matched effect; returns the new state.
    bool toggleBypassCompare();

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    PresetManager& getPresetManager() noexcept { return presetManager; }
    ABCompare& getABCompare() noexcept { return abCompare; }
    const juce::String& getProductIdentifier() const noexcept { return productIdentifier; }
    const std::vector<FactoryPreset>& getFactoryPresets() const noexcept { return presetManager.getFactoryPresets(); }

    // The editor's scale factor, kept in the state so that it travels with the project.
    float getUiScale() const;
    void setUiScale (float scale);
    // Guards the state tree's root against a host saving or restoring from another thread.
    juce::CriticalSection& getTreeLock() const noexcept { return treeLock; }

    // Undo and redo from the editor, under the same lock as the host's save and restore.
    bool undo();
    bool redo();
    const ProcessorOptions& getOptions() const noexcept { return options; }
    // For a host that delivers latency changes on a clock of its own rather than JUCE's timer.
    LatencyReporter& getLatencyReporter() noexcept { return latencyReporter; }

private:
    static BusesProperties busesFor (const ProcessorOptions& options);
    static juce::AudioProcessorValueTreeState::ParameterLayout withBypass (
        juce::AudioProcessorValueTreeState::ParameterLayout layout);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;
    void recordGestureValue (int parameterIndex, float newValue);
    template <typename Edit>
    void editTreeFromParameterCallback (Edit&& edit);

    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}

    // Where the buses lie in the block's channels, kept as JUCE keeps its channel totals: asking
    // the buses every block costs more than a small block's work.
    void processorLayoutsChanged() override;
    struct BusChannels
    {
        int mainInput = 0, mainOutput = 0, sidechainFirst = 0, sidechain = 0;
    };
    BusChannels busChannels;

    // processBlock steps, in signal order.
    // `now` is the millisecond clock read once at the top of the block.
    void restartAfterReset (juce::uint32 now);
    // The rest of processBlock, on at most the prepared block size.
    void processPiece (juce::AudioBuffer<float>& buffer, juce::int64 hostPosition, juce::uint32 now);
    void handleLongPause (juce::int64 hostPosition, juce::uint32 now);
    juce::AudioBuffer<float>* takeSidechainView (juce::AudioBuffer<float>& buffer);
    bool isBypassed() const noexcept { return bypassedByHost || bypassParameter->get(); }
    void processActive (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain, int numSamples);
    void processFullyBypassed (juce::AudioBuffer<float>& main, int numSamples);
    void finishBlock (juce::AudioBuffer<float>& main, int numSamples, juce::int64 hostPosition, juce::uint32 now);

    juce::int64 readHostPosition();

    const ProcessorOptions options;
    const juce::String productIdentifier;

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    juce::AudioParameterBool* bypassParameter = nullptr;
    // What the wrapper is told is its bypass: none in LV2, whose client would otherwise write the
    // host's enable port into it every block, notifying every listener and sending the host a
    // parameter event each time.
    juce::AudioParameterBool* wrapperBypassParameter = nullptr;
    bool bypassedByHost = false;
    // The host may save or restore state from another thread: the tree's root, its undo
    // history and our own writes into it are only touched under this lock.
    mutable juce::CriticalSection treeLock;
    PresetManager presetManager;
    ABCompare abCompare;
    StateIO stateIO;
    LevelMeterSource outputMeter;
    // Message thread only: parameters whose change gesture is open.
    std::vector<int> openGestures;

    // Views of the host's block, kept so that a block constructs and frees no buffer objects.
    juce::AudioBuffer<float> mainView, sidechainView, pieceView;
    juce::AudioBuffer<float> sidechainCopy;
    int preparedBlockSize = 1;
    DryPath dryPath;
    std::atomic<bool> deltaOn { false }, matchOn { false };
    bool compareOn = false, matchBeforeCompare = false;
    LoudnessMatch loudnessMatch;

    int cachedLatency = 0;
    LatencyReporter latencyReporter { *this };
    bool freshStart = true;
    std::atomic<bool> resetRequested { false };
    bool snapBypass = true;

    juce::uint32 blockClock = 0;
    juce::int64 expectedHostPosition = -1;
    double preparedRate = 44100.0;
    std::atomic<bool> prepared { false }, preparing { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrakeProcessor)
};
} // namespace strake
