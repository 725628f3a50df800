/*
 * Delays the input by the reported latency in a crossfading line and mixes that dry signal with
 * the effect's output. push writes each block, and the dry samples are read lazily by the first
 * later step that needs them. Active blocks share mute, fade and warm-up-window counters, which
 * decide where the dry signal replaces a wet output that still holds stale lookahead audio.
 */
#include "strake/processor/DryPath.h"

#include <cmath>

namespace strake
{
void DryPath::prepare (double sampleRate, int numChannels, int maximumBlockSize, int largest, bool bypassed, bool deltaOn)
{
    const auto capacity = juce::jmax (1, maximumBlockSize);
    dry.setSize (numChannels, capacity);
    substituteDry.setSize (numChannels, capacity);

    // A power of two above the largest latency, so a read is a mask whatever the delay, with
    // room for a block of up to 1024 samples besides, so its reading can wait.
    largestLatency = juce::jmax (0, largest);
    // Example: a largest latency of 2048 and blocks of 512 give sizeAbove(2560), a ring of 4096.
    line.allocate (juce::jmax (1, numChannels),
                   CrossfadeDelayLine::sizeAbove (largestLatency + juce::jmin (capacity, maximumDeferredBlock)));
    dryPending = false;
    line.clear();
    crossfadeLength = crossfadeLengthAt (sampleRate);

    // 30 ms for bypass and 20 ms for Delta, which is 1440 and 960 samples at 48 kHz, both starting
    // at rest.
    bypassRamp.reset ((int) std::floor (sampleRate * 0.03));
    bypassRamp.setCurrentAndTargetValue (bypassed ? 0.0f : 1.0f);
    deltaRamp.reset ((int) std::floor (sampleRate * 0.02));
    deltaRamp.setCurrentAndTargetValue (deltaOn ? 1.0f : 0.0f);

    declickLength = juce::jmax (1, (int) std::round (sampleRate * 0.007));
    // A position equal to the length means no declick runs.
    declickPosition = declickLength;
    declickPending = false;
    lastOutput[0] = lastOutput[1] = 0.0f;
}

void DryPath::restart (int latency)
{
    line.clear();
    jumpToLatency (latency);
}

void DryPath::followLatency (int latency, bool glide)
{
    if (glide)
        line.setDelay (latency, crossfadeLength);
    else
        line.setDelayNow (latency);
}

void DryPath::glideToLatency (int latency)
{
    // Checking the target stops a repeated latency from queueing again behind a running crossfade.
    if (latency != line.getTargetDelay())
        line.setDelay (latency, crossfadeLength);
}

void DryPath::push (const juce::AudioBuffer<float>& main, int numSamples)
{
    pendingChannels = channelsFor (main);
    dryPending = line.writeAhead (main.getArrayOfReadPointers(), pendingChannels, numSamples);
    // The line refused to defer the read, so the dry block is filled now.
    if (! dryPending)
        line.processBlock (main.getArrayOfReadPointers(), dry.getArrayOfWritePointers(), pendingChannels, numSamples);
}

void DryPath::setBypassed (bool bypassed, bool snap)
{
    const auto target = bypassed ? 0.0f : 1.0f;
    if (snap)
        bypassRamp.setCurrentAndTargetValue (target);
    else
        bypassRamp.setTargetValue (target);
}

bool DryPath::beginActiveBlock (bool freshStart, int latency)
{
    // A fresh start during a bypass ramp means the lookahead holds stale audio, so its first
    // latency samples are muted, which leaves the output dry.
    const auto comingBackFromBypass = freshStart && bypassRamp.isSmoothing();
    if (comingBackFromBypass)
    {
        muteRemaining = latency;
        latencyWindowOpen = true;
        samplesSinceStart = 0;
        fadeRemaining = 0;
    }
    return comingBackFromBypass;
}

void DryPath::latencyChanged (int newLatency, bool comingBackFromBypass)
{
    if (comingBackFromBypass)
    {
        muteRemaining = newLatency;
        return;
    }

    // Nothing stale remains outside the window, or once more samples than the new latency have
    // passed.
    if (! latencyWindowOpen || samplesSinceStart >= newLatency)
        return;

    // The lookahead grew while its buffer still holds audio from before the start: hide it.
    const auto extra = newLatency - samplesSinceStart;

    if (fadeRemaining > 0)
    {
        // The running fade covers its remaining samples; only the rest is muted after it.
        muteAfterFade = juce::jmax (muteAfterFade, extra - fadeRemaining);
        return;
    }

    const auto wet = bypassRamp.getCurrentValue();
    if (wet <= 0.0f)
    {
        muteRemaining = juce::jmax (muteRemaining, extra);
        return;
    }

    // The fade lasts at most a quarter crossfade and at least 32 samples. With crossfadeLength
    // 480, an extra of 50 fades over 50, an extra of 10 over 32, and an extra of 500 over 120 and
    // then mutes 380.
    const auto quarter = juce::jmax (1, crossfadeLength / 4);
    const auto shortest = juce::jmin (quarter, 32);
    const auto length = shortest <= extra ? juce::jmin (quarter, extra) : shortest;
    fadeLength = fadeRemaining = length;
    fadeStart = wet;
    muteAfterFade = juce::jmax (0, extra - length);
}

void DryPath::startActive()
{
    samplesActive = 0;
    muteAtStart = muteRemaining;
}

void DryPath::blendSubstitute (int channels, int numSamples)
{
    takePendingDry();
    for (int i = 0; i < numSamples; ++i)
    {
        // g stays 0 through the mute, then rises over 256 samples: with muteAtStart 100, sample
        // 356 is all substitute.
        const auto g = juce::jlimit (0.0f, 1.0f, (float) (i + samplesActive - muteAtStart) / 256.0f);
        for (int c = 0; c < channels; ++c)
        {
            auto& d = dry.getWritePointer (c)[i];
            d += (substituteDry.getSample (c, i) - d) * g;
        }
    }
    // Capped so long runs cannot overflow.
    samplesActive = (int) juce::jmin ((juce::int64) samplesActive + numSamples, (juce::int64) (1 << 30));
}

void DryPath::mixBypassRamp (juce::AudioBuffer<float>& main, int numSamples)
{
    takePendingDry();
    const auto channels = channelsFor (main);
    const auto bypassTarget = bypassRamp.getTargetValue();

    for (int i = 0; i < numSamples; ++i)
    {
        float wet;
        if (fadeRemaining > 0)
        {
            // wet falls from just under fadeStart to 0 on the fade's last sample.
            const auto step = (float) (fadeLength - fadeRemaining + 1) / (float) fadeLength;
            wet = (std::cos (juce::MathConstants<float>::pi * step) + 1.0f) * fadeStart * 0.5f;
            if (--fadeRemaining == 0)
            {
                // The bypass ramp then restarts from 0 toward its old target, which brings the
                // effect back after the mute.
                muteRemaining = muteAfterFade;
                bypassRamp.setCurrentAndTargetValue (0.0f);
                bypassRamp.setTargetValue (bypassTarget);
            }
        }
        else if (muteRemaining > 0)
        {
            // With wet at 0 the output is the dry signal alone.
            wet = 0.0f;
            --muteRemaining;
        }
        else
        {
            wet = bypassRamp.getNextValue();
        }

        for (int c = 0; c < channels; ++c)
        {
            auto& out = main.getWritePointer (c)[i];
            out = (1.0f - wet) * dry.getSample (c, i) + wet * out;
        }
    }
}

void DryPath::endActiveBlock (int numSamples)
{
    if (latencyWindowOpen)
    {
        // After 65536 samples with no fade running, later latency growth no longer counts as stale
        // audio.
        samplesSinceStart = juce::jmin (samplesSinceStart + numSamples, 65536);
        if (samplesSinceStart > 65535 && fadeRemaining == 0)
            latencyWindowOpen = false;
    }
}

void DryPath::copyDryTo (juce::AudioBuffer<float>& main, int numSamples)
{
    takePendingDry();
    for (int c = 0; c < channelsFor (main); ++c)
        main.copyFrom (c, 0, dry, c, 0, numSamples);
}

void DryPath::endBypassedBlock() noexcept
{
    // A pending mute is kept for the next active block.
    latencyWindowOpen = false;
    fadeRemaining = 0;
}

void DryPath::clearWarmUp() noexcept
{
    muteRemaining = 0;
    latencyWindowOpen = false;
    fadeRemaining = 0;
}

bool DryPath::isAudible (int newLatency, bool deltaOn) const noexcept
{
    // This is also true while stale lookahead audio is still possible for this latency.
    return bypassRamp.isSmoothing() || bypassRamp.getTargetValue() < 1.0f || muteRemaining > 0 || fadeRemaining > 0
           || deltaRamp.isSmoothing() || deltaRamp.getTargetValue() > 0.0f || deltaOn
           || (latencyWindowOpen && samplesSinceStart < newLatency);
}

void DryPath::applyDeltaRamp (juce::AudioBuffer<float>& main, int numSamples, bool deltaOn)
{
    deltaRamp.setTargetValue (deltaOn ? 1.0f : 0.0f);
    // The target is set before the check, so turning Delta off still ramps out.
    if (! deltaRamp.isSmoothing() && deltaRamp.getTargetValue() <= 0.0f)
        return;

    takePendingDry();
    const auto channels = channelsFor (main);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto d = deltaRamp.getNextValue();
        for (int c = 0; c < channels; ++c)
            main.getWritePointer (c)[i] -= d * dry.getSample (c, i);
    }
}

