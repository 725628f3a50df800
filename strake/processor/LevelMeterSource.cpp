#include "strake/processor/LevelMeterSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace strake
{
namespace
{
// The peak and the energy in one pass of eight running lanes, so the loop vectorises without
// reordering any lane's sums.
std::pair<float, float> peakAndEnergy (const float* samples, int numSamples) noexcept
{
    constexpr int lanes = 8;
    float peaks[lanes] {}, sums[lanes] {};
    int i = 0;
    for (; i + lanes <= numSamples; i += lanes)
        for (int k = 0; k < lanes; ++k)
        {
            peaks[k] = std::max (peaks[k], std::abs (samples[i + k]));
            sums[k] += samples[i + k] * samples[i + k];
        }
    for (int k = 0; i < numSamples; ++i, ++k)
    {
        peaks[k] = std::max (peaks[k], std::abs (samples[i]));
        sums[k] += samples[i] * samples[i];
    }

    float peak = 0.0f, energy = 0.0f;
    for (int k = 0; k < lanes; ++k)
    {
        peak = std::max (peak, peaks[k]);
        energy += sums[k];
    }
    return { peak, energy };
}
} // namespace

void LevelMeterSource::addBlock (const float* const* channels, int channelCount, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    const auto measured = std::min (channelCount, 2);

    for (int c = 0; c < measured; ++c)
    {
        const auto [blockPeak, blockSum] = peakAndEnergy (channels[c], numSamples);

        auto previousPeak = peak[c].load (std::memory_order_relaxed);
        while (blockPeak > previousPeak && ! peak[c].compare_exchange_weak (previousPeak, blockPeak))
        {
        }

        auto previousSum = sumSquares[c].load (std::memory_order_relaxed);
        while (! sumSquares[c].compare_exchange_weak (previousSum, previousSum + blockSum))
        {
        }

        count[c].fetch_add (numSamples);
    }

    // A plain load first: storing every block would be a locked exchange for nothing.
    if (numChannels.load (std::memory_order_relaxed) != measured)
        numChannels.store (measured);
}

LevelMeterSource::Reading LevelMeterSource::read() noexcept
{
    Reading reading;
    for (int c = 0; c < 2; ++c)
    {
        reading.peak[c] = peak[c].exchange (0.0f);
        reading.sumSquares[c] = sumSquares[c].exchange (0.0f);
        reading.count[c] = count[c].exchange (0);
    }
    reading.numChannels = numChannels.load();
    return reading;
}
} // namespace strake
