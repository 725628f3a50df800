#include "strake/processor/LevelMeterSource.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <utility>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

namespace strake
{
namespace
{
// The peak and the energy in one pass of eight running lanes. Compilers will not turn the
// peak's max into vector code on their own, so on x86 the lanes are written out in SSE; each
// lane adds its samples in the same order either way.
std::pair<float, float> peakAndEnergy (const float* samples, int numSamples) noexcept
{
    constexpr int lanes = 8;
    alignas (16) float sums[lanes] {};
    float peak = 0.0f;
    int i = 0;
#if JUCE_USE_SSE_INTRINSICS
    const auto signBit = _mm_set1_ps (-0.0f);
    auto peaksLow = _mm_setzero_ps(), peaksHigh = _mm_setzero_ps();
    auto sumsLow = _mm_setzero_ps(), sumsHigh = _mm_setzero_ps();
    for (; i + lanes <= numSamples; i += lanes)
    {
        const auto low = _mm_loadu_ps (samples + i), high = _mm_loadu_ps (samples + i + 4);
        peaksLow = _mm_max_ps (peaksLow, _mm_andnot_ps (signBit, low));
        peaksHigh = _mm_max_ps (peaksHigh, _mm_andnot_ps (signBit, high));
        sumsLow = _mm_add_ps (sumsLow, _mm_mul_ps (low, low));
        sumsHigh = _mm_add_ps (sumsHigh, _mm_mul_ps (high, high));
    }
    // The peak across lanes in registers: a maximum does not depend on the order.
    auto peaks = _mm_max_ps (peaksLow, peaksHigh);
    peaks = _mm_max_ps (peaks, _mm_movehl_ps (peaks, peaks));
    peak = _mm_cvtss_f32 (_mm_max_ss (peaks, _mm_shuffle_ps (peaks, peaks, 1)));
    _mm_store_ps (sums, sumsLow);
    _mm_store_ps (sums + 4, sumsHigh);
#else
    for (; i + lanes <= numSamples; i += lanes)
        for (int k = 0; k < lanes; ++k)
        {
            peak = std::max (peak, std::abs (samples[i + k]));
            sums[k] += samples[i + k] * samples[i + k];
        }
#endif
    for (int k = 0; i < numSamples; ++i, ++k)
    {
        peak = std::max (peak, std::abs (samples[i]));
        sums[k] += samples[i] * samples[i];
    }

    float energy = 0.0f;
    for (int k = 0; k < lanes; ++k)
        energy += sums[k];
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
