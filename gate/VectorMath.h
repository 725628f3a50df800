#pragma once

#include <cstdint>
#include <cstring>

// Loops over the samples of a chunk, written so that compilers vectorise them at the SSE2
// baseline: reductions keep eight independent lanes (a float maximum or sum cannot be
// reordered otherwise), and the lane arithmetic is exactly what one vector instruction does.
namespace gate::vec
{
constexpr int lanes = 8;

// The largest of the values, or `floor` when they are all below it (or there are none).
inline float largest (const float* values, int numValues, float floor = 0.0f) noexcept
{
    float lane[lanes];
    for (auto& l : lane)
        l = floor;

    int i = 0;
    for (; i + lanes <= numValues; i += lanes)
        for (int k = 0; k < lanes; ++k)
            lane[k] = lane[k] < values[i + k] ? values[i + k] : lane[k];
    for (int k = 0; i < numValues; ++i, ++k)
        lane[k] = lane[k] < values[i] ? values[i] : lane[k];

    auto result = floor;
    for (auto l : lane)
        result = result < l ? l : result;
    return result;
}

// The smallest of the values, or `ceiling` when they are all above it (or there are none).
inline float smallest (const float* values, int numValues, float ceiling) noexcept
{
    float lane[lanes];
    for (auto& l : lane)
        l = ceiling;

    int i = 0;
    for (; i + lanes <= numValues; i += lanes)
        for (int k = 0; k < lanes; ++k)
            lane[k] = values[i + k] < lane[k] ? values[i + k] : lane[k];
    for (int k = 0; i < numValues; ++i, ++k)
        lane[k] = values[i] < lane[k] ? values[i] : lane[k];

    auto result = ceiling;
    for (auto l : lane)
        result = l < result ? l : result;
    return result;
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
// that): 2^y split into a power of two, built in the exponent bits, and a polynomial for
// the fraction in [-0.5, 0.5] that is exactly 1 at 0, so whole powers of two, 0 dB among
// them, come out exact. No library call, so a loop over it vectorises.
inline float approximateDbToGain (float decibels) noexcept
{
    constexpr float log2Of10Over20 = 0.166096404744368f;
    auto y = decibels * log2Of10Over20;
    y = y < -126.0f ? -126.0f : (y > 126.0f ? 126.0f : y);

    const auto whole = (std::int32_t) (y + (y < 0.0f ? -0.5f : 0.5f));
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
