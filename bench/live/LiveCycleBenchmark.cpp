// What one 256-frame cycle of `pallix live` costs on PipeWire's data thread, through the same
// bridge, preset and headless screen feed: with the caches warm, as a tight loop sees it, and
// with them cold, as a cycle finds them after 5 ms of the rest of the machine. The live
// benchmark's node pays the cold figure every cycle.
#include "cli/live/ProcessingBridge.h"
#include "live/LiveAudio.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
constexpr int quantum = 256;

// Writing more than any cache holds pushes the gate's code and data out of them all.
void evictCaches()
{
    static std::vector<char> larger (64 << 20);
    for (size_t i = 0; i < larger.size(); i += 64)
        larger[i] = (char) (larger[i] + 1);
}

// Microseconds of each cycle over `audio`, sorted.
std::vector<double> cycleTimes (pallix::ProcessingBridge& bridge, const juce::AudioBuffer<float>& audio, bool cold)
{
    std::vector<float> left (quantum), right (quantum);
    float* output[2] = { left.data(), right.data() };
    std::vector<double> times;
    for (int start = 0; start + quantum <= audio.getNumSamples(); start += quantum)
    {
        if (cold)
            evictCaches();
        const float* input[2] = { audio.getReadPointer (0, start), audio.getReadPointer (1, start) };
        const auto begin = std::chrono::steady_clock::now();
        bridge.process (input, 2, output, 2, quantum);
        times.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - begin).count());
    }
    std::sort (times.begin(), times.end());
    return times;
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    gate::GateProcessor processor;
    const auto& presets = processor.getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == "Podcast Room Noise")
            processor.getPresetManager().loadPreset ((int) i);

    // Headless, no screen drains the feed: full queues, as live leaves them.
    auto& feed = processor.getScreenFeed();
    while (feed.levelQueue.push ({}))
    {
    }
    while (feed.stateQueue.push (0))
    {
    }
    pallix::ProcessingBridge bridge (processor);
    if (! bridge.prepare (live::rate, 2))
        return 1;

    const auto audio = live::speechOverRoomTone (20.0, 0.5, 19.5);
    std::printf ("one cycle of %d frames, 48 kHz, stereo, through the live bridge (Podcast Room Noise):\n", quantum);
    for (const auto cold : { false, true })
    {
        const auto times = cycleTimes (bridge, audio, cold);
        std::printf ("  caches %s: median %.1f us (10th to 90th percentile %.1f to %.1f)\n", cold ? "cold" : "warm",
                     times[times.size() / 2], times[times.size() / 10], times[times.size() * 9 / 10]);
    }
    return 0;
}
