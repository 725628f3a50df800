#include "live/LiveAudio.h"
#include "live/PipeWireRig.h"
#include "live/StallWatch.h"
#include "live/TestStream.h"

#include <gtest/gtest.h>

// `pallix live` against a real PipeWire: the rig's null sink "test-mic" stands in for the
// microphone, the test's own player plays into it and its recorder records "Pallix Gate Mic".
namespace
{
const std::vector<std::string> settings { "--preset", "Init", "--set", "threshold=-40" };

std::vector<std::string> liveCommand (std::vector<std::string> extra)
{
    std::vector<std::string> command { PALLIX_CLI, "live", "--source", "test-mic" };
    command.insert (command.end(), extra.begin(), extra.end());
    return command;
}

class LivePipeWire : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (rig.start()) << "PipeWire or WirePlumber did not start";
        ASSERT_TRUE (rig.createMicrophone ("test-mic"));
    }

    std::unique_ptr<Program> startLive (const std::vector<std::string>& options, const juce::String& log = "live.txt")
    {
        auto live = std::make_unique<Program> (liveCommand (options), rig.file (log));
        EXPECT_TRUE (live->waitForText ("started", 15.0)) << live->text();
        return live;
    }

    // The microphone (what our node is given) and "Pallix Gate Mic" (what it sends), side by side.
    struct Recording
    {
        juce::AudioBuffer<float> microphone, gated;
    };

    // Records both until stopRecording(); returns once audio arrives.
    void startRecording()
    {
        microphoneRecorder = TestStream::record ("test-mic", true, 2, 60.0);
        gatedRecorder = TestStream::record ("pallix-gate-mic", false, 2, 60.0);
        EXPECT_TRUE (Program::waitUntil (10.0, [&] {
            return microphoneRecorder->frames() > 12000 && gatedRecorder->frames() > 12000;
        })) << "nothing to record";
    }

    Recording stopRecording()
    {
        juce::Thread::sleep (300); // the lookahead's tail and a few quanta
        return { microphoneRecorder->stop(), gatedRecorder->stop() };
    }

    juce::File writeInput (const juce::String& name, const juce::AudioBuffer<float>& audio)
    {
        const auto file = rig.file (name);
        EXPECT_TRUE (live::writeWav (file, audio));
        return file;
    }

    // Plays into the microphone to the end.
    void play (const juce::AudioBuffer<float>& audio) { finishPlaying (*TestStream::play ("test-mic", audio)); }

    void finishPlaying (const TestStream& player)
    {
        EXPECT_TRUE (Program::waitUntil (30.0, [&] { return player.finished(); })) << "played " << player.frames();
    }

    juce::AudioBuffer<float> render (const juce::File& input, const std::vector<std::string>& options)
    {
        const auto output = rig.file ("rendered-" + input.getFileName());
        std::vector<std::string> command { PALLIX_CLI, "render", input.getFullPathName().toStdString(), "-o",
                                           output.getFullPathName().toStdString(), "--overwrite" };
        command.insert (command.end(), options.begin(), options.end());
        rig.run (command);
        return live::readWav (output);
    }


    // What was played, from a tenth of a second of the silence before it to one after it; and
    // where in that the played audio begins, in seconds.
    static std::pair<juce::AudioBuffer<float>, double> playedPart (const juce::AudioBuffer<float>& recorded)
    {
        auto first = recorded.getNumSamples(), last = 0;
        for (int c = 0; c < recorded.getNumChannels(); ++c)
            for (int i = 0; i < recorded.getNumSamples(); ++i)
                if (recorded.getSample (c, i) != 0.0f)
                {
                    first = juce::jmin (first, i);
                    last = juce::jmax (last, i);
                }
        const auto margin = (int) (0.1 * live::rate);
        const auto start = juce::jmax (0, first - margin), end = juce::jmin (recorded.getNumSamples(), last + margin);
        juce::AudioBuffer<float> part (recorded.getNumChannels(), juce::jmax (0, end - start));
        for (int c = 0; c < recorded.getNumChannels(); ++c)
            part.copyFrom (c, 0, recorded, c, start, part.getNumSamples());
        return { part, (first - start) / live::rate };
    }

    // Our node sends the render of what it is given. It is judged against the render of the
    // microphone as recorded beside it: audio the player or the graph lost on the way to the
    // microphone is missing from both. A half second of the gated recording may still differ, or
    // the stream shift, where the machine stalled the real-time threads while the graph carried
    // it, and (`quantumChange`, seconds into what was played) where the quantum changed: PipeWire's
    // own streams shift the audio there, with or without our node (pw-loopback in its place does
    // the same). Anywhere else, a difference is our node's.
    void expectGatedAsRendered (const juce::AudioBuffer<float>& played, const Recording& recording,
                                const std::vector<std::string>& options, juce::Range<double> quantumChange = {})
    {
        // The machine's part, reported only: how the microphone holds what was played.
        live::match ("microphone vs played", played, played, recording.microphone);

        const auto [microphone, leadIn] = playedPart (recording.microphone);
        const auto rendered = render (writeInput ("microphone.wav", microphone), options);
        ASSERT_GT (rendered.getNumSamples(), 0);
        const auto gated = live::match ("live vs render", microphone, rendered, recording.gated);

        // Around the change, give or take the few quanta between handing audio to the graph and its playing.
        const auto changing = quantumChange.isEmpty() ? juce::Range<double>() : (quantumChange + leadIn).expanded (0.1);
        // From the cycle before the piece's first frame reached the recorder to the one after its last.
        const auto machineStalled = [&] (juce::Range<int> frames) {
            const auto from = gatedRecorder->timeOf (frames.getStart()), to = gatedRecorder->timeOf (frames.getEnd() - 1);
            return to > 0.0 && stalls.stalledDuring ({ from - 0.1, to + 0.1 });
        };
        auto shiftsAtTheChange = 0;
        for (const auto& piece : gated.differing)
        {
            const auto excused = changing.intersects ({ piece.at, piece.at + 0.5 }) || machineStalled (piece.recorded);
            std::printf ("  the half second at %.1f s differs %s\n", piece.at,
                         changing.intersects ({ piece.at, piece.at + 0.5 }) ? "where the quantum changed"
                         : excused ? "while the machine stalled" : "for no reason but our node");
            EXPECT_TRUE (excused) << "live and render differ at " << piece.at << " s";
        }
        for (const auto& piece : gated.shifts)
            if (! changing.intersects ({ piece.at - 0.5, piece.at + 0.5 }) && ! machineStalled (piece.recorded))
                ADD_FAILURE() << "the live stream shifts at " << piece.at << " s";
            else if (! machineStalled (piece.recorded))
                ++shiftsAtTheChange;
        EXPECT_LE (shiftsAtTheChange, 1);
        std::printf ("the machine stalled real-time threads %d times in this test\n", stalls.stallCount());
    }

    PipeWireRig rig;
    StallWatch stalls;
    std::unique_ptr<TestStream> microphoneRecorder, gatedRecorder;
};

