#pragma once

#include "cli/live/InputTap.h"

#include "gate/GateProcessor.h"
#include "strake/processor/LevelMeterSource.h"

#include <atomic>

namespace pallix
{
// Runs the gate on PipeWire's data thread. Everything the data thread touches is sized in
// prepare(), on the main thread while the data thread is kept out; process() then neither
// allocates, locks nor logs, and flushes denormals. A quantum larger than the prepared block
// (PipeWire allows up to 8192 frames) is worked through in pieces, so a quantum change needs
// no new prepare; a rate or channel change does.
class ProcessingBridge
{
public:
    static constexpr int maximumBlock = 8192;
    static constexpr int maxChannels = 2; // as many as the gate takes

    // `withMeters`: the input and output are metered for a reader of their own (the status line).
    explicit ProcessingBridge (gate::GateProcessor& processor, bool withMeters = false);

    // Main thread, with the data thread out of process() (see isProcessing). Returns false
    // when the processor refuses the channel count.
    bool prepare (double sampleRate, int numChannels);
    // Until the next prepare, process() writes silence.
    void suspend() noexcept { ready.store (false); }
    bool isPrepared() const noexcept { return ready.load(); }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return channels; }

    // Data thread. `input` may be null (no data this cycle: silence in) and so may `output`
    // (nobody takes ours: the gate still runs, for the meters and learning). Channels beyond
    // the prepared ones are ignored; missing input channels repeat the first. With
    // `inputFrames`, input channel c holds that many frames (its pointer may be null when it
    // holds none), and silence follows them.
    void process (const float* const* input, int inputChannels, float* const* output, int outputChannels,
                  int numFrames, const int* inputFrames = nullptr) noexcept;

    // Main thread: raw input goes to `tap` as well, until it is set back to null.
    void setTap (InputTap* tap) noexcept { inputTap.store (tap); }

    // Frames processed since the start, for readers on any thread.
    juce::int64 framesProcessed() const noexcept { return frames.load (std::memory_order_relaxed); }

    // What went into the gate and what came out, when made with meters; for one reader besides
    // the editor's own meters.
    strake::LevelMeterSource& getInputMeter() noexcept { return inputMeter; }
    strake::LevelMeterSource& getOutputMeter() noexcept { return outputMeter; }

private:
    void processPiece (const float* const* input, int inputChannels, const int* inputFrames, float* const* output,
                       int outputChannels, int offset, int count) noexcept;

    gate::GateProcessor& processor;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    double sampleRate = 48000.0;
    int channels = 1;
    std::atomic<bool> ready { false };
    std::atomic<InputTap*> inputTap { nullptr };
    std::atomic<juce::int64> frames { 0 };
    const bool metered;
    strake::LevelMeterSource inputMeter, outputMeter;
};
} // namespace pallix
