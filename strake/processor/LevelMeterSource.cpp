#include "strake/processor/LevelMeterSource.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

namespace strake
{
namespace
{
// The peak and the energy of each channel in one pass of eight running lanes per channel, both
// channels of a stereo block in the same loop. Compilers will not turn the peak's max into
// vector code on their own, so on x86 the lanes are written out in SSE; each lane adds its
// samples in the same order either way.
template <int numChannels>
void measure (const float* const* channels, int numSamples, float* peaks, float* energies) noexcept
{
    constexpr int lanes = 8;
    alignas (16) float sums[numChannels][lanes] {};
    int i = 0;
#if JUCE_USE_SSE_INTRINSICS
    const auto signBit = _mm_set1_ps (-0.0f);
    __m128 peaksLow[numChannels], peaksHigh[numChannels], sumsLow[numChannels], sumsHigh[numChannels];
    for (int c = 0; c < numChannels; ++c)
        peaksLow[c] = peaksHigh[c] = sumsLow[c] = sumsHigh[c] = _mm_setzero_ps();
    for (; i + lanes <= numSamples; i += lanes)
        for (int c = 0; c < numChannels; ++c)
        {
            const auto low = _mm_loadu_ps (channels[c] + i), high = _mm_loadu_ps (channels[c] + i + 4);
            peaksLow[c] = _mm_max_ps (peaksLow[c], _mm_andnot_ps (signBit, low));
            peaksHigh[c] = _mm_max_ps (peaksHigh[c], _mm_andnot_ps (signBit, high));
            sumsLow[c] = _mm_add_ps (sumsLow[c], _mm_mul_ps (low, low));
            sumsHigh[c] = _mm_add_ps (sumsHigh[c], _mm_mul_ps (high, high));
        }
    for (int c = 0; c < numChannels; ++c)
    {
        // The peak across lanes in registers: a maximum does not depend on the order.
        auto four = _mm_max_ps (peaksLow[c], peaksHigh[c]);
        four = _mm_max_ps (four, _mm_movehl_ps (four, four));
        peaks[c] = _mm_cvtss_f32 (_mm_max_ss (four, _mm_shuffle_ps (four, four, 1)));
        _mm_store_ps (sums[c], sumsLow[c]);
        _mm_store_ps (sums[c] + 4, sumsHigh[c]);
    }
#else
    for (int c = 0; c < numChannels; ++c)
        peaks[c] = 0.0f;
    for (; i + lanes <= numSamples; i += lanes)
        for (int c = 0; c < numChannels; ++c)
            for (int k = 0; k < lanes; ++k)
            {
                const auto x = channels[c][i + k];
                peaks[c] = std::max (peaks[c], std::abs (x));
                sums[c][k] += x * x;
            }
#endif
    for (int c = 0; c < numChannels; ++c)
    {
        for (int j = i, k = 0; j < numSamples; ++j, ++k)
        {
            const auto x = channels[c][j];
            peaks[c] = std::max (peaks[c], std::abs (x));
            sums[c][k] += x * x;
        }

        float energy = 0.0f;
        for (int k = 0; k < lanes; ++k)
            energy += sums[c][k];
        energies[c] = energy;
    }
}
} // namespace

void LevelMeterSource::addBlock (const float* const* channels, int channelCount, int numSamples) noexcept
{
    // Unread for long: nobody will see these samples, so the pass and the shared writes go.
    if (numSamples < 1 || count[0].load (std::memory_order_relaxed) >= unreadLimit)
        return;

    const auto measured = std::min (channelCount, 2);
    float blockPeaks[2] {}, blockSums[2] {};
    if (measured == 2)
        measure<2> (channels, numSamples, blockPeaks, blockSums);
    else if (measured == 1)
        measure<1> (channels, numSamples, blockPeaks, blockSums);

    for (int c = 0; c < measured; ++c)
    {
        const auto blockPeak = blockPeaks[c], blockSum = blockSums[c];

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
    if (reading.count[0] >= unreadLimit)
        return { {}, {}, {}, reading.numChannels };
    return reading;
}
} // namespace strake
