/*
 * Recognises the three containers by file extension from one static table, which every query walks
 * in order.
 */
#include "cli/audiofile/AudioFiles.h"

namespace pallix
{
namespace
{
struct Format
{
    Container container;
    const char* name;
    juce::StringArray extensions;
};

const std::vector<Format>& formats()
{
    // Built once on first use. Its order sets the order of the list that extensionsText returns.
    static const std::vector<Format> all { { Container::wav, "WAV", { ".wav", ".wave", ".bwf" } },
                                           { Container::aiff, "AIFF", { ".aiff", ".aif", ".aifc" } },
                                           { Container::flac, "FLAC", { ".flac" } } };
    return all;
}
} // namespace

bool AudioFiles::isAudioFile (const juce::File& file) const
{
    for (const auto& format : formats())
        if (hasExtensionOf (format.container, file))
            return true;
    return false;
}

bool AudioFiles::hasExtensionOf (Container container, const juce::File& file) const
{
    for (const auto& format : formats())
        if (format.container == container)
            return format.extensions.contains (file.getFileExtension(), true);
    return false;
}

// Written out by hand, so it has to be kept in step with the table.
juce::String AudioFiles::formatNames() const { return "WAV, AIFF or FLAC"; }

juce::String AudioFiles::extensionsText() const
{
    juce::StringArray extensions;
    for (const auto& format : formats())
        extensions.addArray (format.extensions);
    return extensions.joinIntoString (" ");
}
} // namespace pallix
