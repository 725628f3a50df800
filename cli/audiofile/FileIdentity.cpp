#include "cli/audiofile/FileIdentity.h"

#if ! JUCE_WINDOWS
 #include <climits>
 #include <cstdlib>
 #include <sys/stat.h>
#endif

namespace pallix
{
std::optional<FileIdentity> FileIdentity::of (const juce::File& file)
{
#if JUCE_WINDOWS
    if (! file.exists())
        return std::nullopt;
    // No inodes through JUCE: the resolved path in one case stands in for them.
    const auto path = file.getLinkedTarget().getFullPathName().toLowerCase();
    return FileIdentity { 0, (juce::uint64) path.hashCode64() };
#else
    struct stat info;
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;
    return FileIdentity { (juce::uint64) info.st_dev, (juce::uint64) info.st_ino };
#endif
}

bool nameIsTaken (const juce::File& file)
{
#if JUCE_WINDOWS
    return file.exists() || file.isSymbolicLink();
#else
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
#endif
}

juce::String outputSlot (const juce::File& file)
{
    // The nearest folder that exists is resolved; the folders still to be made are appended.
    auto folder = file.getParentDirectory();
    juce::String toMake;
    while (! folder.isDirectory() && folder.getParentDirectory() != folder)
    {
        toMake = "/" + folder.getFileName() + toMake;
        folder = folder.getParentDirectory();
    }
    auto resolved = folder.getFullPathName();
#if ! JUCE_WINDOWS
    char buffer[PATH_MAX];
    if (::realpath (folder.getFullPathName().toRawUTF8(), buffer) != nullptr)
        resolved = juce::String::fromUTF8 (buffer);
#endif
    return resolved + (toMake + "/" + file.getFileName()).toLowerCase();
}
} // namespace pallix
