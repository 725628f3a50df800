#pragma once

#include <juce_core/juce_core.h>

namespace pallix
{
// A path as the user most likely typed it: relative to the working folder when inside it.
// Control characters are shown as \xHH, so no name can break a report line in two.
juce::String displayName (const juce::File& file);

// A name as the system gave it, in bytes that may not be UTF-8: what is not is shown as \xHH.
juce::String escapedName (const char* bytes);

// 1:02:03.4, 2:03.4 or 3.4 s.
juce::String formatDuration (double seconds);
} // namespace pallix
