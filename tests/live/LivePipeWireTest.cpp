/*
 * Runs the `live` command end to end on a private PipeWire session that PipeWireRig starts in
 * SetUp, launching the CLI as a Program whose output file is polled for event lines. Test audio
 * goes into the null sink, is recorded back, and GateMicCheck compares it with a render using the
 * same settings. The other cases cover the latency the source reports, a quantum change
 * mid-stream, a source that disappears and returns, cleanup after SIGINT or SIGTERM, the exit
 * codes for a missing source (5) and a missing daemon (4), and learned thresholds. Each test
 * signals its process and waits for it; the Program destructor kills any process still running.
 */
#include "live/GateMicCheck.h"

#include <gtest/gtest.h>

// `pallix live` against a real PipeWire: the rig's null sink "test-mic" stands in for the
// microphone, the test's own player plays into it and its recorder records "Pallix Gate Mic".
namespace
{
// The same list goes both to the live command and to expectGatedAsRendered, so the live gate and
// the reference render use identical parameters.
const std::vector<std::string> settings { "--preset", "Init", "--set", "threshold=-40" };

// Appends the extra options after the fixed source, so `settings` gives "live --source test-mic
// --preset Init --set threshold=-40".
std::vector<std::string> liveCommand (std::vector<std::string> extra)
{
    std::vector<std::string> command { PALLIX_CLI, "live", "--source", "test-mic" };
    command.insert (command.end(), extra.begin(), extra.end());
    return command;
}

class LivePipeWire : public ::testing::Test
{
protected:
    // An ASSERT that fails here stops the test before its body runs; the rig's destructor still
    // tears down whatever did start.
    void SetUp() override
    {
        ASSERT_TRUE (rig.start()) << "PipeWire or WirePlumber did not start";
        ASSERT_TRUE (rig.createMicrophone ("test-mic"));
    }

    // Uses EXPECT because this helper returns a value. A missing "started" line is recorded as a
    // failure, but the caller still gets the process. Each log file lives in the rig's temporary
    // folder.
    std::unique_ptr<Program> startLive (const std::vector<std::string>& options, const juce::String& log = "live.txt")
    {
        auto live = std::make_unique<Program> (liveCommand (options), rig.file (log));
        EXPECT_TRUE (live->waitForText ("started", 15.0)) << live->text();
        return live;
    }

