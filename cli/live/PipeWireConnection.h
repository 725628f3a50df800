#pragma once

#include "cli/common/Problem.h"

#include <pipewire/pipewire.h>
#include <pipewire/thread-loop.h>

#include <atomic>
#include <memory>
#include <variant>

namespace pallix
{
// The client's link to the PipeWire daemon: its loop, run on a thread of its own so that the
// main thread stays JUCE's message thread; the context whose data thread runs the streams'
// audio; and the core connection. Every call into PipeWire from another thread, and every read
// of what the loop's callbacks write, happens while holding a Lock.
class PipeWireConnection
{
public:
    // A clear Problem (exitNoPipeWire) when no daemon answers. The loop's thread runs from here on.
    static std::variant<std::unique_ptr<PipeWireConnection>, Problem> open();
    ~PipeWireConnection();

    class Lock
    {
    public:
        explicit Lock (const PipeWireConnection& connection) : loop (connection.threadLoop) { pw_thread_loop_lock (loop); }
        ~Lock() { pw_thread_loop_unlock (loop); }

    private:
        pw_thread_loop* loop;
        JUCE_DECLARE_NON_COPYABLE (Lock)
    };

    pw_core* getCore() const noexcept { return core; }
    pw_context* getContext() const noexcept { return context; }
    // The loop the thread runs, for sources of its own.
    pw_loop* getLoop() const noexcept { return pw_thread_loop_get_loop (threadLoop); }

    // Waits until the daemon has answered every request made so far. Takes the lock itself:
    // call it without holding one.
    bool roundtrip();

    // Returns once the data thread is between cycles, so state it reads can be swapped by the
    // caller until the next cycle begins.
    void waitForDataThread();

    // Any thread.
    bool hasLostDaemon() const noexcept { return daemonLost.load(); }

private:
    PipeWireConnection() = default;
    static void onCoreDone (void* data, uint32_t id, int seq);
    static void onCoreError (void* data, uint32_t id, int seq, int res, const char* message);

    pw_thread_loop* threadLoop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    spa_hook coreListener {};
    pw_core_events coreEvents {};
    int pendingSync = -1;
    bool synced = false;
    std::atomic<bool> daemonLost { false };
};
} // namespace pallix
