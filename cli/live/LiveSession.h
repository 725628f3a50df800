#pragma once

#include "gate/analysis/SettingsSuggestion.h"
#include "cli/live/GateNode.h"
#include "cli/live/GraphDirectory.h"
#include "cli/live/LiveReport.h"
#include "cli/live/RoomLearning.h"

#include <memory>

namespace pallix
{
// One run of `pallix live` once the daemon answers and the source is known: the node, its
// processing, the source's comings and goings, learning, the status line and the stop.
class LiveSession : private GateNode::Listener
{
public:
    struct Setup
    {
        juce::String source;      // the node name to capture; empty: the default source
        juce::String sourceLabel; // how events name it
        bool sourceIsSink = false; // captured through its monitor
        int channels = 2;
        int learnSeconds = 0;
        GateChoice choice;
    };

    LiveSession (gate::GateProcessor& processor, PipeWireConnection& connection, GraphDirectory& directory,
                 LiveReport& report, Setup setup);
    ~LiveSession() override;

    // Runs until a stop signal or the daemon's end; returns the exit code.
    int run();

private:
    void formatChanged (double sampleRate, int numChannels) override;
    bool connectCapture() { return node.connectCapture (setup.source, setup.sourceIsSink); }
    void tick();
    void followNamedSource();
    void followDefaultSource();
    juce::String startedText() const;

    gate::GateProcessor& processor;
    PipeWireConnection& connection;
    GraphDirectory& directory;
    LiveReport& report;
    const Setup setup;

    ProcessingBridge bridge;
    GateNode node;
    std::unique_ptr<RoomLearning> learning;
    bool started = false, sourceLost = false, failed = false, latencyDue = false;
    juce::String fedBy; // the node feeding the capture when last seen
    int ticksUnfed = 0;
};
} // namespace pallix
