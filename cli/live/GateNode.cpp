/*
 * Builds two PipeWire streams in one node group: a capture stream and an Audio/Source stream that
 * runs only when triggered. The capture's real-time process callback dequeues a buffer from each
 * stream and runs the bridge from the capture's planes into the source's planes. It then queues
 * both buffers back and triggers the source. Parameter callbacks report the capture's format to
 * the listener and carry latency across the node, adding the stored lookahead each way. The
 * constructor only creates the streams; connectCapture and connectSource link them.
 */
#include "cli/live/GateNode.h"

#include "cli/live/BufferPlanes.h"

#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>

#include <unistd.h>

namespace pallix
{
namespace
{
constexpr int maxChannels = BufferPlanes::maxChannels;

// Planar float, the graph's own rate (none is asked for), mono or front left and right.
const spa_pod* audioFormat (spa_pod_builder& builder, int channels)
{
    spa_audio_info_raw info {};
    info.format = SPA_AUDIO_FORMAT_F32P;
    info.channels = (uint32_t) channels;
    // The constructor has already clamped channels to 1 or 2, so these two branches cover every
    // value.
    if (channels == 1)
        info.position[0] = SPA_AUDIO_CHANNEL_MONO;
    else
    {
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
    }
    return spa_format_audio_raw_build (&builder, SPA_PARAM_EnumFormat, &info);
}
} // namespace

// The group name carries the process id, so the streams of two processes never share a group.
GateNode::GateNode (PipeWireConnection& c, ProcessingBridge& b, Listener& l, int numChannels)
    : connection (c),
      bridge (b),
      listener (l),
      channels (juce::jlimit (1, maxChannels, numChannels)),
      group (juce::String (nodeName) + "-" + juce::String ((int) getpid()))
{
    captureEvents.version = PW_VERSION_STREAM_EVENTS;
    // Only the capture has a process callback. The source gets none and is run by the trigger at
    // the end of onProcess.
    captureEvents.process = onProcess;
    captureEvents.param_changed = onCaptureParam;
    capture = makeStream ("Pallix Gate Mic input",
                          pw_properties_new (PW_KEY_MEDIA_CLASS, "Stream/Input/Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                                             PW_KEY_NODE_NAME, (juce::String (nodeName) + ".input").toRawUTF8(),
                                             PW_KEY_NODE_DESCRIPTION, "Pallix Gate Mic input", nullptr),
                          captureHook, captureEvents);

    sourceEvents.version = PW_VERSION_STREAM_EVENTS;
    sourceEvents.param_changed = onSourceParam;
    source = makeStream (description,
                         pw_properties_new (PW_KEY_MEDIA_CLASS, "Audio/Source", PW_KEY_NODE_NAME, nodeName,
                                            PW_KEY_NODE_DESCRIPTION, description, PW_KEY_DEVICE_ICON_NAME,
                                            "audio-input-microphone", nullptr),
                         sourceHook, sourceEvents);
}

GateNode::~GateNode()
{
    // A stream is null here when pw_stream_new failed in makeStream.
    for (auto* stream : { capture, source })
        if (stream != nullptr)
            pw_stream_destroy (stream);
}

pw_stream* GateNode::makeStream (const char* name, pw_properties* props, spa_hook& hook, const pw_stream_events& events)
{
    pw_properties_set (props, PW_KEY_MEDIA_TYPE, "Audio");
    // One group: one driver runs both. One link group: the session manager never links our
    // capture to our own source.
    pw_properties_set (props, PW_KEY_NODE_GROUP, group.toRawUTF8());
    pw_properties_set (props, PW_KEY_NODE_LINK_GROUP, group.toRawUTF8());
    auto* stream = pw_stream_new (connection.getCore(), name, props);
    if (stream != nullptr)
        pw_stream_add_listener (stream, &hook, &events, this);
    return stream;
}

bool GateNode::connect (pw_stream* stream, spa_direction direction, pw_stream_flags flags)
{
    uint8_t buffer[1024];
    spa_pod_builder builder {};
    spa_pod_builder_init (&builder, buffer, sizeof (buffer));
    const spa_pod* params[] = { audioFormat (builder, channels) };
    // RT_PROCESS runs onProcess on the data thread. MAP_BUFFERS maps plane memory so its data
    // pointers can be used. AUTOCONNECT lets the session manager do the linking.
    const auto allFlags = (pw_stream_flags) (PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS
                                             | PW_STREAM_FLAG_RT_PROCESS | flags);
    return stream != nullptr && pw_stream_connect (stream, direction, PW_ID_ANY, allFlags, params, 1) == 0;
}

bool GateNode::connectCapture (const juce::String& target, bool targetIsSink)
{
    const spa_dict_item items[] = { SPA_DICT_ITEM_INIT (PW_KEY_TARGET_OBJECT, target.toRawUTF8()),
                                    SPA_DICT_ITEM_INIT (PW_KEY_STREAM_CAPTURE_SINK, targetIsSink ? "true" : "false") };
    const spa_dict props = SPA_DICT_INIT (items, 2);
    // With an empty target no properties are set, so the session manager chooses what the capture
    // links to.
    if (target.isNotEmpty())
        pw_stream_update_properties (capture, &props);
    return connect (capture, SPA_DIRECTION_INPUT, PW_STREAM_FLAG_NONE);
}

void GateNode::disconnectCapture()
{
    if (capture != nullptr)
        pw_stream_disconnect (capture);
}

// With TRIGGER the source does not start a cycle on its own; onProcess starts it once the source's
// buffer is filled.
bool GateNode::connectSource() { return connect (source, SPA_DIRECTION_OUTPUT, PW_STREAM_FLAG_TRIGGER); }

bool GateNode::setProcessingLatency (int samples)
{
    // The value is stored first, so later latency reports from either side get the new lookahead
    // even if publishing fails now.
    processingLatency = samples;
    // Both sides are published before the results are combined, so the capture is still updated
    // when the source fails. The result is true only if both succeed.
    const auto published = publishLatency (source, upstream);
    return publishLatency (capture, downstream) && published;
}

uint32_t GateNode::captureNodeId() const { return pw_stream_get_node_id (capture); }
uint32_t GateNode::sourceNodeId() const { return pw_stream_get_node_id (source); }

bool GateNode::isCapturing() const { return pw_stream_get_state (capture, nullptr) == PW_STREAM_STATE_STREAMING; }

bool GateNode::publishLatency (pw_stream* stream, spa_latency_info latency)
{
    // Before PAUSED the stream is not set up to take params; false tells the caller to try again.
    if (stream == nullptr || pw_stream_get_state (stream, nullptr) < PW_STREAM_STATE_PAUSED)
        return false;
    // The lookahead is added in samples to the rate-based bounds. For example, an upstream
    // min_rate of 256 with a 480-sample lookahead is published as 736. The latency arrives by
    // value, so the stored upstream and downstream copies stay without it.
    latency.min_rate += (uint32_t) processingLatency;
    latency.max_rate += (uint32_t) processingLatency;
    uint8_t buffer[1024];
    spa_pod_builder builder {};
    spa_pod_builder_init (&builder, buffer, sizeof (buffer));
    const spa_pod* params[] = { spa_latency_build (&builder, SPA_PARAM_Latency, &latency) };
    return pw_stream_update_params (stream, params, 1) >= 0;
}

void GateNode::onProcess (void* data)
{
    auto& self = *static_cast<GateNode*> (data);
    auto* in = pw_stream_dequeue_buffer (self.capture);
    auto* out = pw_stream_dequeue_buffer (self.source);

    // Without an input buffer, frames is 0 and the bridge is skipped. Without an output buffer it
    // still runs, with no output planes.
    const auto planes = BufferPlanes::of (in != nullptr ? in->buffer : nullptr, out != nullptr ? out->buffer : nullptr);
    if (planes.frames > 0)
        self.bridge.process (planes.inputChannels > 0 ? planes.input : nullptr, planes.inputChannels, planes.output,
                             planes.outputChannels, planes.frames, planes.inputFrames);

    if (out != nullptr)
    {
        // Every output plane gets its chunk rewritten. Planes past outputChannels get size 0, so
        // nothing is read from them.
        for (uint32_t c = 0; c < out->buffer->n_datas; ++c)
            if (auto* chunk = out->buffer->datas[c].chunk)
            {
                chunk->offset = 0;
                chunk->stride = sizeof (float);
                chunk->size = c < (uint32_t) planes.outputChannels ? (uint32_t) planes.frames * (uint32_t) sizeof (float) : 0;
            }
        pw_stream_queue_buffer (self.source, out);
    }
    if (in != nullptr)
        pw_stream_queue_buffer (self.capture, in);
    // The source is triggered on every cycle, whether or not buffers were dequeued.
    pw_stream_trigger_process (self.source);
    // Relaxed ordering is enough here, because cycles() only reads the count as a progress figure.
    self.cycleCount.fetch_add (1, std::memory_order_relaxed);
}

void GateNode::onCaptureParam (void* data, uint32_t id, const spa_pod* param)
{
    auto& self = *static_cast<GateNode*> (data);
    if (param == nullptr)
        return;
    if (id == SPA_PARAM_Format)
    {
        spa_audio_info_raw info {};
        // A rate of 0 means no format is fixed yet, so the listener only hears about a known rate.
        if (spa_format_audio_raw_parse (param, &info) >= 0 && info.rate > 0)
            self.listener.formatChanged ((double) info.rate, (int) info.channels);
    }
    else if (id == SPA_PARAM_Latency)
    {
        spa_latency_info latency {};
        // Only the output-direction latency is taken, which describes the path from upstream. It
        // is stored, then republished on the source with the lookahead added.
        if (spa_latency_parse (param, &latency) >= 0 && latency.direction == SPA_DIRECTION_OUTPUT)
        {
            self.upstream = latency;
            self.publishLatency (self.source, latency);
        }
    }
}

void GateNode::onSourceParam (void* data, uint32_t id, const spa_pod* param)
{
    auto& self = *static_cast<GateNode*> (data);
    spa_latency_info latency {};
    // This mirrors onCaptureParam: the input-direction latency seen at the source comes from
    // downstream and is republished on the capture.
    if (param != nullptr && id == SPA_PARAM_Latency && spa_latency_parse (param, &latency) >= 0
        && latency.direction == SPA_DIRECTION_INPUT)
    {
        self.downstream = latency;
        self.publishLatency (self.capture, latency);
    }
}
} // namespace pallix
