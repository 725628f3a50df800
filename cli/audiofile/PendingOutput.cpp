#include "cli/audiofile/PendingOutput.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#if JUCE_WINDOWS
 #include <fcntl.h>
 #include <io.h>
 #include <sys/stat.h>
#else
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace pallix
{
namespace
{
std::atomic<int> newFileMode { 0644 };
std::atomic<juce::uint32> nameCounter { 0 };

juce::String temporaryName()
{
    // Short, so a target whose name is as long as names get still has a temporary beside it.
    static const auto seed = (juce::uint32) juce::Time::getHighResolutionTicks() ^ (juce::uint32) juce::Random::getSystemRandom().nextInt();
    juce::Random random ((juce::int64) seed + (juce::int64) nameCounter++ * 7919);
    return ".pallix-" + juce::String::toHexString (random.nextInt()).paddedLeft ('0', 8) + ".tmp";
}

juce::String systemError() { return juce::String (std::strerror (errno)); }

// Exclusive and not through a link: a name planted in a shared folder cannot redirect the
// render. -1 with errno set when the file cannot be created.
int createExclusively (const juce::File& file)
{
#if JUCE_WINDOWS
    return _wopen (file.getFullPathName().toWideCharPointer(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
#endif
}
} // namespace

void PendingOutput::rememberCreationMode()
{
#if ! JUCE_WINDOWS
    const auto mask = umask (0);
    umask (mask);
    newFileMode = 0666 & ~(int) mask;
#endif
}

PendingOutput::PendingOutput (const juce::File& targetFile, bool replace) : target (targetFile), mayReplace (replace)
{
    for (int attempt = 0; attempt < 100 && file == nullptr; ++attempt)
    {
        temporary = target.getSiblingFile (temporaryName());
        const auto fd = createExclusively (temporary);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            break;
        }
        file = fdopen (fd, "wb");
        if (file == nullptr)
            close (fd);
    }
    if (file == nullptr)
    {
        error = systemError();
        temporary = juce::File();
        return;
    }
    std::setvbuf (file, nullptr, _IOFBF, 1 << 18);
}

PendingOutput::~PendingOutput()
{
    if (file != nullptr)
        std::fclose (file);
    if (! committed && temporary != juce::File())
        temporary.deleteFile();
}

bool PendingOutput::commit()
{
    if (file == nullptr)
        return false;
    auto ok = std::fflush (file) == 0;
#if ! JUCE_WINDOWS
    const auto fd = fileno (file);
    struct stat existing;
    const auto replaces = ::stat (target.getFullPathName().toRawUTF8(), &existing) == 0 && S_ISREG (existing.st_mode);
    ok = ok && ::fchmod (fd, replaces ? (existing.st_mode & 07777) : (mode_t) newFileMode.load()) == 0;
    // On disk before the rename, so a crash never leaves an empty file where a good one was.
    ok = ok && ::fsync (fd) == 0;
#endif
    ok = std::fclose (file) == 0 && ok;
    file = nullptr;
    if (! ok)
        return false;

    const auto from = temporary.getFullPathName(), to = target.getFullPathName();
#if JUCE_WINDOWS
    committed = (mayReplace || ! target.exists()) && temporary.replaceFileIn (target);
#else
    if (mayReplace)
        committed = ::rename (from.toRawUTF8(), to.toRawUTF8()) == 0;
    else
    {
        // A hard link fails when the target exists, where a rename would replace it.
        committed = ::link (from.toRawUTF8(), to.toRawUTF8()) == 0;
        if (committed)
            ::unlink (from.toRawUTF8());
        else if (errno != EEXIST)
            committed = ! target.exists() && ::rename (from.toRawUTF8(), to.toRawUTF8()) == 0; // no hard links here
    }
#endif
    if (! committed)
        error = target.exists() && ! mayReplace ? juce::String ("a file of that name appeared while rendering; it is kept")
                                                : systemError();
    return committed;
}
} // namespace pallix
