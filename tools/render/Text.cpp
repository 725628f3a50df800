/*
 * Formats paths and durations for the report's messages.
 */
#include "tools/render/Text.h"

#include <cmath>

namespace pallix
{
juce::String displayName (const juce::File& file)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    return file.isAChildOf (here) ? file.getRelativePathFrom (here) : file.getFullPathName();
}

juce::String formatDuration (double seconds)
{
    // Example: 3723.44 s gives 37234 tenths, so 1 hour, 2 minutes and 3.4, shown as 1:02:03.4;
    // negative durations show as 0.0 s.
    const auto tenths = (juce::int64) std::llround (juce::jmax (0.0, seconds) * 10.0);
    const auto hours = tenths / 36000;
    const auto minutes = (tenths / 600) % 60;
    const auto rest = juce::String ((double) (tenths % 600) / 10.0, 1);

    if (hours > 0)
        return juce::String (hours) + ":" + juce::String (minutes).paddedLeft ('0', 2) + ":" + rest.paddedLeft ('0', 4);
    if (minutes > 0)
        return juce::String (minutes) + ":" + rest.paddedLeft ('0', 4);
    return rest + " s";
}
} // namespace pallix
