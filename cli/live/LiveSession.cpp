#include "cli/live/LiveSession.h"

#include "cli/common/Interrupt.h"
#include "cli/live/LiveOptions.h"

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

LiveSession::~LiveSession() = default;

int LiveSession::run()
{
    {
        const PipeWireConnection::Lock lock (connection);
        if (! node.connectSource() || ! connectCapture())
        {
            report.event ("stopped");
            return exitNoPipeWire;
        }
    }
    if (setup.editor)
        window = std::make_unique<LiveWindow> (processor, [this] { stop (exitOk); });
    // Ctrl-C, SIGTERM and SIGHUP raise a flag the tick looks at: a handler that raises a
    // flag is safe on whichever of the process's threads the signal lands.
    interrupted = &watchForInterrupt();
    startTimer (tickMs);
    juce::MessageManager::getInstance()->runDispatchLoop();
    stopTimer();
    window.reset();

    const PipeWireConnection::Lock lock (connection);
    bridge.setTap (nullptr);
    if (connection.hasLostDaemon())
    {
        report.event ("stopped: PipeWire went away");
        return exitNoPipeWire;
    }
    report.event ("stopped");
    return exitCode;
}

void LiveSession::stop (int code)
{
    if (stopping)
        return;
    stopping = true;
    exitCode = code;
    juce::MessageManager::getInstance()->stopDispatchLoop();
}

void LiveSession::formatChanged (double sampleRate, int numChannels)
{
    // From the next cycle on the data thread writes silence, until the message thread has
    // prepared the gate for the new format.
    formatRate = sampleRate;
    formatChannels = numChannels;
    if (bridge.getSampleRate() != sampleRate || bridge.getNumChannels() != numChannels)
        bridge.suspend();
}

void LiveSession::prepareForFormat()
{
    if (formatChannels == 0
        || (bridge.isPrepared() && bridge.getSampleRate() == formatRate && bridge.getNumChannels() == formatChannels))
        return;

    // Once the data thread is between cycles, nothing reads what prepare() replaces.
    bridge.suspend();
    connection.waitForDataThread();
    if (! bridge.prepare (formatRate, formatChannels))
    {
        report.event ("stopped: the gate cannot run " + juce::String (formatChannels) + " channels");
        formatChannels = 0;
        stop (exitRenderFailed);
        return;
    }
    latencyDue = true;
    if (started)
        report.event ("format: " + juce::String (juce::roundToInt (formatRate)) + " Hz");
}

juce::String LiveSession::startedText() const
{
    const auto rate = bridge.getSampleRate();
    const auto latency = processor.getLatencySamples();
    return "started: " + setup.sourceLabel + " -> \"" + GateNode::description + "\", "
           + juce::String (juce::roundToInt (rate)) + " Hz, " + (bridge.getNumChannels() == 1 ? "mono" : "stereo")
           + ", lookahead " + juce::String (latency) + " samples (" + juce::String (1000.0 * latency / rate, 1) + " ms)"
           + (window != nullptr ? ", in its window" : "");
}

void LiveSession::timerCallback()
{
    if (interrupted->load())
        stop (exitOk);
    else if (connection.hasLostDaemon())
        stop (exitNoPipeWire);
    else
    {
        const PipeWireConnection::Lock lock (connection);
        tick();
    }
}

void LiveSession::tick()
{
    prepareForFormat();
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
    else
        followNamedSource();

    if (report.isTerminal())
    {
        if (sourceLost)
            report.status ("waiting for " + setup.sourceLabel);
        else if (window != nullptr)
            // The feed has one reader, and the window's history screen is it.
            report.status ("gating, shown in the window \"" + juce::String (LiveWindow::title) + "\"");
        else if (const auto reading = readGate (processor.getScreenFeed()))
            report.status (reading->text());
    }
}

void LiveSession::setSourceLost (bool lost, const juce::String& name)
{
    sourceLost = lost;
    report.event ((lost ? "source lost: " : "source back: ") + name);
    if (window != nullptr)
        window->setNotice (lost ? "The microphone " + name + " is gone: waiting for it to come back" : juce::String());
}

void LiveSession::followNamedSource()
{
    const auto present = directory.findSource (setup.source).has_value();
    if (present == ! sourceLost)
        return;
    if (present)
        connectCapture();
    else
        // Left connected, the capture would be moved to whatever source is the default.
        node.disconnectCapture();
    setSourceLost (! present, setup.sourceLabel);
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
        fedBy = name;
        if (sourceLost)
            setSourceLost (false, name);
    }
    else if (! sourceLost && ++ticksUnfed >= ticksBeforeLost)
        setSourceLost (true, fedBy.isNotEmpty() ? fedBy : setup.sourceLabel);
}
} // namespace pallix
