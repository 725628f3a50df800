#pragma once

#include <juce_graphics/juce_graphics.h>

namespace strake
{
// The header's icons on the 24 x 24 icon grid, drawn stroked.
juce::Path previousIcon();
juce::Path nextIcon();
juce::Path saveIcon();
juce::Path undoIcon();
juce::Path redoIcon();
juce::Path copyIcon();
juce::Path settingsIcon();
juce::Path chevronDownIcon();
} // namespace strake
