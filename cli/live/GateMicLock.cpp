#include "cli/live/GateMicLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pallix
{
namespace
{
juce::File lockFile (const char* runtime)
{
    // A session may run more than one daemon; each has its own Gate Mic.
    const auto* remote = std::getenv ("PIPEWIRE_REMOTE");
    const auto daemon = juce::File::createLegalFileName (remote != nullptr && *remote != 0 ? remote : "pipewire-0");
    return juce::File (juce::String::fromUTF8 (runtime)).getChildFile ("pallix-live-" + daemon + ".lock");
}

juce::String readHolder (int fd)
{
    char text[512] {};
    const auto length = ::pread (fd, text, sizeof (text) - 1, 0);
    return length > 0 ? juce::String::fromUTF8 (text, (int) length).trim() : juce::String();
}
} // namespace

Problem GateMicLock::alreadyRunning (const juce::String& holder)
{
    return { exitAlreadyRunning, "\"Pallix Gate Mic\" is already running"
                                     + (holder.isNotEmpty() ? ": " + holder : juce::String())
                                     + "; stop it first (close its window, Ctrl-C, or systemctl --user stop "
                                       "pallix-live.service for the service)" };
}

std::variant<std::unique_ptr<GateMicLock>, Problem> GateMicLock::acquire (const juce::String& holder)
{
    const auto* runtime = std::getenv ("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == 0)
        return std::unique_ptr<GateMicLock>();
    const auto file = lockFile (runtime);
    // Never through a link, and only ever our own file in our own folder.
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return Problem { exitBadInput, "cannot open " + file.getFullPathName().quoted() + ": " + juce::String (std::strerror (errno)) };
    if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        const auto problem = alreadyRunning (readHolder (fd));
        ::close (fd);
        return problem;
    }
    const auto text = holder + "\n";
    // Without the description the lock still holds; a refusal then names no one.
    const auto described = ::ftruncate (fd, 0) == 0 && ::pwrite (fd, text.toRawUTF8(), text.getNumBytesAsUTF8(), 0) > 0;
    juce::ignoreUnused (described);
    return std::unique_ptr<GateMicLock> (new GateMicLock (fd));
}

GateMicLock::~GateMicLock()
{
    // Closing releases the lock. The file stays: removing it would let a third process lock a
    // new file while a second still waits on the old one.
    ::close (fd);
}
} // namespace pallix
