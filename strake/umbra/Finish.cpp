/*
 * Builds the two finish palettes once, as function-local statics, and returns a reference to one
 * of them chosen by finish number.
 */
#include "strake/umbra/Finish.h"

namespace strake::umbra
{
namespace
{
// Slots are filled in list order. Each list below gives exactly 14 values, so every slot is set.
FinishColours coloursOf (std::initializer_list<juce::uint32> argb)
{
    FinishColours set;
    size_t i = 0;
    for (auto value : argb)
        set[i++] = juce::Colour (value);
    return set;
}
} // namespace

const FinishColours& finishColours (int finish)
{
    static const auto black = coloursOf ({ 0xFF18181B, 0xFF0A0A0C, 0xFF111114, 0xFFE8EAF0, 0xFFD6D8DE, 0xFFCBCBD0, 0xFF4D4D52,
                                           0xFF1B1B1E, 0xFF070709, 0xFF8C8C92, 0xFF36363C, 0xFF0C0C0E, 0xFF070709, 0xFF141416 });
    static const auto purple = coloursOf ({ 0xFF201940, 0xFF120E26, 0xFF191334, 0xFFDED2FF, 0xFFAAC3FF, 0xFFC4B8F2, 0xFF4B3F86,
                                            0xFF1A1533, 0xFF07060D, 0xFF8D84B3, 0xFF3A3360, 0xFF0D0B18, 0xFF07060F, 0xFF141127 });
    // Any number other than Purple's, including out-of-range ones, gets the black set.
    return finish == (int) Finish::Purple ? purple : black;
}
} // namespace strake::umbra
