/*
 * Makes file names and durations fit on one report line. Control characters in a name become \xHH,
 * for example byte 0x1B shows as \x1B. A duration becomes h:mm:ss.s, m:ss.s or s.s followed by "
 * s".
 */
#include "cli/common/Text.h"

#include "strake/processor/SafeText.h"

#include <cmath>
#include <cstring>

namespace pallix
{
namespace
{
juce::String hexByte (unsigned int byte) { return "\\x" + juce::String::toHexString ((int) byte).toUpperCase().paddedLeft ('0', 2); }
} // namespace

juce::String displayName (const juce::File& file)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    // A path inside the working folder is shown relative to it and any other path in full. Only
    // code points below 0x20 and 0x7F are escaped, so non-ASCII letters are kept.
    const auto path = file.isAChildOf (here) ? file.getRelativePathFrom (here) : file.getFullPathName();
    juce::String shown;
    for (auto c : path)
        shown += c < 0x20 || c == 0x7f ? hexByte ((unsigned int) c) : juce::String::charToString (c);
    return shown;
}

juce::String escapedName (const char* bytes)
{
    // Valid UTF-8 goes through displayName. Otherwise the bytes cannot be decoded, so every byte
    // outside 0x20..0x7E is escaped.
    if (strake::isValidUtf8 (bytes, std::strlen (bytes)))
        return displayName (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (bytes)));
    juce::String shown;
    for (auto* p = (const unsigned char*) bytes; *p != 0; ++p)
        shown += *p < 0x20 || *p >= 0x7f ? hexByte (*p) : juce::String::charToString ((juce::juce_wchar) *p);
    return shown;
}

juce::String formatDuration (double seconds)
{
    // Rounding to tenths happens before the split, so 59.96 s becomes 600 tenths and shows as
    // 1:00.0, not 0:60.0. For 3723.4 s: 37234 tenths give 1 hour, 2 minutes and a rest of 3.4,
    // padded to 03.4, so the result is 1:02:03.4.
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
