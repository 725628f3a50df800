#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace pallix
{
// Float samples to integers of `bits` bits: TPDF dither below 24 bits (unless turned off),
// rounding, and a count of the samples that had to be clipped to fit. Seeded per file, so a
// render is the same whichever worker makes it.
class SampleQuantiser
{
public:
    SampleQuantiser (int bits, bool ditherWanted, juce::uint32 seed = 0x5eed1234u);

    // Right-justified, within the range of `bits` bits. Inline: it runs for every sample written.
    juce::int32 quantise (float sample) noexcept
    {
        const auto exact = std::isfinite (sample) ? (double) sample * scale : 0.0;
        if (exact > highest + 0.5 || exact < lowest - 0.5)
            ++clipped;

        // Two uniform values make a triangular density spanning two steps.
        const auto noise = dither ? (double) (nextUniform() - nextUniform()) : 0.0;
        const auto rounded = std::lrint (juce::jlimit (lowest - 1.0, highest + 1.0, exact + noise));
        return (juce::int32) juce::jlimit ((long) lowest, (long) highest, rounded);
    }

    juce::int64 clippedSamples() const noexcept { return clipped; }
    bool dithers() const noexcept { return dither; }

    static constexpr int ditherBelowBits = 24;

private:
    float nextUniform() noexcept
    {
        // xorshift32: plenty for dither and cheap enough to run per sample.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) (state >> 8) * (1.0f / 16777216.0f);
    }

    double scale;
    double highest, lowest;
    bool dither;
    juce::uint32 state;
    juce::int64 clipped = 0;
};
} // namespace pallix
