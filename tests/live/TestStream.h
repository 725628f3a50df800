#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <atomic>
#include <memory>
#include <time.h>
#include <vector>

// The test's own player and recorders, in this process. They hold the audio in memory, run their
// cycle on PipeWire's real-time data thread as `pallix live` does, and a recorder notes when each
// cycle reached it, so that a difference in what it took can be set beside what the machine did
// at that moment.
class TestStream
{
public:
    // Plays `audio` (one or two channels at 48 kHz) into the node named `target`, then silence.
    static std::unique_ptr<TestStream> play (const juce::String& target, const juce::AudioBuffer<float>& audio)
    {
        std::unique_ptr<TestStream> stream (new TestStream (audio.getNumChannels(), audio.getNumSamples()));
        stream->audio.makeCopyOf (audio);
        stream->connect (target, SPA_DIRECTION_OUTPUT, false);
        return stream;
    }

    // Records the node named `target` (a sink through its monitor) into memory, up to `seconds`.
    static std::unique_ptr<TestStream> record (const juce::String& target, bool targetIsSink, int channels, double seconds)
    {
        std::unique_ptr<TestStream> stream (new TestStream (channels, (int) (seconds * rate)));
        stream->audio.clear();
        stream->connect (target, SPA_DIRECTION_INPUT, targetIsSink);
        return stream;
    }

    ~TestStream()
    {
        stop();
        if (context != nullptr)
            pw_context_destroy (context);
        pw_thread_loop_destroy (loop);
    }

    // Frames played or recorded so far.
    int frames() const noexcept { return position.load(); }

    // A player: every frame handed to the graph, and the graph back for more after the last.
    bool finished() const noexcept { return position.load() >= audio.getNumSamples() && cyclesAfterEnd.load() >= 2; }

    // When a recorder took frame `frame`, in seconds of CLOCK_MONOTONIC; 0 before it has.
    double timeOf (int frame) const
    {
        for (int i = 0; i < cycles.load(); ++i)
            if (timeline[(size_t) i].frames > frame)
                return timeline[(size_t) i].seconds;
        return 0.0;
    }

    // Disconnects; a recorder's audio is then what it took, from its first cycle on.
    juce::AudioBuffer<float> stop()
    {
        if (stream != nullptr)
        {
            pw_thread_loop_lock (loop);
            pw_stream_destroy (stream);
            stream = nullptr;
            if (core != nullptr)
                pw_core_disconnect (core);
            core = nullptr;
            pw_thread_loop_unlock (loop);
            pw_thread_loop_stop (loop);
        }
        return juce::AudioBuffer<float> (audio.getArrayOfWritePointers(), audio.getNumChannels(),
                                         juce::jmin (position.load(), audio.getNumSamples()));
    }

private:
    static constexpr double rate = 48000.0;

