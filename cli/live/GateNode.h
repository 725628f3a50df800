#pragma once

#include "cli/live/PipeWireConnection.h"
#include "cli/live/ProcessingBridge.h"

#include <pipewire/stream.h>
#include <spa/param/latency-utils.h>

#include <atomic>

namespace pallix
{
// "Pallix Gate Mic": a capture stream from the chosen source and, beside it, an Audio/Source
// node that apps list as a microphone. Both sit in one node group, so one driver runs them;
// the capture's cycle processes the audio straight into the source's buffer and then triggers
// the source, which adds no latency beyond the gate's lookahead. That lookahead is added to the
// latency each side reports to the other, so the graph accounts for it. Audio is planar float.
class GateNode
{
public:
    static constexpr const char* nodeName = "pallix-gate-mic";
    static constexpr const char* description = "Pallix Gate Mic";

    // Called on the main loop when the capture's format (rate or channels) is known or changes.
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void formatChanged (double sampleRate, int numChannels) = 0;
    };

    GateNode (PipeWireConnection& connection, ProcessingBridge& bridge, Listener& listener, int numChannels);
    ~GateNode();

    // Connects the source side; an empty target lets the session manager pick the default
    // source. A sink as the target is captured through its monitor.
    bool connectCapture (const juce::String& target, bool targetIsSink);
    void disconnectCapture();
    bool connectSource();

    // Main loop: the latency to add to what each side reports (the lookahead), in samples.
    // False while a stream is not yet set up to take it: call again later.
    bool setProcessingLatency (int samples);

    uint32_t captureNodeId() const;
    uint32_t sourceNodeId() const;
    // The capture is running: linked and streaming.
    bool isCapturing() const;
    juce::int64 cycles() const noexcept { return cycleCount.load (std::memory_order_relaxed); }

private:
    static void onProcess (void* data);
    static void onCaptureParam (void* data, uint32_t id, const spa_pod* param);
    static void onSourceParam (void* data, uint32_t id, const spa_pod* param);
    bool publishLatency (pw_stream* stream, spa_latency_info latency);
    pw_stream* makeStream (const char* name, pw_properties* props, spa_hook& hook, const pw_stream_events& events);
    bool connect (pw_stream* stream, spa_direction direction, pw_stream_flags flags);

    PipeWireConnection& connection;
    ProcessingBridge& bridge;
    Listener& listener;
    const int channels;
    const juce::String group;

    pw_stream* capture = nullptr;
    pw_stream* source = nullptr;
    spa_hook captureHook {}, sourceHook {};
    pw_stream_events captureEvents {}, sourceEvents {};

    // What the graph reports on each side before our lookahead is added.
    spa_latency_info upstream = SPA_LATENCY_INFO (SPA_DIRECTION_OUTPUT);
    spa_latency_info downstream = SPA_LATENCY_INFO (SPA_DIRECTION_INPUT);
    int processingLatency = 0;
    std::atomic<juce::int64> cycleCount { 0 };
};
} // namespace pallix
