#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace strake
{
// A power-of-two delay line whose delay changes by a raised-cosine crossfade between the
// old and the new read position, so a latency change never clicks.
class CrossfadeDelayLine
{
public:
    // Smallest power of two strictly greater than minimumLength.
    static int sizeAbove (int minimumLength);

    // Reallocates only when the size or channel count changes; size must be a power of two.
    void allocate (int numChannels, int size);
    void clear();

    // Clamped to 0..size-1. While a crossfade runs the delay waits as the pending one.
    void setDelay (int newDelay, int crossfadeLength);
    // Moves at once, dropping any crossfade or pending change.
    void setDelayNow (int newDelay);

    // Per sample: write then read, so a delay of 0 returns the input. Call advance() once
    // after all channels of the sample.
    float process (int channel, float input) noexcept
    {
        auto* data = channelData (channel);
        data[writeIndex] = input;
        const auto y = data[(writeIndex - delay) & mask];

        if (fadeRemaining <= 0)
            return y;

        const auto yp = data[(writeIndex - previousDelay) & mask];
        return yp + fadeGain * (y - yp);
    }

    void advance() noexcept
    {
        isCleared = false;
        writeIndex = (writeIndex + 1) & mask;

        if (fadeRemaining > 0 && --fadeRemaining == 0 && pendingDelay >= 0)
            startCrossfade (std::exchange (pendingDelay, -1), fadeLength);
        else if (fadeRemaining > 0)
            stepFadeGain();
    }

    // The same as process/advance over a block, with straight copies while no crossfade runs.
    // Before allocate it passes the input through.
    void processBlock (const float* const* inputs, float* const* outputs, int numChannels, int numSamples) noexcept;

    // Writes a block whose reading can wait: readBehind() then gives what processBlock would
    // have, until the next write. Only while no crossfade runs and the block cannot overwrite
    // what it reads; otherwise it writes nothing and returns false.
    bool writeAhead (const float* const* inputs, int numChannels, int numSamples) noexcept;
    void readBehind (float* const* outputs, int numChannels) const noexcept;

    // Makes one channel's history a copy of another's, for a channel that was left unwritten
    // while it would have held the same samples.
    void copyChannel (int source, int destination) noexcept;

    int getDelay() const noexcept { return delay; }
    int getPendingDelay() const noexcept { return pendingDelay; }
    // The delay the line is heading for: the pending one, else the current one.
    int getTargetDelay() const noexcept { return pendingDelay >= 0 ? pendingDelay : delay; }
    bool isCrossfading() const noexcept { return fadeRemaining > 0; }
    int getSize() const noexcept { return size; }

private:
    void startCrossfade (int newDelay, int length) noexcept;
    void stepFadeGain() noexcept;
    int crossfadeRun (const float* const* inputs, float* const* outputs, int numChannels, int offset,
                      int available) noexcept;
    void copyRun (const float* const* inputs, float* const* outputs, int numChannels, int offset, int run) noexcept;

    float* channelData (int channel) noexcept { return storage.data() + (size_t) channel * (size_t) stride; }
    const float* channelData (int channel) const noexcept { return storage.data() + (size_t) channel * (size_t) stride; }

    // Channels lie a cache line more than the size apart, and each line starts writing at its
    // own offset: power-of-two rings in step, in one instance or many, would otherwise all
    // fall on the same cache sets and evict each other every block.
    std::vector<float> storage;
    int channels = 0, stride = 0, startIndex = 0;
    int size = 0, mask = 0, writeIndex = 0;
    int delay = 0, previousDelay = 0;
    int fadeRemaining = 0, fadeLength = 0, pendingDelay = -1;
    float fadeGain = 0.0f;
    // cos(π·t) advanced by rotation: one multiply-add per sample instead of a cosine.
    double fadeCos = 1.0, fadeSin = 0.0, stepCos = 1.0, stepSin = 0.0;
    bool isCleared = false;
    // Where the last writeAhead began, at which delay, and how long it was.
    int aheadStart = 0, aheadDelay = 0, aheadLength = 0;
};
} // namespace strake
