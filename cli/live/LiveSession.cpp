#include "cli/live/LiveSession.h"

#include "cli/common/Interrupt.h"
#include "cli/live/LiveOptions.h"

namespace pallix
{
namespace
{
constexpr int lookMs = 100;
// The default source may vanish for a moment while the session manager moves us to another.
constexpr int looksBeforeLost = 5;

// Full queues tell the gate that no screen reads its feed, and it skips the feed's share of the
// work: without a window that is so from the first block, not only once they have filled.
void leaveScreenUnread (gate::ScreenFeed& feed)
{
    while (feed.levelQueue.push ({}))
    {
    }
    while (feed.stateQueue.push (0))
    {
    }
}
} // namespace

LiveSession::LiveSession (gate::GateProcessor& p, PipeWireConnection& c, GraphDirectory& d, LiveReport& r, Setup s)
    : processor (p), connection (c), directory (d), report (r), setup (std::move (s)), bridge (p, r.isTerminal()),
      node (c, bridge, *this, setup.channels)
{
    processor.addListener (this);
    // Our look hands the audio thread's latency changes over instead of JUCE's 30 ms timer,
    // whose thread and the message thread it wakes would cost as much as the gate itself.
    processor.getLatencyReporter().deliverWhenAsked();
}

LiveSession::~LiveSession()
{
    watcher.reset();
    processor.removeListener (this);
}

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
        window = std::make_unique<LiveWindow> (processor, [this]
        {
            const PipeWireConnection::Lock lock (connection);
            stop (exitOk);
        });
    // Ctrl-C, SIGTERM and SIGHUP raise a flag the watch looks at: a handler that raises a flag
    // is safe on whichever of the process's threads the signal lands.
    interrupted = &watchForInterrupt();
    {
        const PipeWireConnection::Lock lock (connection);
        watcher = std::make_unique<LoopTimer> (connection, lookMs, [this] { watch(); });
    }
    juce::MessageManager::getInstance()->runDispatchLoop();
    {
        const PipeWireConnection::Lock lock (connection);
        watcher.reset();
    }
    cancelPendingUpdate();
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

bool LiveSession::formatIsPending() const
{
    return formatChannels != 0
           && ! (bridge.isPrepared() && bridge.getSampleRate() == formatRate && bridge.getNumChannels() == formatChannels);
}

void LiveSession::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // A new lookahead, from the window or a preset: the graph hears of it at the next look.
    if (details.latencyChanged)
        latencyDue.store (true);
}

void LiveSession::watch()
{
    if (interrupted->load())
        return stop (exitOk);
    if (connection.hasLostDaemon())
        return stop (exitNoPipeWire);

    if (latencyDue.load() && bridge.isPrepared())
        latencyDue.store (! node.setProcessingLatency (processor.getLatencySamples()));
    if (! started && bridge.isPrepared() && node.isCapturing())
    {
        started = true;
        report.event (startedText());
    }

    if (setup.source.isEmpty())
        followDefaultSource();
    else
        followNamedSource();
    showStatus();

    if (formatIsPending() || (started && learningIsDue()) || noticeDue || processor.getLatencyReporter().hasPending())
        triggerAsyncUpdate();
}

void LiveSession::showStatus()
{
    if (! report.isTerminal())
        return;
    if (sourceLost)
        report.status ("waiting for " + setup.sourceLabel);
    else if (bridge.isPrepared())
        report.status (readLevels (bridge.getInputMeter(), bridge.getOutputMeter()).text());
}

void LiveSession::handleAsyncUpdate()
{
    const PipeWireConnection::Lock lock (connection);
    if (stopping)
        return;
    prepareForFormat();
    processor.getLatencyReporter().deliverPending();
    if (started && learningIsDue())
        updateLearning();
    if (noticeDue && window != nullptr)
        window->setNotice (notice);
    noticeDue = false;
}

void LiveSession::prepareForFormat()
{
    if (! formatIsPending())
        return;

    // Once the data thread is between cycles, nothing reads what prepare() replaces.
    bridge.suspend();
    connection.waitForDataThread();
    if (window == nullptr)
        leaveScreenUnread (processor.getScreenFeed());
    if (! bridge.prepare (formatRate, formatChannels))
    {
        report.event ("stopped: the gate cannot run " + juce::String (formatChannels) + " channels");
        formatChannels = 0;
        stop (exitRenderFailed);
        return;
    }
    latencyDue.store (true);
    if (started)
        report.event ("format: " + juce::String (juce::roundToInt (formatRate)) + " Hz");
}

void LiveSession::updateLearning()
{
    if (learning == nullptr)
    {
        learning = std::make_unique<RoomLearning> (processor, setup.choice, bridge.getSampleRate(),
                                                   bridge.getNumChannels(), setup.learnSeconds, report);
        bridge.setTap (&learning->getTap());
    }
    if (learning->update())
    {
        bridge.setTap (nullptr);
        connection.waitForDataThread();
        learning.reset();
        learned = true;
    }
}

juce::String LiveSession::startedText() const
{
    const auto rate = bridge.getSampleRate();
    const auto latency = processor.getLatencySamples();
    return "started: " + setup.sourceLabel + " -> \"" + GateNode::description + "\", "
           + juce::String (juce::roundToInt (rate)) + " Hz, " + (bridge.getNumChannels() == 1 ? "mono" : "stereo")
           + ", lookahead " + juce::String (latency) + " samples (" + juce::String (1000.0 * latency / rate, 1) + " ms)"
           + (setup.editor ? ", in its window" : "");
}

void LiveSession::setSourceLost (bool lost, const juce::String& name)
{
    sourceLost = lost;
    report.event ((lost ? "source lost: " : "source back: ") + name);
    notice = lost ? "The microphone " + name + " is gone: waiting for it to come back" : juce::String();
    noticeDue = true;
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
        looksUnfed = 0;
        fedBy = name;
        if (sourceLost)
            setSourceLost (false, name);
    }
    else if (! sourceLost && ++looksUnfed >= looksBeforeLost)
        setSourceLost (true, fedBy.isNotEmpty() ? fedBy : setup.sourceLabel);
}
} // namespace pallix
