#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace strake::umbra
{
enum class Finish
{
    Black = 0,
    Purple = 1
};

// Plate texture stops, lights, body gradient, screw head and glass colours of one finish.
using FinishColours = std::array<juce::Colour, 14>;

// Any value other than Purple gives the black set.
const FinishColours& finishColours (int finish);
inline const FinishColours& finishColours (Finish finish) { return finishColours ((int) finish); }

namespace colours
{
inline const juce::Colour ink { 0xFF050506 };
inline const juce::Colour pearl { 0xFFEEEEF1 };
inline const juce::Colour glassText { 0xFFF4F4F7 };
inline const juce::Colour unitText { 0xFFC4C4CC };
inline const juce::Colour captionText { 0xFFF2F2F5 };
} // namespace colours
} // namespace strake::umbra
