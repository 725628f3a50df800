#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace pallix
{
// Which file a path names, whatever the spelling: through links, chains of links, hard links,
// "..", and a name in another case on a drive that ignores case.
struct FileIdentity
{
    juce::uint64 device = 0, inode = 0;

    bool operator== (const FileIdentity& other) const noexcept { return device == other.device && inode == other.inode; }
    bool operator!= (const FileIdentity& other) const noexcept { return ! operator== (other); }

    // The file a path leads to (links followed), if it exists.
    static std::optional<FileIdentity> of (const juce::File& file);
};

// Whether anything has this name, a dangling link included.
bool nameIsTaken (const juce::File& file);

// Where a file that may not exist yet would go, as one text for every spelling of it: the
// folder resolved through its links and the name in lower case, since many drives (Windows,
// macOS, exFAT, network shares) take two names that differ only in case for one file.
juce::String outputSlot (const juce::File& file);
} // namespace pallix
