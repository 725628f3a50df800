#include "strake/processor/LevelMeterSource.h"

#include <algorithm>
#include <cmath>

namespace strake
{
void LevelMeterSource::addBlock (const float* const* channels, int channelCount, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    const auto measured = std::min (channelCount, 2);

    for (int c = 0; c < measured; ++c)
    {
        float blockPeak = 0.0f, blockSum = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = channels[c][i];
            blockPeak = std::max (blockPeak, std::abs (x));
            blockSum += x * x;
        }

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
