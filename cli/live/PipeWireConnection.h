#pragma once

#include "cli/common/Problem.h"

#include <pipewire/pipewire.h>

#include <functional>
#include <memory>
#include <variant>

namespace pallix
{
// The client's link to the PipeWire daemon: its main loop (run on this thread, which is also
// JUCE's message thread), the context whose data thread runs the streams' audio, and the core
// connection. A periodic tick is delivered on the loop.
class PipeWireConnection
{
public:
    // A clear Problem (exitNoPipeWire) when no daemon answers.
    static std::variant<std::unique_ptr<PipeWireConnection>, Problem> open();
    ~PipeWireConnection();

    pw_core* getCore() const noexcept { return core; }
    pw_context* getContext() const noexcept { return context; }
    pw_loop* getLoop() const noexcept;

    // Runs the loop until quit() (or the daemon goes away: see hasLostDaemon).
    void run();
    void quit();
    // Runs the loop until the daemon has answered every request made so far.
    bool roundtrip();

    void every (int milliseconds, std::function<void()> onTick);

    // Main thread: returns once the data thread is between cycles, so state it reads can be
    // swapped by the caller until the next cycle begins.
    void waitForDataThread();

    bool hasLostDaemon() const noexcept { return daemonLost; }

private:
    PipeWireConnection() = default;
    static void onCoreDone (void* data, uint32_t id, int seq);
    static void onCoreError (void* data, uint32_t id, int seq, int res, const char* message);
    static void onTimer (void* data, uint64_t expirations);

    pw_main_loop* mainLoop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    spa_hook coreListener {};
    pw_core_events coreEvents {};
    int pendingSync = -1;
    bool synced = false, daemonLost = false;
    std::function<void()> tickHandler;
    spa_source* timer = nullptr;
};
} // namespace pallix
