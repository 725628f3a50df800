#include "cli/live/PipeWireConnection.h"

#include "cli/live/LiveOptions.h"

#include <cstring>

namespace pallix
{
namespace
{
// One initialisation for the process; PipeWire's own may run more than once, but not its teardown.
void initialisePipeWire()
{
    static const bool initialised = []
    {
        pw_init (nullptr, nullptr);
        return true;
    }();
    juce::ignoreUnused (initialised);
}

int noOperation (spa_loop*, bool, uint32_t, const void*, size_t, void*) { return 0; }
} // namespace

std::variant<std::unique_ptr<PipeWireConnection>, Problem> PipeWireConnection::open()
{
    initialisePipeWire();
    std::unique_ptr<PipeWireConnection> connection (new PipeWireConnection());
    connection->mainLoop = pw_main_loop_new (nullptr);
    // The real-time client configuration, as PipeWire's own players use: the default one leaves
    // the data thread at normal priority, where anything else the machine runs delays it past
    // its deadline and the graph drops our cycle.
    if (connection->mainLoop != nullptr)
        connection->context = pw_context_new (pw_main_loop_get_loop (connection->mainLoop),
                                              pw_properties_new (PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
    if (connection->context == nullptr)
        return Problem { exitNoPipeWire, "cannot start a PipeWire client: " + juce::String (std::strerror (errno)) };

    connection->core = pw_context_connect (connection->context, nullptr, 0);
    if (connection->core == nullptr)
    {
        const auto* runtime = std::getenv ("XDG_RUNTIME_DIR");
        return Problem { exitNoPipeWire, juce::String ("PipeWire is not running (no daemon answers at ")
                                             + (runtime != nullptr ? runtime : "$XDG_RUNTIME_DIR") + "/pipewire-0: "
                                             + juce::String (std::strerror (errno)) + ")" };
    }

    auto& events = connection->coreEvents;
    events.version = PW_VERSION_CORE_EVENTS;
    events.done = onCoreDone;
    events.error = onCoreError;
    pw_core_add_listener (connection->core, &connection->coreListener, &events, connection.get());

    if (! connection->roundtrip())
        return Problem { exitNoPipeWire, "PipeWire closed the connection" };
    return connection;
}

PipeWireConnection::~PipeWireConnection()
{
    if (timer != nullptr)
        pw_loop_destroy_source (getLoop(), timer);
    if (core != nullptr)
    {
        spa_hook_remove (&coreListener);
        pw_core_disconnect (core);
    }
    if (context != nullptr)
        pw_context_destroy (context);
    if (mainLoop != nullptr)
        pw_main_loop_destroy (mainLoop);
}

pw_loop* PipeWireConnection::getLoop() const noexcept { return pw_main_loop_get_loop (mainLoop); }

void PipeWireConnection::run()
{
    if (! daemonLost)
        pw_main_loop_run (mainLoop);
}

void PipeWireConnection::quit() { pw_main_loop_quit (mainLoop); }

bool PipeWireConnection::roundtrip()
{
    synced = false;
    pendingSync = pw_core_sync (core, PW_ID_CORE, pendingSync);
    while (! synced && ! daemonLost)
        pw_main_loop_run (mainLoop);
    return ! daemonLost;
}

void PipeWireConnection::every (int milliseconds, std::function<void()> onTick)
{
    tickHandler = std::move (onTick);
    timer = pw_loop_add_timer (getLoop(), onTimer, this);
    timespec interval { 0, milliseconds * 1000000L };
    pw_loop_update_timer (getLoop(), timer, &interval, &interval, false);
}

void PipeWireConnection::waitForDataThread()
{
    pw_data_loop_invoke (pw_context_get_data_loop (context), noOperation, 0, nullptr, 0, true, nullptr);
}

void PipeWireConnection::onCoreDone (void* data, uint32_t id, int seq)
{
    auto& self = *static_cast<PipeWireConnection*> (data);
    if (id == PW_ID_CORE && seq == self.pendingSync)
    {
        self.synced = true;
        self.quit();
    }
}

void PipeWireConnection::onCoreError (void* data, uint32_t id, int, int res, const char*)
{
    auto& self = *static_cast<PipeWireConnection*> (data);
    if (id == PW_ID_CORE && res == -EPIPE)
    {
        self.daemonLost = true;
        self.quit();
    }
}

void PipeWireConnection::onTimer (void* data, uint64_t)
{
    auto& self = *static_cast<PipeWireConnection*> (data);
    if (self.tickHandler)
        self.tickHandler();
}
} // namespace pallix