TEST_F (LivePipeWire, CarriesTheSameAudioAsTheRenderer)
{
    const auto input = live::speechOverRoomTone (4.0, 0.5, 3.5);
    auto live = startLive (settings);
    startRecording();
    play (input);
    expectGatedAsRendered (input, stopRecording(), settings);

    // The lookahead is reported as the source's latency.
    const auto lookahead = live->text().fromFirstOccurrenceOf ("lookahead ", false, false).getIntValue();
    EXPECT_GT (lookahead, 0);
    const auto graph = rig.dump();
    const auto source = rig.nodeId ("pallix-gate-mic");
    ASSERT_TRUE (source.has_value());
    auto reported = -1;
    for (int i = 0; i < graph.size(); ++i)
        if (graph[i]["type"].toString() == "PipeWire:Interface:Port" && (int) graph[i]["info"]["props"]["node.id"] == *source
            && graph[i]["info"]["direction"].toString() == "output")
        {
            const auto latencies = graph[i]["info"]["params"]["Latency"];
            for (int l = 0; l < latencies.size(); ++l)
                if (latencies[l]["direction"].toString() == "Output")
                    reported = (int) latencies[l]["minRate"];
        }
    EXPECT_EQ (reported, lookahead) << juce::JSON::toString (graph);

    live->signal (SIGINT);
    EXPECT_EQ (live->waitForExit (10.0), 0);
}

TEST_F (LivePipeWire, FollowsAQuantumChangeWithoutAGlitch)
{
    rig.run ({ "pw-metadata", "-n", "settings", "0", "clock.force-quantum", "256" });
    const auto input = live::speechOverRoomTone (4.0, 0.5, 3.5);
    auto live = startLive (settings);
    startRecording();

    const auto player = TestStream::play ("test-mic", input);
    juce::Thread::sleep (1800);
    // The change lands between what the player had handed to the graph before and after it.
    const auto handedBefore = player->frames();
    rig.run ({ "pw-metadata", "-n", "settings", "0", "clock.force-quantum", "1024" });
    const juce::Range<double> change (handedBefore / live::rate, player->frames() / live::rate);
    finishPlaying (*player);
    expectGatedAsRendered (input, stopRecording(), settings, change);
    live->signal (SIGINT);
    EXPECT_EQ (live->waitForExit (10.0), 0);
}

