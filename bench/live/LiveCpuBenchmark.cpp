// The CPU one `pallix live` node costs at quantum 256, 48 kHz, stereo, on a private PipeWire
// session: speech over room tone plays into a null sink, live gates it, pw-record takes the Gate
// Mic. pw-loopback, the same two-stream path without a gate, runs beside it at the same time, as
// the floor any PipeWire client of this shape pays: both are measured over the same stretch, so
// whatever else the machine runs weighs on both alike. The CPU time of each process (every
// thread, from the scheduler's nanosecond counters) is read over the stretch, in several rounds,
// with live headless and with its window open.
#include "live/LiveAudio.h"
#include "live/PipeWireRig.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace
{
constexpr double measuredSeconds = 10.0;
constexpr int rounds = 3;

// Seconds the process has run on a CPU, all its threads together.
double cpuSeconds (pid_t pid)
{
    double total = 0.0;
    const juce::File tasks ("/proc/" + juce::String (pid) + "/task");
    for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
    {
        std::ifstream stat (task.getChildFile ("schedstat").getFullPathName().toStdString());
        double nanoseconds = 0.0;
        if (stat >> nanoseconds)
            total += nanoseconds * 1.0e-9;
    }
    return total;
}

struct Share
{
    double live = -1.0, loopback = -1.0; // % of one core; negative: did not run
    double ratio() const { return live / loopback; }
};

// A node under test with pw-record taking what it offers.
struct RecordedNode
{
    RecordedNode (PipeWireRig& rig, const std::vector<std::string>& command, const juce::String& sourceName,
                  const juce::String& name)
        : node (command, rig.file (name + ".txt")), source (sourceName)
    {
        ready = Program::waitUntil (15.0, [&] { return rig.nodeId (source).has_value(); });
        if (ready)
            recorder = std::make_unique<Program> (
                std::vector<std::string> { "pw-record", "--target", source.toStdString(), "--format", "f32", "--channels",
                                           "2", rig.file (name + ".wav").getFullPathName().toStdString() },
                rig.file (name + "-recorder.txt"));
    }

    ~RecordedNode()
    {
        recorder.reset();
        node.signal (SIGINT);
        node.waitForExit (10.0);
    }

    Program node;
    juce::String source;
    bool ready = false;
    std::unique_ptr<Program> recorder;
};

// Live (with `extra` options) and pw-loopback side by side on "test-mic" while speech plays. The
// microphone runs before they start, as a real one does: a graph that gains its player only
// after them runs them differently, and live then costs nearly twice as much.
Share measure (PipeWireRig& rig, const juce::File& material, const std::vector<std::string>& extra)
{
    Program player ({ "pw-cat", "--playback", "--target", "test-mic", material.getFullPathName().toStdString() },
                    rig.file ("player.txt"));
    juce::Thread::sleep (1000);
    std::vector<std::string> live { PALLIX_CLI, "live", "--source", "test-mic", "--preset", "Podcast Room Noise" };
    live.insert (live.end(), extra.begin(), extra.end());
    RecordedNode gate (rig, live, "pallix-gate-mic", "live");
    RecordedNode loopback (rig,
                           { "pw-loopback", "--capture-props", "target.object=test-mic stream.capture.sink=true",
                             "--playback-props", "media.class=Audio/Source node.name=loopback-mic" },
                           "loopback-mic", "loopback");
    if (! gate.ready || ! loopback.ready || ! gate.node.waitForText ("started", 15.0))
    {
        std::fprintf (stderr, "live or pw-loopback did not start: %s\n", gate.node.text().toRawUTF8());
        return {};
    }
    juce::Thread::sleep (1500); // links made, caches warm

    const auto liveBefore = cpuSeconds (gate.node.getPid()), loopbackBefore = cpuSeconds (loopback.node.getPid());
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep ((int) (measuredSeconds * 1000.0));
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - start) * 0.001;
    return { 100.0 * (cpuSeconds (gate.node.getPid()) - liveBefore) / wall,
             100.0 * (cpuSeconds (loopback.node.getPid()) - loopbackBefore) / wall };
}

// "median 1.21 (1.12 to 1.30)"
juce::String medianAndSpread (std::vector<double> values, int decimals)
{
    std::sort (values.begin(), values.end());
    return "median " + juce::String (values[values.size() / 2], decimals) + " (" + juce::String (values.front(), decimals)
           + " to " + juce::String (values.back(), decimals) + ")";
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PipeWireRig rig;
    if (! rig.start() || ! rig.createMicrophone ("test-mic"))
    {
        std::fputs ("PipeWire or WirePlumber did not start\n", stderr);
        return 1;
    }
    rig.run ({ "pw-metadata", "-n", "settings", "0", "clock.force-rate", "48000" });
    rig.run ({ "pw-metadata", "-n", "settings", "0", "clock.force-quantum", "256" });

    const auto material = rig.file ("speech.wav");
    live::writeWav (material, live::speechOverRoomTone (measuredSeconds + 20.0, 0.5, measuredSeconds + 19.5));

    // The window only when there is a display to open it on.
    const auto withWindow = std::getenv ("DISPLAY") != nullptr;
    std::vector<double> headless, headlessRatios, windowed, windowedRatios;
    std::printf ("one node at quantum 256, 48 kHz, stereo, %% of one core over %.0f s, beside pw-loopback:\n",
                 measuredSeconds);
    for (int round = 1; round <= rounds; ++round)
    {
        const auto alone = measure (rig, material, {});
        if (alone.live < 0.0)
            return 1;
        headless.push_back (alone.live);
        headlessRatios.push_back (alone.ratio());
        std::printf ("  round %d: pallix live %.2f %%, pw-loopback %.2f %%: %.2fx", round, alone.live, alone.loopback,
                     alone.ratio());
        if (withWindow)
        {
            const auto shown = measure (rig, material, { "--editor" });
            if (shown.live < 0.0)
                return 1;
            windowed.push_back (shown.live);
            windowedRatios.push_back (shown.ratio());
            std::printf ("; with its window %.2f %%, pw-loopback %.2f %%: %.2fx", shown.live, shown.loopback, shown.ratio());
        }
        std::printf ("\n");
        std::fflush (stdout);
    }
    std::printf ("pallix live: %s %% of one core (goal: under 0.5 %%); %s times pw-loopback (goal: at most 1.25)\n",
                 medianAndSpread (headless, 2).toRawUTF8(), medianAndSpread (headlessRatios, 2).toRawUTF8());
    if (withWindow)
        std::printf ("pallix live --editor, its window open: %s %% of one core; %s times pw-loopback\n",
                     medianAndSpread (windowed, 1).toRawUTF8(), medianAndSpread (windowedRatios, 1).toRawUTF8());
    return 0;
}
