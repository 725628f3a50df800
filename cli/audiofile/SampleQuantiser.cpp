/*
 * Sets the quantiser's scale and range from its bit depth, and swaps a zero seed for 1, since
 * xorshift never leaves zero.
 */
#include "cli/audiofile/SampleQuantiser.h"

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

} // namespace pallix
