#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace gate
{
// Levels are carried in dB, floored here: the floor means no level at all.
inline constexpr float floorDb = -120.0f;

// Below this a level reads as "-inf": no signal worth a number.
inline constexpr float silenceDb = -100.0f;

inline float levelToDb (float linear) noexcept
{
    return linear > 0.0f ? std::max (floorDb, 20.0f * std::log10 (linear)) : floorDb;
}

// The smallest linear level whose levelToDb reaches `decibels`. Comparing levels against it
// decides exactly as comparing their dB values against `decibels`, without a log10 per
// sample: levelToDb never falls as its input rises, so a bisection over the ordered bit
// patterns of the positive floats finds the boundary.
inline float levelReaching (float decibels) noexcept
{
    const auto fromBits = [] (std::uint32_t bits) {
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    };

    if (levelToDb (0.0f) >= decibels)
        return 0.0f;

    std::uint32_t below = 0, reaching = 0x7f800000; // 0 falls short; infinity reaches any finite level
    while (reaching - below > 1)
    {
        const auto middle = below + (reaching - below) / 2;
        (levelToDb (fromBits (middle)) >= decibels ? reaching : below) = middle;
    }
    return fromBits (reaching);
}

inline float dbToGain (float decibels) noexcept
{
    return std::pow (10.0f, decibels * 0.05f);
}

// The one-pole coefficient for a time constant, or 0 (no smoothing) for a zero time.
inline float onePoleCoefficient (float seconds, float sampleRate) noexcept
{
    return seconds > 0.0f ? std::exp (-1.0f / (seconds * sampleRate)) : 0.0f;
}
} // namespace gate
