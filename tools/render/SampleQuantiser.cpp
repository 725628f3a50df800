#include "tools/render/SampleQuantiser.h"

#include <cmath>

namespace pallix
{
SampleQuantiser::SampleQuantiser (int bits, bool ditherWanted, juce::uint32 seed)
    : scale (std::ldexp (1.0, bits - 1)),
      highest (scale - 1.0),
      lowest (-scale),
      dither (ditherWanted && bits < ditherBelowBits),
      state (seed != 0 ? seed : 1u)
{
}

float SampleQuantiser::nextUniform() noexcept
{
    // xorshift32: plenty for dither and cheap enough to run per sample.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (float) (state >> 8) * (1.0f / 16777216.0f);
}

juce::int32 SampleQuantiser::quantise (float sample) noexcept
{
    const auto exact = std::isfinite (sample) ? (double) sample * scale : 0.0;
    if (exact > highest + 0.5 || exact < lowest - 0.5)
        ++clipped;

    // Two uniform values make a triangular density spanning two steps.
    const auto noise = dither ? (double) (nextUniform() - nextUniform()) : 0.0;
    return (juce::int32) juce::jlimit (lowest, highest, std::floor (exact + noise + 0.5));
}
} // namespace pallix
