#pragma once

#include <algorithm>
#include <cmath>

namespace gate
{
// Levels are carried in dB, floored at -120 dB; silence is -120 dB.
inline float levelToDb (float linear) noexcept
{
    return linear > 0.0f ? std::max (-120.0f, 20.0f * std::log10 (linear)) : -120.0f;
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
