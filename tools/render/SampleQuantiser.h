#pragma once

#include <juce_core/juce_core.h>

namespace pallix
{
// Float samples to integers of `bits` bits: TPDF dither below 24 bits (unless turned off),
// rounding, and a count of the samples that had to be clipped to fit. Seeded per file, so a
// render is the same whichever worker makes it.
class SampleQuantiser
{
public:
    SampleQuantiser (int bits, bool ditherWanted, juce::uint32 seed = 0x5eed1234u);

    // Right-justified, within the range of `bits` bits.
    juce::int32 quantise (float sample) noexcept;

    juce::int64 clippedSamples() const noexcept { return clipped; }
    bool dithers() const noexcept { return dither; }

    static constexpr int ditherBelowBits = 24;

private:
    float nextUniform() noexcept;

    double scale;
    double highest, lowest;
    bool dither;
    juce::uint32 state;
    juce::int64 clipped = 0;
};
} // namespace pallix
