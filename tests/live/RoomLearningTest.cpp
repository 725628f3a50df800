#include "cli/live/RoomLearning.h"
#include "gate/GateProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace
{
constexpr double rate = 48000.0;
constexpr int phaseSeconds = 2;

// A voice that never pauses: voiced syllables from -26 to -16 dBFS, each running into the next.
juce::AudioBuffer<float> continuousSpeech (int frames)
{
    juce::AudioBuffer<float> audio (1, frames);
    juce::Random random (5);
    for (int start = 0; start < frames;)
    {
        const auto length = juce::jmin ((int) ((0.15 + 0.25 * random.nextDouble()) * rate), frames - start);
        const auto level = juce::Decibels::decibelsToGain (-26.0f + 10.0f * random.nextFloat());
        const auto f0 = 110.0 + 120.0 * random.nextDouble();
        for (int i = 0; i < length; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * f0 * i / rate;
            audio.setSample (0, start + i, level * (float) (0.7 * std::sin (phase) + 0.3 * std::sin (2.0 * phase)));
        }
        start += length;
    }
    return audio;
}

// What the learning reports, as `pallix live` prints it.
class CapturedReport
{
public:
    CapturedReport() : file (std::tmpfile()), report (file, false) {}
    ~CapturedReport() { std::fclose (file); }

    juce::String text() const
    {
        std::fflush (file);
        std::rewind (file);
        juce::MemoryOutputStream out;
        char chunk[512];
        for (size_t n; (n = std::fread (chunk, 1, sizeof (chunk), file)) > 0;)
            out.write (chunk, n);
        return out.toString();
    }

    std::FILE* file;
    pallix::LiveReport report;
};
} // namespace

// The room's floor comes from the quiet the user is asked for first, and the speech level from
// the sentence after it: with speech that never pauses, the quiet phase is the only place the
// floor can be found.
TEST (RoomLearning, TakesTheFloorFromTheQuietAndTheActivityFromTheSpeech)
{
    gate::GateProcessor processor;
    CapturedReport captured;
    pallix::RoomLearning learning (processor, pallix::GateChoice::of (processor, {}), rate, 1, phaseSeconds,
                                   captured.report);

    // Room tone peaking at -50 dBFS (its 10 ms windows near -54.8 dBFS RMS), then the voice
    // over the same room, fed a tenth of a second at a time as the data thread would.
    const auto phase = (int) rate * phaseSeconds;
    auto audio = harness::signal (2 * phase, juce::Decibels::decibelsToGain (-50.0f), 1);
    const auto speech = continuousSpeech (phase);
    audio.addFrom (0, phase, speech, 0, 0, phase);

    auto done = false;
    for (int start = 0; start < audio.getNumSamples() && ! done; start += 4800)
    {
        const float* channels[] = { audio.getReadPointer (0, start) };
        learning.getTap().push (channels, juce::jmin (4800, audio.getNumSamples() - start));
        done = learning.update();
    }
    ASSERT_TRUE (done) << captured.text();

    const auto text = captured.text();
    ASSERT_TRUE (text.contains ("learn: threshold")) << text;
    const auto room = text.fromFirstOccurrenceOf ("(room ", false, false).getFloatValue();
    const auto voice = text.fromFirstOccurrenceOf ("speech ", false, false).getFloatValue();
    EXPECT_NEAR (room, -54.8f, 1.5f) << text;
    EXPECT_GT (voice, -30.0f) << text;
    EXPECT_LT (voice, -14.0f) << text;

    // The threshold it sets lies between the two.
    const auto threshold = processor.getGateParameters().threshold->get();
    EXPECT_GT (threshold, room) << text;
    EXPECT_LT (threshold, voice) << text;
}
