#include "cli/live/LiveSession.h"

#include "cli/common/Interrupt.h"
#include "cli/live/LiveOptions.h"

// JUCE's own dispatcher of its message queue (declared by JUCE inside its message manager only).
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace pallix
{
namespace
{
// The default source may vanish for a moment while the session manager moves us to another.
constexpr int ticksBeforeLost = 5;
constexpr int tickMs = 100;
} // namespace

LiveSession::LiveSession (gate::GateProcessor& p, PipeWireConnection& c, GraphDirectory& d, LiveReport& r, Setup s)
    : processor (p), connection (c), directory (d), report (r), setup (std::move (s)), bridge (p),
      node (c, bridge, *this, setup.channels)
{
}

LiveSession::~LiveSession() { directory.onChange (nullptr); }

int LiveSession::run()
{
    if (! node.connectSource() || ! connectCapture())
    {
        report.event ("stopped");
        return exitNoPipeWire;
    }
    if (setup.source.isNotEmpty())
        directory.onChange ([this] { followNamedSource(); });
    // Ctrl-C, SIGTERM and SIGHUP raise a flag the tick looks at: a handler that raises a
    // flag is safe on whichever of the process's threads the signal lands.
    const auto& stop = watchForInterrupt();
    connection.every (tickMs, [this, &stop]
    {
        if (stop.load())
            connection.quit();
        else
            tick();
    });
    connection.run();

    bridge.setTap (nullptr);
    if (connection.hasLostDaemon())
    {
        report.event ("stopped: PipeWire went away");
        return exitNoPipeWire;
    }
    report.event ("stopped");
    return failed ? exitRenderFailed : exitOk;
}

void LiveSession::formatChanged (double sampleRate, int numChannels)
{
    if (bridge.isPrepared() && bridge.getSampleRate() == sampleRate && bridge.getNumChannels() == numChannels)
        return;

    // The data thread sees the bridge suspended from its next cycle on; once it is between
    // cycles, nothing reads what prepare() replaces.
    bridge.suspend();
    connection.waitForDataThread();
    if (! bridge.prepare (sampleRate, numChannels))
    {
        report.event ("stopped: the gate cannot run " + juce::String (numChannels) + " channels");
        failed = true;
        connection.quit();
        return;
    }
    // Published from the next tick, outside the stream's own callback.
    latencyDue = true;
    if (started)
        report.event ("format: " + juce::String (juce::roundToInt (sampleRate)) + " Hz");
}

juce::String LiveSession::startedText() const
{
    const auto rate = bridge.getSampleRate();
    const auto latency = processor.getLatencySamples();
    return "started: " + setup.sourceLabel + " -> \"" + GateNode::description + "\", "
           + juce::String (juce::roundToInt (rate)) + " Hz, " + (bridge.getNumChannels() == 1 ? "mono" : "stereo")
           + ", lookahead " + juce::String (latency) + " samples (" + juce::String (1000.0 * latency / rate, 1) + " ms)";
}

void LiveSession::tick()
{
    // This loop is JUCE's message thread: the parameter tree's timer and async updates run here,
    // or their messages would pile up for as long as live runs.
    for (int i = 0; i < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
    if (latencyDue)
        latencyDue = ! node.setProcessingLatency (processor.getLatencySamples());
    if (! started && bridge.isPrepared() && node.isCapturing())
    {
        started = true;
        report.event (startedText());
        if (setup.learnSeconds > 0)
        {
            learning = std::make_unique<RoomLearning> (processor, setup.choice, bridge.getSampleRate(),
                                                       bridge.getNumChannels(), setup.learnSeconds, report);
            bridge.setTap (&learning->getTap());
        }
    }

    if (learning != nullptr && learning->update())
    {
        bridge.setTap (nullptr);
        connection.waitForDataThread();
        learning.reset();
    }

    if (setup.source.isEmpty())
        followDefaultSource();

    if (report.isTerminal())
    {
        if (sourceLost)
            report.status ("waiting for " + setup.sourceLabel);
        else if (const auto reading = readGate (processor.getScreenFeed()))
            report.status (reading->text());
    }
}

void LiveSession::followNamedSource()
{
    const auto present = directory.findSource (setup.source).has_value();
    if (present == ! sourceLost)
        return;
    sourceLost = ! present;
    if (sourceLost)
    {
        // Left connected, the capture would be moved to whatever source is the default.
        node.disconnectCapture();
        report.event ("source lost: " + setup.sourceLabel);
    }
    else
    {
        connectCapture();
        report.event ("source back: " + setup.sourceLabel);
    }
}

void LiveSession::followDefaultSource()
{
    if (! started)
        return;
    const auto feeding = directory.nodeFeeding (node.captureNodeId());
    if (feeding)
    {
        const auto name = directory.node (*feeding)->name.quoted();
        ticksUnfed = 0;
        if (sourceLost)
            report.event ("source back: " + name);
        sourceLost = false;
        fedBy = name;
    }
    else if (! sourceLost && ++ticksUnfed >= ticksBeforeLost)
    {
        sourceLost = true;
        report.event ("source lost: " + (fedBy.isNotEmpty() ? fedBy : setup.sourceLabel));
    }
}
} // namespace pallix