TEST_F (LivePipeWire, WaitsForALostSourceAndCarriesOnWhenItReturns)
{
    const auto input = live::speechOverRoomTone (3.0, 0.3, 2.7);
    auto live = startLive (settings);

    ASSERT_TRUE (rig.removeNode ("test-mic"));
    ASSERT_TRUE (live->waitForText ("source lost", 10.0)) << live->text();
    ASSERT_TRUE (rig.createMicrophone ("test-mic"));
    ASSERT_TRUE (live->waitForText ("source back", 10.0)) << live->text();
    startRecording();
    play (input);
    expectGatedAsRendered (input, stopRecording(), settings);

    live->signal (SIGINT);
    EXPECT_EQ (live->waitForExit (10.0), 0);
    // Through a pipe, events only: every line is one.
    juce::StringArray lines;
    lines.addLines (live->text().trim());
    for (const auto& line : lines)
        EXPECT_TRUE (line.startsWith ("started") || line.startsWith ("source lost") || line.startsWith ("source back")
                     || line == "stopped")
            << line;
}

TEST_F (LivePipeWire, LeavesNoNodeBehindWhenStopped)
{
    for (const auto signal : { SIGINT, SIGTERM })
    {
        auto live = startLive (settings, "live-" + juce::String (signal) + ".txt");
        ASSERT_TRUE (rig.nodeId ("pallix-gate-mic").has_value());
        live->signal (signal);
        EXPECT_EQ (live->waitForExit (10.0), 0) << live->text();
        EXPECT_TRUE (live->text().trim().endsWith ("stopped")) << live->text();
        const auto nodes = rig.run ({ "pw-cli", "ls", "Node" });
        EXPECT_FALSE (nodes.contains ("pallix")) << nodes;
    }
}

TEST_F (LivePipeWire, RefusesASourceThatDoesNotExist)
{
    Program live ({ PALLIX_CLI, "live", "--source", "no-such-mic" }, rig.file ("live.txt"));
    EXPECT_EQ (live.waitForExit (15.0), 5);
    EXPECT_TRUE (live.text().contains ("no source named \"no-such-mic\"")) << live.text();
    EXPECT_TRUE (live.text().contains ("test-mic")) << live.text();
}

TEST_F (LivePipeWire, LearnsAThresholdThatGatesTheRoom)
{
    // The room alone first, then speech over it, as the prompts ask.
    const auto material = live::speechOverRoomTone (5.5, 2.5, 5.5, -50.0f, 7);
    auto live = startLive ({ "--learn", "2", "--preset", "Init" });
    ASSERT_TRUE (live->waitForText ("learn: quiet", 5.0)) << live->text();
    play (material);
    ASSERT_TRUE (live->waitForText ("learn: threshold", 10.0)) << live->text();

    const auto line = live->text().fromFirstOccurrenceOf ("learn: threshold ", false, false);
    const auto threshold = line.getFloatValue();
    const auto hysteresis = line.fromFirstOccurrenceOf ("hysteresis ", false, false).getFloatValue();
    const auto range = line.fromFirstOccurrenceOf ("range ", false, false).getFloatValue();
    // The gate closes above the room's peaks (white noise peaking at -50 dBFS) and opens well
    // under the speech.
    EXPECT_GT (threshold - hysteresis, -49.5f) << line;
    EXPECT_LT (threshold, -28.0f) << line;

    // The settings it chose gate the room and pass the speech, as a render with them does.
    const auto input = live::speechOverRoomTone (4.0, 0.5, 3.5, -50.0f, 8);
    startRecording();
    play (input);
    expectGatedAsRendered (input, stopRecording(),
                           { "--preset", "Init", "--set", "threshold=" + juce::String (threshold, 1).toStdString(), "--set",
                             "hysteresis=" + juce::String (hysteresis, 1).toStdString(), "--set",
                             "range=" + juce::String (range, 1).toStdString() });
    live->signal (SIGINT);
    EXPECT_EQ (live->waitForExit (10.0), 0);
}

TEST (LiveWithoutPipeWire, SaysSoWithItsOwnExitCode)
{
    PipeWireRig rig; // its runtime folder, with no daemon in it
    Program live ({ PALLIX_CLI, "live" }, rig.file ("live.txt"));
    EXPECT_EQ (live.waitForExit (15.0), 4);
    EXPECT_TRUE (live.text().contains ("PipeWire is not running")) << live.text();
}
} // namespace
