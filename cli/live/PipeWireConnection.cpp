/*
 * Sets up a PipeWire client: a thread loop, a context using the real-time client configuration,
 * and a core connection whose done and error events go to static handlers. open() builds these in
 * order and ends with a roundtrip, so any connection it returns has been answered by the daemon.
 * roundtrip() and the handlers share pendingSync, synced and daemonLost under the thread loop's
 * lock, and a handler wakes the waiting thread with a signal. The destructor stops the thread
 * first, then frees things in the reverse order of their creation.
 */
#include "cli/live/PipeWireConnection.h"

#include <cstring>

namespace pallix
{
namespace
{
// One initialisation for the process; PipeWire's own may run more than once, but not its teardown.
void initialisePipeWire()
{
    // A function-local static runs pw_init once, however often open() is called, and the language
    // makes its initialisation thread-safe.
    static const bool initialised = []
    {
        pw_init (nullptr, nullptr);
        return true;
    }();
    juce::ignoreUnused (initialised);
}

// An invoke callback that does nothing: running it on the data loop is only a way of waiting for
// that loop.
int noOperation (spa_loop*, bool, uint32_t, const void*, size_t, void*) { return 0; }
} // namespace

std::variant<std::unique_ptr<PipeWireConnection>, Problem> PipeWireConnection::open()
{
    initialisePipeWire();
    // On any early return below, the unique_ptr runs the destructor, which frees whatever was made
    // so far.
    std::unique_ptr<PipeWireConnection> connection (new PipeWireConnection());
    connection->threadLoop = pw_thread_loop_new ("pallix-pipewire", nullptr);
    // The real-time client configuration, as PipeWire's own players use: the default one leaves
    // the data thread at normal priority, where anything else the machine runs delays it past
    // its deadline and the graph drops our cycle.
    if (connection->threadLoop != nullptr)
        connection->context = pw_context_new (pw_thread_loop_get_loop (connection->threadLoop),
                                              pw_properties_new (PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
    // A null threadLoop leaves the context null, so this one test covers both; the loop is started
    // only when a context exists.
    if (connection->context == nullptr || pw_thread_loop_start (connection->threadLoop) != 0)
        return Problem { exitNoPipeWire, "cannot start a PipeWire client: " + juce::String (std::strerror (errno)) };

    {
        // The loop's thread already runs here, so connecting and adding the listener happen under
        // the lock.
        const Lock lock (*connection);
        connection->core = pw_context_connect (connection->context, nullptr, 0);
        if (connection->core == nullptr)
        {
            // The message names the socket path; when XDG_RUNTIME_DIR is unset, the variable's
            // name is printed in place of its value.
            const auto* runtime = std::getenv ("XDG_RUNTIME_DIR");
            return Problem { exitNoPipeWire, juce::String ("PipeWire is not running (no daemon answers at ")
                                                 + (runtime != nullptr ? runtime : "$XDG_RUNTIME_DIR") + "/pipewire-0: "
                                                 + juce::String (std::strerror (errno)) + ")" };
        }
        auto& events = connection->coreEvents;
        events.version = PW_VERSION_CORE_EVENTS;
        events.done = onCoreDone;
        events.error = onCoreError;
        // coreEvents and coreListener are members because PipeWire keeps pointers to them until
        // spa_hook_remove.
        pw_core_add_listener (connection->core, &connection->coreListener, &events, connection.get());
    }

    // False when the daemon drops the connection before answering the first sync.
    if (! connection->roundtrip())
        return Problem { exitNoPipeWire, "PipeWire closed the connection" };
    return connection;
}

PipeWireConnection::~PipeWireConnection()
{
    // With the loop's thread stopped, nothing else touches what is torn down here.
    if (threadLoop != nullptr)
        pw_thread_loop_stop (threadLoop);
    if (core != nullptr)
    {
        // The listener is removed before disconnecting, so no core event reaches an object that is
        // being torn down.
        spa_hook_remove (&coreListener);
        pw_core_disconnect (core);
    }
    if (context != nullptr)
        pw_context_destroy (context);
    if (threadLoop != nullptr)
        pw_thread_loop_destroy (threadLoop);
}

bool PipeWireConnection::roundtrip()
{
    const Lock lock (*this);
    synced = false;
    // pw_core_sync returns the sequence number that onCoreDone will receive, and storing it lets
    // the handler ignore answers to older syncs.
    pendingSync = pw_core_sync (core, PW_ID_CORE, pendingSync);
    while (! synced && ! daemonLost.load())
        pw_thread_loop_wait (threadLoop);
    return ! daemonLost.load();
}

void PipeWireConnection::waitForDataThread()
{
    // The final true makes the call block until noOperation has run on the data loop.
    pw_data_loop_invoke (pw_context_get_data_loop (context), noOperation, 0, nullptr, 0, true, nullptr);
}

void PipeWireConnection::onCoreDone (void* data, uint32_t id, int seq)
{
    auto& self = *static_cast<PipeWireConnection*> (data);
    if (id == PW_ID_CORE && seq == self.pendingSync)
    {
        self.synced = true;
        pw_thread_loop_signal (self.threadLoop, false);
    }
}

void PipeWireConnection::onCoreError (void* data, uint32_t id, int, int res, const char*)
{
    auto& self = *static_cast<PipeWireConnection*> (data);
    // Only a broken pipe on the core object counts as losing the daemon; other errors are ignored
    // here.
    if (id == PW_ID_CORE && res == -EPIPE)
    {
        self.daemonLost.store (true);
        pw_thread_loop_signal (self.threadLoop, false);
    }
}
} // namespace pallix
