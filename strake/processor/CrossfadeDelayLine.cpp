#include "strake/processor/CrossfadeDelayLine.h"

#include <cmath>
#include <cstring>

namespace strake
{
int CrossfadeDelayLine::sizeAbove (int minimumLength)
{
    int result = 1;
    while (result <= minimumLength)
        result <<= 1;
    return result;
}

void CrossfadeDelayLine::allocate (int numChannels, int newSize)
{
    jassert (juce::isPowerOfTwo (newSize));

    if (newSize != size || numChannels != buffer.getNumChannels())
    {
        buffer.setSize (numChannels, newSize);
        size = newSize;
        mask = newSize - 1;
        isCleared = false;
    }
}

void CrossfadeDelayLine::clear()
{
    if (! isCleared)
        buffer.clear();

    isCleared = true;
    writeIndex = 0;
    fadeRemaining = 0;
    fadeLength = 0;
    pendingDelay = -1;
}

void CrossfadeDelayLine::setDelay (int newDelay, int crossfadeLength)
{
    newDelay = juce::jlimit (0, juce::jmax (0, size - 1), newDelay);

    if (fadeRemaining > 0)
    {
        pendingDelay = newDelay == delay ? -1 : newDelay;
        return;
    }

    if (newDelay == delay)
        return;

    if (crossfadeLength > 0)
        startCrossfade (newDelay, crossfadeLength);
    else
        setDelayNow (newDelay);
}

void CrossfadeDelayLine::setDelayNow (int newDelay)
{
    delay = juce::jlimit (0, juce::jmax (0, size - 1), newDelay);
    fadeRemaining = 0;
    pendingDelay = -1;
}

void CrossfadeDelayLine::startCrossfade (int newDelay, int length) noexcept
{
    previousDelay = delay;
    delay = newDelay;
    fadeLength = length;
    fadeRemaining = length;
    updateFadeGain();
}

void CrossfadeDelayLine::updateFadeGain() noexcept
{
    if (fadeRemaining <= 0)
        return;

    const auto t = 1.0f - (float) fadeRemaining / (float) fadeLength;
    fadeGain = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * t);
}

void CrossfadeDelayLine::processBlock (const float* const* inputs, float* const* outputs, int numChannels,
                                       int numSamples) noexcept
{
    int i = 0;
    while (i < numSamples)
    {
        if (fadeRemaining > 0)
        {
            for (int c = 0; c < numChannels; ++c)
                outputs[c][i] = process (c, inputs[c][i]);
            advance();
            ++i;
            continue;
        }

        // A run longer than size - delay would overwrite samples it has yet to read.
        const auto run = juce::jmin (numSamples - i, size - writeIndex, size - delay);
        copyRun (inputs, outputs, numChannels, i, run);
        writeIndex = (writeIndex + run) & mask;
        isCleared = false;
        i += run;
    }
}

void CrossfadeDelayLine::copyRun (const float* const* inputs, float* const* outputs, int numChannels, int offset,
                                  int run) noexcept
{
    // Write the whole run before reading: the reads never pass the newest written sample,
    // and inputs may alias outputs.
    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = buffer.getWritePointer (c);
        std::memmove (data + writeIndex, inputs[c] + offset, sizeof (float) * (size_t) run);

        const auto readStart = (writeIndex - delay) & mask;
        const auto firstPart = juce::jmin (run, size - readStart);
        std::memmove (outputs[c] + offset, data + readStart, sizeof (float) * (size_t) firstPart);
        std::memmove (outputs[c] + offset + firstPart, data, sizeof (float) * (size_t) (run - firstPart));
    }
}
} // namespace strake