void DryPath::runDeclick (juce::AudioBuffer<float>& main, int numSamples)
{
    const auto channels = juce::jmin (2, main.getNumChannels());

    if (declickPending && numSamples >= 1)
    {
        // The offset makes the first new sample equal the last kept output.
        for (int c = 0; c < channels; ++c)
            declickOffset[c] = lastOutput[c] - main.getSample (c, 0);
        declickPosition = 0;
        declickPending = false;
    }

    if (declickPosition >= declickLength)
        return;

    const auto end = juce::jmin (declickPosition + numSamples, declickLength);
    for (int c = 0; c < channels; ++c)
    {
        auto* out = main.getWritePointer (c);
        for (int j = declickPosition; j < end; ++j)
        {
            // j carries across blocks: with a length of 336 and blocks of 128, the third block
            // ends the fade after 80 samples.
            const auto shape = (std::cos (juce::MathConstants<float>::pi * (float) j / (float) declickLength) + 1.0f) * 0.5f;
            out[j - declickPosition] += shape * declickOffset[c];
        }
    }
    declickPosition = end;
}

void DryPath::keepLastOutput (const juce::AudioBuffer<float>& main, int numSamples) noexcept
{
    for (int c = 0; c < juce::jmin (2, main.getNumChannels()); ++c)
        lastOutput[c] = main.getSample (c, numSamples - 1);
}
} // namespace strake
