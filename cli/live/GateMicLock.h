#pragma once

#include "cli/common/Problem.h"

#include <memory>
#include <variant>

namespace pallix
{
// One Gate Mic per user session. An flock()ed file in $XDG_RUNTIME_DIR (per PipeWire daemon):
// the kernel releases it with the process however that ends, so it never goes stale, and two
// starts at the same moment cannot both win. The file says who holds it, for the refusal.
class GateMicLock
{
public:
    // `holder` describes this process ("pallix live --editor (pid 4242) on the default source").
    // A Problem (exitAlreadyRunning) naming the holder when another live has it; without a
    // runtime folder there is no lock (and no PipeWire to share either).
    static std::variant<std::unique_ptr<GateMicLock>, Problem> acquire (const juce::String& holder);
    ~GateMicLock();

    static Problem alreadyRunning (const juce::String& holder);

private:
    explicit GateMicLock (int descriptor) : fd (descriptor) {}
    int fd = -1;
    JUCE_DECLARE_NON_COPYABLE (GateMicLock)
};
} // namespace pallix
