#pragma once

#include <juce_graphics/juce_graphics.h>

namespace strake
{
// The effect's display name for a product word ("Gate" gives "Noise Gate"); unknown words pass through.
juce::String effectNameFor (const juce::String& productWord);

// The product's icon on the 24 x 24 icon grid; unknown words get the maker's mark.
juce::Path productIcon (const juce::String& productWord);
} // namespace strake
