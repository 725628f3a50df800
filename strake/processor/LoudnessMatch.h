#pragma once

#include "strake/processor/KWeighting.h"

#include <array>
#include <atomic>

namespace strake
{
// Levels the wet signal toward the dry signal's loudness (K-weighted, the last 3 s, gated at
// -70 LUFS), gliding with a 1.5 s time constant, so a comparison is not won by loudness.
class LoudnessMatch
{
public:
    void prepare (double sampleRate);

    // Measures dry and wet and applies the gain to wet in place.
    void process (const float* const* dry, float* const* wet, int numChannels, int numSamples, bool matchOn) noexcept
    {
        if (! isIdle (matchOn))
            measureAndLevel (dry, wet, numChannels, numSamples, matchOn);
    }

    // Off, with its gain back at unity: a block reads nothing and changes nothing.
    bool isIdle (bool matchOn) const noexcept { return ! matchOn && ! active && gain == 1.0; }

    // Any thread.
    float getGainDb() const noexcept { return publishedGainDb.load (std::memory_order_relaxed); }

private:
    static constexpr int ringSize = 30;
    static constexpr int minimumBlocks = 5;

    void measureAndLevel (const float* const* dry, float* const* wet, int numChannels, int numSamples,
                          bool matchOn) noexcept;
    void resetMeasurement() noexcept;
    template <typename AfterSample>
    void measure (const float* const* dry, float* const* wet, int channels, int start, int count,
                  AfterSample&& afterSample) noexcept;
    void measureAndApplyGain (const float* const* dry, float* const* wet, int channels, int start, int count) noexcept;
    void applyGain (float* const* wet, int channels, int start, int count) noexcept;
    void closeMeasurementBlock() noexcept;
    void publish() noexcept;

    // Lanes: dry and wet of the first channel, then of the second.
    KWeighting weighting;
    int blockLength = 4410;
    double smoothing = 0.0;
    double gain = 1.0, targetGain = 1.0;
    bool active = false;

    double drySum = 0.0, wetSum = 0.0;
    int blockPosition = 0;
    std::array<double, ringSize> dryRing {}, wetRing {};
    int ringIndex = 0, ringFill = 0;

    std::atomic<float> publishedGainDb { 0.0f };
};
} // namespace strake
