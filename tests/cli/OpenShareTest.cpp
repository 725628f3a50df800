/*
 * Checks that pallix::OpenShare, fed audio in blocks of irregular size, reports exactly the
 * fraction of open samples that a sample-by-sample run of gate::KeyPath and gate::GainComputer
 * gives. Synthetic bursts over hum and hiss make the gate open and close often. The cases vary
 * style, threshold, hysteresis, hold time, low cut and channel count.
 */
#include "cli/analysis/OpenShare.h"
#include "gate/dsp/KeyPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// Words of different lengths and levels that decay into a floor of hum and hiss, so the gate
// opens, holds, refills its hold on the way down and closes at every kind of moment.
std::vector<float> wordsOverHum (int channel)
{
    // Eight seconds at 48 kHz is 384000 samples; seeding by channel gives each channel its own
    // words.
    std::vector<float> audio ((size_t) (rate * 8.0));
    juce::Random random (3 + channel);
    double envelope = 0.0;
    for (size_t i = 0; i < audio.size(); ++i)
    {
        const auto t = (double) i / rate;
        // On average one word starts every 6000 samples, an eighth of a second, at a level from
        // 0.02 to 0.32.
        if (random.nextInt (6000) == 0)
            envelope = 0.02 + 0.3 * random.nextDouble();
        // A per-sample decay of 0.9995 falls by a factor of e in about 2000 samples, roughly 42
        // ms, down to the 0.003 hum (about -50 dBFS) and the ±0.00015 hiss.
        envelope *= 0.9995;
        const auto hum = 0.003 * std::sin (juce::MathConstants<double>::twoPi * 50.0 * t);
        audio[i] = (float) (envelope * std::sin (juce::MathConstants<double>::twoPi * (200.0 + 30.0 * channel) * t) + hum
                            + 0.0003 * (random.nextDouble() - 0.5));
    }
    return audio;
}

// The gate's key path and detector sample by sample, every sample asked, as the processor's
// reference runs them.
double referenceShare (const std::vector<std::vector<float>>& audio, const pallix::GateChoice& choice,
                       const pallix::SuggestedSettings& suggestion)
{
    gate::KeyPath keyPath;
    keyPath.prepare (rate);
    keyPath.setCutoffs (choice.lowCutHz, choice.highCutHz);
    auto settings = choice.gate;
    settings.threshold = suggestion.threshold;
    settings.hysteresis = suggestion.hysteresis;
    settings.range = suggestion.range;
    gate::GainComputer detector;
    detector.prepare (rate, keyPath.getWindowLength());
    detector.reset (settings.style, settings.range);
    detector.setSettings (settings);

    auto key = audio;
    // With one channel, back() is element 0, so both pointers name the same samples.
    float* channels[2] = { key[0].data(), key.back().data() };
    keyPath.filter (channels, (int) key.size(), (int) key[0].size());
    long open = 0;
    for (size_t i = 0; i < key[0].size(); ++i)
    {
        // Stereo keys on the louder channel's magnitude at each sample, while mono uses its one
        // channel.
        keyPath.push (key.size() == 2 ? std::max (std::abs (key[0][i]), std::abs (key[1][i])) : std::abs (key[0][i]));
        detector.process (keyPath.getWindowLevelDb(), keyPath.getEnvelope());
        open += detector.isOpen() ? 1 : 0;
    }
    return (double) open / (double) key[0].size();
}
} // namespace

TEST (AnalyzeOpenShare, CountsWhatTheDetectorAskedEverySampleDecides)
{
    const struct
    {
        gate::Style style;
        float threshold, hysteresis, holdMs, lowCutHz;
        int channels;
    } cases[] = {
        { gate::Style::classic, -30.0f, 4.0f, 35.0f, 20.0f, 2 },  { gate::Style::classic, -45.0f, 0.0f, 5.0f, 20.0f, 1 },
        { gate::Style::smooth, -35.0f, 2.0f, 120.0f, 150.0f, 2 }, { gate::Style::ducker, -25.0f, 6.0f, 0.0f, 20.0f, 2 },
        { gate::Style::classic, -20.0f, 10.0f, 250.0f, 300.0f, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.threshold) + " dB, hysteresis " + juce::String (c.hysteresis) + ", hold "
                      + juce::String (c.holdMs));
        std::vector<std::vector<float>> audio;
        for (int ch = 0; ch < c.channels; ++ch)
            audio.push_back (wordsOverHum (ch));

        pallix::GateChoice choice;
        choice.gate.style = c.style;
        choice.gate.holdMs = c.holdMs;
        choice.lowCutHz = c.lowCutHz;
        const pallix::SuggestedSettings suggestion { c.threshold, c.hysteresis, 30.0f, 0.0f, {} };

        pallix::OpenShare share (rate, c.channels, choice, suggestion);
        const float* channels[2] = { audio[0].data(), audio.back().data() };
        // Blocks of odd sizes, as a reader at the end of a file hands them over.
        for (int start = 0, block = 1; start < (int) audio[0].size(); start += block, block = block * 7 % 4099 + 1)
        {
            // Block sizes run 1, 8, 57, 400, 2801, 3212 and onward, staying between 1 and 4099,
            // and the last block is cut to the samples left.
            const float* at[2] = { channels[0] + start, channels[1] + start };
            share.process (at, std::min (block, (int) audio[0].size() - start));
        }
        const auto expected = referenceShare (audio, choice, suggestion);
        // The bounds make sure the gate both opened and closed, so a share stuck at 0 or 1 cannot
        // pass; the exact equality then asks for the same open count as the reference.
        EXPECT_GT (expected, 0.05);
        EXPECT_LT (expected, 0.95);
        EXPECT_EQ (share.share(), expected);
    }
}
