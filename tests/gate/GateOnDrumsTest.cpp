#include "GateRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// Drum-like hits (noise bursts with a 15 ms decay, every 800 ms) over a noise floor near -65 dB RMS.
struct DrumTrack
{
    DrumTrack()
    {
        juce::Random random (99);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, 0.001f * (random.nextFloat() * 2.0f - 1.0f));

        for (int onset = 9600; onset + hitLength < audio.getNumSamples(); onset += 38400)
        {
            onsets.push_back (onset);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < hitLength; ++i)
                {
                    const auto decay = std::exp (-i / (rate * 0.015));
                    audio.addSample (c, onset + i, (float) (0.8 * decay) * (random.nextFloat() * 2.0f - 1.0f));
                }
        }
    }

    static constexpr int hitLength = 7200;
    juce::AudioBuffer<float> audio { 2, 144000 };
    std::vector<int> onsets;
};
} // namespace

TEST (GateOnDrums, NoiseBetweenHitsDropsByTheRangeAndOnsetsPassWhole)
{
    struct Setting
    {
        const char* name;
        std::vector<std::pair<const char*, float>> values;
        float range;
    };
    const Setting settings[] = {
        { "defaults", {}, 40.0f },
        { "snare-like", { { "threshold", -25.0f }, { "range", 30.0f }, { "hold", 50.0f }, { "release", 120.0f }, { "scLowCut", 150.0f } }, 30.0f },
    };

    const DrumTrack track;
    ASSERT_EQ (track.onsets.size(), 4u);

    for (const auto& setting : settings)
    {
        GateRig rig (rate, 512);
        for (const auto& [id, value] : setting.values)
            rig.set (id, value);
        rig.prepare();
        const auto latency = rig.processor.getLatencySamples();
        ASSERT_EQ (latency, 96);
        const auto output = rig.run (track.audio);

        for (const auto onset : track.onsets)
        {
            // 100 ms up to 10 ms before each hit (the gate opens a lookahead early): only
            // the noise floor, held down by the range.
            const auto gapDb = harness::rmsDb (output, 0, onset - 4800 + latency, 4320)
                               - harness::rmsDb (track.audio, 0, onset - 4800, 4320);
            EXPECT_NEAR (gapDb, -setting.range, 1.0f) << setting.name << " before " << onset;

            // Every sample of the attack that could open the gate comes out within 1 dB: the
            // gate opened a lookahead early. Without it the first ones would lose the range.
            for (int i = onset; i < onset + 480; ++i)
            {
                const auto x = std::abs (track.audio.getSample (0, i));
                if (x >= 0.1f)
                    ASSERT_GE (std::abs (output.getSample (0, i + latency)), x * 0.89f) << setting.name << " at " << i;
            }

            // And the body of the hit passes unchanged.
            const auto hitDb = harness::rmsDb (output, 0, onset + latency, 1440) - harness::rmsDb (track.audio, 0, onset, 1440);
            EXPECT_NEAR (hitDb, 0.0f, 0.2f) << setting.name << " at " << onset;
        }
    }
}