    PipeWireRig rig;
    // Members are built in declaration order, so the rig exists before check takes a reference to
    // it.
    GateMicCheck check { rig };
};

TEST_F (LivePipeWire, CarriesTheSameAudioAsTheRenderer)
{
    const auto input = live::speechOverRoomTone (4.0, 0.5, 3.5);
    auto live = startLive (settings);
    check.startRecording();
    check.play (input);
    check.expectGatedAsRendered (input, check.stopRecording(), settings);

    // The lookahead is reported as the source's latency.
    const auto lookahead = live->text().fromFirstOccurrenceOf ("lookahead ", false, false).getIntValue();
    // getIntValue reads the leading digits after the first "lookahead " and gives 0 if the text is
    // missing, so this also catches a missing report.
    EXPECT_GT (lookahead, 0);
    const auto graph = rig.dump();
    const auto source = rig.nodeId ("pallix-gate-mic");
    ASSERT_TRUE (source.has_value());
    // Starting at -1 means that if no output port of the source is found, the value can never
    // equal a positive lookahead. When several Output latency entries match, the last one wins.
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

    // SIGINT is the graceful stop, and a clean shutdown must exit with 0.
    live->signal (SIGINT);
    EXPECT_EQ (live->waitForExit (10.0), 0);
}

TEST_F (LivePipeWire, FollowsAQuantumChangeWithoutAGlitch)
{
    // The quantum is forced to 256 before the live client starts, so the later switch to 1024 is a
    // real change while it runs.
    rig.run ({ "pw-metadata", "-n", "settings", "0", "clock.force-quantum", "256" });
    const auto input = live::speechOverRoomTone (4.0, 0.5, 3.5);
    auto live = startLive (settings);
    check.startRecording();

    const auto player = TestStream::play ("test-mic", input);
    // The sleep lets the player get well into the input before the quantum changes.
    juce::Thread::sleep (1800);
    // The change lands between what the player had handed to the graph before and after it.
    const auto handedBefore = player->frames();
    rig.run ({ "pw-metadata", "-n", "settings", "0", "clock.force-quantum", "1024" });
    // Frame counts divided by live::rate become seconds. This gives the span in which the change
    // can have landed, and that span is passed to the comparison.
    const juce::Range<double> change (handedBefore / live::rate, player->frames() / live::rate);
    check.finishPlaying (*player);
    check.expectGatedAsRendered (input, check.stopRecording(), settings, change);
    live->signal (SIGINT);
    EXPECT_EQ (live->waitForExit (10.0), 0);
}

TEST_F (LivePipeWire, WaitsForALostSourceAndCarriesOnWhenItReturns)
{
    const auto input = live::speechOverRoomTone (3.0, 0.3, 2.7);
    auto live = startLive (settings);

    // The sink is destroyed while live runs, then a node with the same name is created again.
    // Recording starts only after "source back", so the comparison covers audio after
    // reconnection.
    ASSERT_TRUE (rig.removeNode ("test-mic"));
    ASSERT_TRUE (live->waitForText ("source lost", 10.0)) << live->text();
    ASSERT_TRUE (rig.createMicrophone ("test-mic"));
    ASSERT_TRUE (live->waitForText ("source back", 10.0)) << live->text();
    check.startRecording();
    check.play (input);
    check.expectGatedAsRendered (input, check.stopRecording(), settings);

    live->signal (SIGINT);
    EXPECT_EQ (live->waitForExit (10.0), 0);
    // Through a pipe, events only: every line is one.
    juce::StringArray lines;
    // The output goes to a file rather than a terminal. Trimming drops the final newline so that
    // no empty line is checked.
    lines.addLines (live->text().trim());
    for (const auto& line : lines)
        EXPECT_TRUE (line.startsWith ("started") || line.startsWith ("source lost") || line.startsWith ("source back")
                     || line == "stopped")
            << line;
}

TEST_F (LivePipeWire, LeavesNoNodeBehindWhenStopped)
{
    // Each signal gets its own log file, because Program truncates its output file when it opens
    // it.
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
    // Constructed directly rather than through startLive, because this process is expected to exit
    // without ever printing "started". Its message must also name the source that does exist.
    Program live ({ PALLIX_CLI, "live", "--source", "no-such-mic" }, rig.file ("live.txt"));
    EXPECT_EQ (live.waitForExit (15.0), 5);
    EXPECT_TRUE (live.text().contains ("no source named \"no-such-mic\"")) << live.text();
    EXPECT_TRUE (live.text().contains ("test-mic")) << live.text();
}

TEST_F (LivePipeWire, LearnsAThresholdThatGatesTheRoom)
{
    // The room alone first, then speech over it, as the prompts ask.
    const auto material = live::speechOverRoomTone (5.5, 2.5, 5.5, -50.0f, 7);
    // Waits for "learn: quiet" before playing, so the quiet part of the material falls into the
    // quiet phase.
    auto live = startLive ({ "--learn", "2", "--preset", "Init" });
    ASSERT_TRUE (live->waitForText ("learn: quiet", 5.0)) << live->text();
    check.play (material);
    ASSERT_TRUE (live->waitForText ("learn: threshold", 10.0)) << live->text();

    const auto line = live->text().fromFirstOccurrenceOf ("learn: threshold ", false, false);
    // Each value is read from the text after its own key on the learn line. If a key is missing,
    // getFloatValue gives 0.
    const auto threshold = line.getFloatValue();
    const auto hysteresis = line.fromFirstOccurrenceOf ("hysteresis ", false, false).getFloatValue();
    const auto range = line.fromFirstOccurrenceOf ("range ", false, false).getFloatValue();
    // The gate closes above the room's peaks (white noise peaking at -50 dBFS) and opens well
    // under the speech.
    EXPECT_GT (threshold - hysteresis, -49.5f) << line;
    EXPECT_LT (threshold, -28.0f) << line;

    // The settings it chose gate the room and pass the speech, as a render with them does.
    const auto input = live::speechOverRoomTone (4.0, 0.5, 3.5, -50.0f, 8);
    check.startRecording();
    check.play (input);
    // Formats each learned value to one decimal for the render's --set options.
    check.expectGatedAsRendered (input, check.stopRecording(),
                           { "--preset", "Init", "--set", "threshold=" + juce::String (threshold, 1).toStdString(), "--set",
                             "hysteresis=" + juce::String (hysteresis, 1).toStdString(), "--set",
                             "range=" + juce::String (range, 1).toStdString() });
    live->signal (SIGINT);
    EXPECT_EQ (live->waitForExit (10.0), 0);
}

TEST (LiveWithoutPipeWire, SaysSoWithItsOwnExitCode)
{
    // rig.start is never called, so the runtime folder has no pipewire-0 socket for the CLI to
    // find.
    PipeWireRig rig; // its runtime folder, with no daemon in it
    Program live ({ PALLIX_CLI, "live" }, rig.file ("live.txt"));
    EXPECT_EQ (live.waitForExit (15.0), 4);
    EXPECT_TRUE (live.text().contains ("PipeWire is not running")) << live.text();
}
} // namespace
