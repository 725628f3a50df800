#pragma once

#include "strake/processor/CrossfadeDelayLine.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace strake
{
// The dry signal beside the product's DSP: the input delayed by the reported latency, the
// click-free bypass ramp, the warm-up that hides stale lookahead audio when the effect comes
// back or its latency grows, Delta, and the declick after a host reset. The processor calls
// its steps in signal order around the product's DSP.
class DryPath
{
public:
    // Allocates for the block size and for a line that holds the largest latency.
    void prepare (double sampleRate, int numChannels, int maximumBlockSize, int largestLatency, bool bypassed,
                  bool deltaOn);

    // Every change of latency glides over this long; a product's own lookahead line must glide
    // in step, or dry and wet part while they move.
    static int crossfadeLengthAt (double sampleRate) noexcept
    {
        return juce::jmax (1, (int) std::lrint (sampleRate * 0.01));
    }

    // The latency the line can hold: every delay passes through here.
    int clampLatency (int latency) const noexcept { return juce::jlimit (0, largestLatency, latency); }
    // Empties the line and jumps to the latency.
    void restart (int latency);
    void jumpToLatency (int latency) { line.setDelayNow (clampLatency (latency)); }
    // A latency the product reported: glides while the dry signal is audible, else jumps.
    void followLatency (int latency, bool duringPrepare);
    // While bypassed: glides to the product's latency, so the host's compensation still fits.
    void glideToLatency (int latency);

    int channelsFor (const juce::AudioBuffer<float>& main) const noexcept
    {
        return juce::jmin (dry.getNumChannels(), main.getNumChannels());
    }

    // Delays this block's input into the dry buffer. Most blocks never read the dry signal, so
    // it is taken from the line only when a step asks for it.
    void push (const juce::AudioBuffer<float>& main, int numSamples);
    const float* const* dryChannels() noexcept
    {
        takePendingDry();
        return dry.getArrayOfReadPointers();
    }

    // The bypass ramp: 1 is the effect, 0 the dry signal.
    void setBypassed (bool bypassed, bool snap);
    // Back to the effect at once, as after a pause that the host kept playing through.
    void jumpToEffect() { bypassRamp.setCurrentAndTargetValue (0.0f); }
    bool isFullyBypassed() const noexcept { return ! bypassRamp.isSmoothing() && bypassRamp.getTargetValue() == 0.0f; }

    // Warm-up around the product's DSP in an active block. Returns whether the effect is coming
    // back from bypass in this block.
    bool beginActiveBlock (bool freshStart, int latency);
    void latencyChanged (int newLatency, bool comingBackFromBypass);
    void startActive();
    // A product's substitute dry signal, faded in after the warm-up.
    juce::AudioBuffer<float>& substitute() noexcept { return substituteDry; }
    void blendSubstitute (int numChannels, int numSamples);
    void mixBypass (juce::AudioBuffer<float>& main, int numSamples)
    {
        if (bypassRamp.isSmoothing() || fadeRemaining > 0)
            mixBypassRamp (main, numSamples);
    }
    void endActiveBlock (int numSamples);

    // A fully bypassed block: the dry signal is the output.
    void copyDryTo (juce::AudioBuffer<float>& main, int numSamples);
    void endBypassedBlock() noexcept;

    void clearWarmUp() noexcept;
    bool isAudible (int newLatency, bool deltaOn) const noexcept;

    void applyDelta (juce::AudioBuffer<float>& main, int numSamples, bool deltaOn)
    {
        // At rest at 0 a new target of 0 changes nothing.
        if (deltaOn || deltaRamp.isSmoothing() || deltaRamp.getTargetValue() > 0.0f)
            applyDeltaRamp (main, numSamples, deltaOn);
    }

    // The next block starts from where the last one ended, fading the jump out.
    void requestDeclick() noexcept { declickPending = true; }
    void applyDeclick (juce::AudioBuffer<float>& main, int numSamples)
    {
        if (declickPending || declickPosition < declickLength)
            runDeclick (main, numSamples);
    }
    void keepLastOutput (const juce::AudioBuffer<float>& main, int numSamples) noexcept;

private:
    void takePendingDry() noexcept
    {
        if (std::exchange (dryPending, false))
            line.readBehind (dry.getArrayOfWritePointers(), pendingChannels);
    }
    void mixBypassRamp (juce::AudioBuffer<float>& main, int numSamples);
    void applyDeltaRamp (juce::AudioBuffer<float>& main, int numSamples, bool deltaOn);
    void runDeclick (juce::AudioBuffer<float>& main, int numSamples);

    juce::AudioBuffer<float> dry, substituteDry;
    static constexpr int maximumDeferredBlock = 1024;
    CrossfadeDelayLine line;
    bool dryPending = false;
    int pendingChannels = 0;
    int largestLatency = 0;
    int crossfadeLength = 441;
    juce::SmoothedValue<float> bypassRamp { 1.0f }, deltaRamp { 0.0f };

    int muteRemaining = 0;
    int samplesSinceStart = 0;
    bool latencyWindowOpen = false;
    int fadeRemaining = 0, fadeLength = 0;
    float fadeStart = 0.0f;
    int muteAfterFade = 0;
    int samplesActive = 0;
    int muteAtStart = 0;

    int declickLength = 1, declickPosition = 1;
    bool declickPending = false;
    float lastOutput[2] {};
    float declickOffset[2] {};
};
} // namespace strake
