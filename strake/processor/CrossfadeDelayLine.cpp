#include "strake/processor/CrossfadeDelayLine.h"

#include <algorithm>
#include <atomic>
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

    if (newSize != size || numChannels != channels)
    {
        constexpr int cacheLine = 64 / (int) sizeof (float);
        static std::atomic<unsigned> linesMade { 0 };
        channels = numChannels;
        stride = newSize + cacheLine;
        storage.assign ((size_t) channels * (size_t) stride, 0.0f);
        size = newSize;
        mask = newSize - 1;
        startIndex = (int) ((linesMade++ * 37u * (unsigned) cacheLine) & (unsigned) mask);
        writeIndex = startIndex;
        isCleared = true;
    }
}

void CrossfadeDelayLine::clear()
{
    if (! isCleared)
        std::fill (storage.begin(), storage.end(), 0.0f);

    isCleared = true;
    writeIndex = startIndex;
    fadeRemaining = 0;
    fadeLength = 0;
    pendingDelay = -1;
}

void CrossfadeDelayLine::copyChannel (int source, int destination) noexcept
{
    if (source == destination || source < 0 || destination < 0 || source >= channels || destination >= channels)
        return;

    std::memcpy (channelData (destination), channelData (source), sizeof (float) * (size_t) size);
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

    const auto step = juce::MathConstants<double>::pi / length;
    stepCos = std::cos (step);
    stepSin = std::sin (step);
    fadeCos = 1.0;
    fadeSin = 0.0;
    fadeGain = 0.0f;
}

void CrossfadeDelayLine::stepFadeGain() noexcept
{
    const auto c = fadeCos * stepCos - fadeSin * stepSin;
    fadeSin = fadeSin * stepCos + fadeCos * stepSin;
    fadeCos = c;
    fadeGain = (float) (0.5 - 0.5 * fadeCos);
}

void CrossfadeDelayLine::processBlock (const float* const* inputs, float* const* outputs, int numChannels,
                                       int numSamples) noexcept
{
    if (size == 0)
    {
        // Never allocated: no delay to give, and no run would ever advance.
        for (int c = 0; c < numChannels; ++c)
            std::memmove (outputs[c], inputs[c], sizeof (float) * (size_t) juce::jmax (0, numSamples));
        return;
    }

    int i = 0;
    while (i < numSamples)
    {
        if (fadeRemaining > 0)
        {
            i += crossfadeRun (inputs, outputs, numChannels, i, numSamples - i);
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

bool CrossfadeDelayLine::writeAhead (const float* const* inputs, int numChannels, int numSamples) noexcept
{
    // Longer than size - delay, the block's last writes would land on samples it has yet to read.
    if (size == 0 || fadeRemaining > 0 || numSamples > size - delay)
        return false;

    aheadStart = writeIndex;
    aheadDelay = delay;
    aheadLength = juce::jmax (0, numSamples);
    const auto firstPart = juce::jmin (aheadLength, size - writeIndex);
    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = channelData (c);
        std::memcpy (data + writeIndex, inputs[c], sizeof (float) * (size_t) firstPart);
        if (firstPart < aheadLength)
            std::memcpy (data, inputs[c] + firstPart, sizeof (float) * (size_t) (aheadLength - firstPart));
    }
    writeIndex = (writeIndex + aheadLength) & mask;
    isCleared = false;
    return true;
}

void CrossfadeDelayLine::readBehind (float* const* outputs, int numChannels) const noexcept
{
    const auto readStart = (aheadStart - aheadDelay) & mask;
    const auto firstPart = juce::jmin (aheadLength, size - readStart);
    for (int c = 0; c < numChannels; ++c)
    {
        const auto* data = channelData (c);
        std::memcpy (outputs[c], data + readStart, sizeof (float) * (size_t) firstPart);
        if (firstPart < aheadLength)
            std::memcpy (outputs[c] + firstPart, data, sizeof (float) * (size_t) (aheadLength - firstPart));
    }
}

int CrossfadeDelayLine::crossfadeRun (const float* const* inputs, float* const* outputs, int numChannels, int offset,
                                      int available) noexcept
{
    // The same arithmetic as process/advance, with the gains worked out once for all channels.
    // The run stops where the write or either read would wrap, so the mix loop reads contiguous
    // memory and vectorises; it stops before it could overwrite a sample it has yet to read.
    constexpr int chunk = 64;
    const auto readIndex = (writeIndex - delay) & mask;
    const auto previousIndex = (writeIndex - previousDelay) & mask;
    const auto run = std::min ({ available, fadeRemaining, chunk, size - writeIndex, size - readIndex,
                                  size - previousIndex, size - juce::jmax (delay, previousDelay) });

    float gains[chunk];
    for (int k = 0; k < run; ++k)
    {
        gains[k] = fadeGain;
        if (k + 1 < run)
        {
            --fadeRemaining;
            stepFadeGain();
        }
    }

    for (int c = 0; c < numChannels; ++c)
    {
        // Written before it is read: a delay of 0 returns the input, and inputs may alias outputs.
        auto* data = channelData (c);
        std::memmove (data + writeIndex, inputs[c] + offset, sizeof (float) * (size_t) run);

        const auto* y = data + readIndex;
        const auto* yp = data + previousIndex;
        auto* out = outputs[c] + offset;
        for (int k = 0; k < run; ++k)
            out[k] = yp[k] + gains[k] * (y[k] - yp[k]);
    }

    writeIndex = (writeIndex + run - 1) & mask;
    advance(); // the last sample of the run: may end the fade or start the pending one
    return run;
}

void CrossfadeDelayLine::copyRun (const float* const* inputs, float* const* outputs, int numChannels, int offset,
                                  int run) noexcept
{
    // Write the whole run before reading: the reads never pass the newest written sample,
    // and inputs may alias outputs.
    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = channelData (c);
        std::memmove (data + writeIndex, inputs[c] + offset, sizeof (float) * (size_t) run);

        const auto readStart = (writeIndex - delay) & mask;
        const auto firstPart = juce::jmin (run, size - readStart);
        std::memmove (outputs[c] + offset, data + readStart, sizeof (float) * (size_t) firstPart);
        if (firstPart < run)
            std::memmove (outputs[c] + offset + firstPart, data, sizeof (float) * (size_t) (run - firstPart));
    }
}
} // namespace strake