    TestStream (int channels, int capacity)
        : audio (juce::jlimit (1, 2, channels), juce::jmax (1, capacity)), timeline ((size_t) capacity / 64 + 1)
    {
        pw_init (nullptr, nullptr);
        loop = pw_thread_loop_new ("test-stream", nullptr);
        context = pw_context_new (pw_thread_loop_get_loop (loop),
                                  pw_properties_new (PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
    }

    void connect (const juce::String& target, spa_direction direction, bool targetIsSink)
    {
        pw_thread_loop_start (loop);
        pw_thread_loop_lock (loop);
        core = pw_context_connect (context, nullptr, 0);
        const auto playing = direction == SPA_DIRECTION_OUTPUT;
        // As pw-cat asks: 100 ms, which lets the graph choose its largest quantum.
        auto* props = pw_properties_new (PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, playing ? "Playback" : "Capture",
                                         PW_KEY_MEDIA_ROLE, "Music", PW_KEY_NODE_LATENCY, "4800/48000",
                                         PW_KEY_TARGET_OBJECT, target.toRawUTF8(), PW_KEY_STREAM_CAPTURE_SINK,
                                         targetIsSink ? "true" : "false", nullptr);
        events.version = PW_VERSION_STREAM_EVENTS;
        events.process = playing ? onPlay : onRecord;
        if (core != nullptr)
            stream = pw_stream_new (core, playing ? "test player" : "test recorder", props);
        if (stream != nullptr)
        {
            pw_stream_add_listener (stream, &hook, &events, this);
            spa_audio_info_raw info {};
            info.format = SPA_AUDIO_FORMAT_F32P;
            info.rate = (uint32_t) rate;
            info.channels = (uint32_t) audio.getNumChannels();
            info.position[0] = info.channels == 1 ? SPA_AUDIO_CHANNEL_MONO : SPA_AUDIO_CHANNEL_FL;
            info.position[1] = SPA_AUDIO_CHANNEL_FR;
            uint8_t buffer[1024];
            auto builder = SPA_POD_BUILDER_INIT (buffer, sizeof (buffer));
            const spa_pod* params[] = { spa_format_audio_raw_build (&builder, SPA_PARAM_EnumFormat, &info) };
            pw_stream_connect (stream, direction, PW_ID_ANY,
                               (pw_stream_flags) (PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS
                                                  | PW_STREAM_FLAG_RT_PROCESS),
                               params, 1);
        }
        pw_thread_loop_unlock (loop);
    }

    static void onPlay (void* data)
    {
        auto& self = *static_cast<TestStream*> (data);
        auto* buffer = pw_stream_dequeue_buffer (self.stream);
        if (buffer == nullptr)
            return;
        auto frames = (int) (buffer->buffer->datas[0].maxsize / sizeof (float));
        if (buffer->requested > 0)
            frames = juce::jmin (frames, (int) buffer->requested);
        const auto start = self.position.load();
        const auto available = juce::jlimit (0, frames, self.audio.getNumSamples() - start);
        for (uint32_t c = 0; c < buffer->buffer->n_datas; ++c)
        {
            auto& plane = buffer->buffer->datas[c];
            if (plane.data == nullptr || plane.chunk == nullptr)
                continue;
            auto* out = static_cast<float*> (plane.data);
            const auto* in = self.audio.getReadPointer (juce::jmin ((int) c, self.audio.getNumChannels() - 1));
            std::copy (in + start, in + start + available, out);
            std::fill (out + available, out + frames, 0.0f);
            *plane.chunk = { 0, (uint32_t) frames * (uint32_t) sizeof (float), (int32_t) sizeof (float), 0 };
        }
        if (available < frames)
            ++self.cyclesAfterEnd;
        self.position.store (start + available);
        pw_stream_queue_buffer (self.stream, buffer);
    }

    static void onRecord (void* data)
    {
        auto& self = *static_cast<TestStream*> (data);
        auto* buffer = pw_stream_dequeue_buffer (self.stream);
        if (buffer == nullptr)
            return;
        const auto start = self.position.load();
        auto taken = 0;
        for (uint32_t c = 0; c < buffer->buffer->n_datas && c < (uint32_t) self.audio.getNumChannels(); ++c)
        {
            const auto& plane = buffer->buffer->datas[c];
            if (plane.data == nullptr || plane.chunk == nullptr)
                continue;
            const auto offset = juce::jmin (plane.chunk->offset, plane.maxsize);
            const auto frames = (int) (juce::jmin (plane.chunk->size, plane.maxsize - offset) / sizeof (float));
            const auto count = juce::jlimit (0, frames, self.audio.getNumSamples() - start);
            const auto* in = SPA_PTROFF (plane.data, offset, const float);
            std::copy (in, in + count, self.audio.getWritePointer ((int) c) + start);
            taken = juce::jmax (taken, count);
        }
        self.position.store (start + taken);
        if (self.cycles.load() < (int) self.timeline.size())
        {
            timespec now {};
            clock_gettime (CLOCK_MONOTONIC, &now);
            self.timeline[(size_t) self.cycles.load()] = { start + taken, (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec };
            self.cycles.fetch_add (1);
        }
        pw_stream_queue_buffer (self.stream, buffer);
    }

    juce::AudioBuffer<float> audio;
    // A recorder's frames so far at the end of each cycle, and when that was.
    struct Cycle
    {
        int frames = 0;
        double seconds = 0.0;
    };
    std::vector<Cycle> timeline;
    std::atomic<int> cycles { 0 };
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook hook {};
    pw_stream_events events {};
    std::atomic<int> position { 0 }, cyclesAfterEnd { 0 };
};
