#pragma once

#include <juce_core/juce_core.h>

namespace pallix
{
// A path as the user most likely typed it: relative to the working folder when inside it.
juce::String displayName (const juce::File& file);

// 1:02:03.4, 2:03.4 or 3.4 s.
juce::String formatDuration (double seconds);
} // namespace pallix
