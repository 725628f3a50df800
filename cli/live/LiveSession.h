#pragma once

#include "gate/analysis/SettingsSuggestion.h"
#include "cli/live/GateNode.h"
#include "cli/live/GraphDirectory.h"
#include "cli/live/LiveReport.h"
#include "cli/live/LiveWindow.h"
#include "cli/live/LoopTimer.h"
#include "cli/live/RoomLearning.h"

#include <atomic>
#include <memory>

namespace pallix
{
// One run of `pallix live` once the daemon answers and the source is known: the node, its
// processing, the window, the source's comings and goings, learning, the status line and the
// stop. JUCE's message loop runs on the calling thread; PipeWire's loop on its own, and what
// is shared with it is touched under the connection's lock.
//
// A watch on PipeWire's loop looks at the session ten times a second: it follows the source,
// publishes the latency, keeps the status line and stops on a signal. It wakes the message
// thread only for what belongs there (preparing the gate, learning, the window's notice, a
// latency the audio thread found), so a running Gate Mic without them costs one wake-up per
// look beside its audio, and JUCE's message thread sleeps.
class LiveSession : private GateNode::Listener, private juce::AudioProcessorListener, private juce::AsyncUpdater
{
public:
    struct Setup
    {
        juce::String source;      // the node name to capture; empty: the default source
        juce::String sourceLabel; // how events name it
        bool sourceIsSink = false; // captured through its monitor
        int channels = 2;
        int learnSeconds = 0;
        bool editor = false;
        GateChoice choice;
    };

    // Made and destroyed under the connection's lock.
    LiveSession (gate::GateProcessor& processor, PipeWireConnection& connection, GraphDirectory& directory,
                 LiveReport& report, Setup setup);
    ~LiveSession() override;

    // Runs JUCE's message loop until a stop signal, the window's closing or the daemon's end;
    // returns the exit code. Called without the lock.
    int run();

private:
    // PipeWire's loop, with the lock held.
    void formatChanged (double sampleRate, int numChannels) override;
    void watch();
    void followNamedSource();
    void followDefaultSource();
    void setSourceLost (bool lost, const juce::String& name);
    void showStatus();
    bool formatIsPending() const;
    bool learningIsDue() const { return learning != nullptr || (! learned && setup.learnSeconds > 0); }

    // The message thread, with the lock held.
    void handleAsyncUpdate() override;
    void prepareForFormat();
    void updateLearning();

    // Any thread, with the lock held.
    void stop (int exitCode);
    bool connectCapture() { return node.connectCapture (setup.source, setup.sourceIsSink); }
    juce::String startedText() const;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    gate::GateProcessor& processor;
    PipeWireConnection& connection;
    GraphDirectory& directory;
    LiveReport& report;
    const Setup setup;

    ProcessingBridge bridge;
    GateNode node;
    std::unique_ptr<LiveWindow> window;
    std::unique_ptr<RoomLearning> learning;
    const std::atomic<bool>* interrupted = nullptr;
    // The capture's format as PipeWire last set it, for the message thread to prepare.
    double formatRate = 0.0;
    int formatChannels = 0;
    bool started = false, sourceLost = false, stopping = false, learned = false;
    std::atomic<bool> latencyDue { false };
    int exitCode = exitOk;
    juce::String fedBy; // the node feeding the capture when last seen
    int looksUnfed = 0;
    juce::String notice; // for the window's footer
    bool noticeDue = false;
    std::unique_ptr<LoopTimer> watcher;
};
} // namespace pallix
