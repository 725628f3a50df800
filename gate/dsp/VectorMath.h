#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if JUCE_USE_SSE_INTRINSICS
 #include <xmmintrin.h>
#endif

// Passes over the samples of a chunk that run as vector code at the SSE2 baseline: the
// reductions through JUCE's vector operations, the rest written as plain loops that
// compilers vectorise.
namespace gate::vec
{
constexpr int lanes = 8;

// The largest of the values, or `floor` when they are all below it (or there are none).
inline float largest (const float* values, int numValues, float floor = 0.0f) noexcept
{
    return numValues > 0 ? std::max (floor, juce::FloatVectorOperations::findMaximum (values, numValues)) : floor;
}

// The smallest of the values, or `ceiling` when they are all above it (or there are none).
inline float smallest (const float* values, int numValues, float ceiling) noexcept
{
    return numValues > 0 ? std::min (ceiling, juce::FloatVectorOperations::findMinimum (values, numValues)) : ceiling;
}

// The largest of the values and the largest of their products with the factors, in one
// pass that keeps no products; each is `floor` when nothing is above it. Maxima of finite
// values do not depend on the order they are taken in, so both equal largest() exactly.
inline std::pair<float, float> largestAndLargestProduct (const float* values, const float* factors, int numValues,
                                                         float floor = 0.0f) noexcept
{
    auto top = floor, topProduct = floor;
    int i = 0;
#if JUCE_USE_SSE_INTRINSICS
    // Compilers will not vectorise a float max on their own.
    auto tops = _mm_set1_ps (floor), topProducts = tops;
    for (; i + 4 <= numValues; i += 4)
    {
        const auto x = _mm_loadu_ps (values + i);
        tops = _mm_max_ps (tops, x);
        topProducts = _mm_max_ps (topProducts, _mm_mul_ps (x, _mm_loadu_ps (factors + i)));
    }
    const auto acrossLanes = [] (__m128 four) {
        four = _mm_max_ps (four, _mm_movehl_ps (four, four));
        return _mm_cvtss_f32 (_mm_max_ss (four, _mm_shuffle_ps (four, four, 1)));
    };
    top = acrossLanes (tops);
    topProduct = acrossLanes (topProducts);
#endif
    for (; i < numValues; ++i)
    {
        top = std::max (top, values[i]);
        topProduct = std::max (topProduct, values[i] * factors[i]);
    }
    return { top, topProduct };
}

// Whether any flag is set.
inline bool any (const std::uint8_t* flags, int numFlags) noexcept
{
    unsigned combined = 0;
    for (int i = 0; i < numFlags; ++i)
        combined |= flags[i];
    return combined != 0;
}

// The first index in [begin, end) whose value is at or above the level, or end.
inline int firstAtOrAbove (const float* values, int begin, int end, float level) noexcept
{
    int i = begin;
    for (; i + lanes <= end; i += lanes)
    {
        int hits = 0;
        for (int k = 0; k < lanes; ++k)
            hits += values[i + k] >= level ? 1 : 0;
        if (hits != 0)
            break;
    }
    for (; i < end; ++i)
        if (values[i] >= level)
            return i;
    return end;
}

// The last index in [begin, end) whose value is at or above the level, or begin - 1.
inline int lastAtOrAbove (const float* values, int begin, int end, float level) noexcept
{
    for (int i = end - 1; i >= begin; --i)
        if (values[i] >= level)
            return i;
    return begin - 1;
}

// 10^(decibels / 20), within 2e-5 dB of dbToGain from -120 to +24 dB (the test holds it to
// that) and valid from -380 to +380 dB: 2^y split into a power of two, built in the
// exponent bits, and a polynomial for the fraction in [-0.5, 0.5] that is exactly 1 at 0,
// so whole powers of two, 0 dB among them, come out exact. No library call and no branch,
// so a loop over it vectorises.
inline float approximateDbToGain (float decibels) noexcept
{
    constexpr float log2Of10Over20 = 0.166096404744368f;
    const auto y = decibels * log2Of10Over20;

    // Rounds to the nearest whole number: the offset keeps the truncated value positive.
    const auto whole = (std::int32_t) (y + 64.5f) - 64;
    const auto f = y - (float) whole;
    const auto fraction = 1.0f
                          + f * (0.6931471805599453f
                                 + f * (0.24022349038020388f
                                        + f * (0.05550381013796484f + f * (0.009666368515384533f + f * 0.0013381302537301026f))));

    const auto bits = (std::int32_t) ((std::uint32_t) (whole + 127) << 23);
    float power;
    std::memcpy (&power, &bits, sizeof (power));
    return fraction * power;
}
} // namespace gate::vec
