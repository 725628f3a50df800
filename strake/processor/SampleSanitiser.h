#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace strake
{
// NaN and infinities become 0, magnitudes beyond largestSample are clamped: what the processor
// does to every block it is handed, so that tools reading the same audio see what it sees.
constexpr float largestSample = 1000000.0f;

void sanitise (float* const* channels, int numChannels, int numSamples) noexcept;

inline void sanitise (juce::AudioBuffer<float>& buffer) noexcept
{
    sanitise (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}
} // namespace strake
