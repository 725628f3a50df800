// The CPU one `pallix live` node costs at quantum 256, 48 kHz, stereo, on a private PipeWire
// session: speech over room tone plays into a null sink, live gates it, pw-record takes the Gate
// Mic. The process's CPU time (every thread, from the scheduler's nanosecond counters) is read
// over a stretch of running graph. pw-loopback, the same two-stream path without a gate, runs the
// same way beside it as the floor any PipeWire client of this shape pays.
#include "live/LiveAudio.h"
#include "live/PipeWireRig.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <fstream>

namespace
{
constexpr double measuredSeconds = 10.0;

// Nanoseconds the process has run on a CPU, all its threads together.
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

double percentOfOneCore (Program& program)
{
    const auto before = cpuSeconds (program.getPid());
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep ((int) (measuredSeconds * 1000.0));
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - start) * 0.001;
    return 100.0 * (cpuSeconds (program.getPid()) - before) / wall;
}

// Runs `node` capturing "test-mic" as the source `sourceName`, with speech playing and
// pw-record taking the source; returns its CPU share, or a negative number when it did not run.
double measure (PipeWireRig& rig, const std::vector<std::string>& node, const juce::String& ready,
                const juce::String& sourceName, const juce::File& material)
{
    Program program (node, rig.file ("node.txt"));
    if (! Program::waitUntil (15.0, [&] { return rig.nodeId (sourceName).has_value() && program.text().contains (ready); }))
    {
        std::fprintf (stderr, "%s did not start: %s\n", node[0].c_str(), program.text().toRawUTF8());
        return -1.0;
    }
    Program recorder ({ "pw-record", "--target", sourceName.toStdString(), "--format", "f32", "--channels", "2",
                        rig.file ("recorded.wav").getFullPathName().toStdString() },
                      rig.file ("recorder.txt"));
    Program player ({ "pw-cat", "--playback", "--target", "test-mic", material.getFullPathName().toStdString() },
                    rig.file ("player.txt"));
    juce::Thread::sleep (1500); // links made, caches warm
    const auto percent = percentOfOneCore (program);
    program.signal (SIGINT);
    program.waitForExit (10.0);
    return percent;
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
    live::writeWav (material, live::speechOverRoomTone (measuredSeconds + 6.0, 0.5, measuredSeconds + 5.5));

    const auto gate = measure (rig, { PALLIX_CLI, "live", "--source", "test-mic", "--preset", "Podcast Room Noise" },
                               "started", "pallix-gate-mic", material);
    // The same with the editor's window open, when there is a display to open it on.
    const auto withEditor = std::getenv ("DISPLAY") != nullptr
                                ? measure (rig, { PALLIX_CLI, "live", "--source", "test-mic", "--preset", "Podcast Room Noise",
                                                  "--editor" },
                                           "started", "pallix-gate-mic", material)
                                : -1.0;
    const auto loopback = measure (rig, { "pw-loopback", "--capture-props", "target.object=test-mic stream.capture.sink=true",
                                          "--playback-props", "media.class=Audio/Source node.name=loopback-mic" },
                                   "", "loopback-mic", material);
    if (gate < 0.0)
        return 1;
    std::printf ("pallix live, one node at quantum 256, 48 kHz, stereo: %.2f %% of one core over %.0f s "
                 "(goal: under 0.5 %%)\n", gate, measuredSeconds);
    if (withEditor >= 0.0)
        std::printf ("pallix live --editor, the same with its window open: %.2f %% of one core\n", withEditor);
    if (loopback >= 0.0)
        std::printf ("pw-loopback, the same capture-and-source path without the gate: %.2f %% of one core\n"
                     "live without the window costs %.2fx pw-loopback (goal: at most 1.25x)\n",
                     loopback, gate / loopback);
    return 0;
}
