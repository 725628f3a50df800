#include "gate/dsp/GainComputer.h"
#include "gate/dsp/KeyPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using gate::GainComputer;
using gate::Style;

namespace
{
constexpr double rate = 44100.0;
constexpr int window = 221; // 5 ms at 44.1 kHz
constexpr float silence = -120.0f;

GainComputer::Settings settingsFor (Style style)
{
    GainComputer::Settings s;
    s.style = style;
    return s;
}

GainComputer computer (const GainComputer::Settings& settings)
{
    GainComputer g;
    g.prepare (rate, window);
    g.reset (settings.style, settings.range);
    g.setSettings (settings);
    return g;
}

// The glide's time constant in ms, measured over `samples` steps toward `target`.
float timeConstantMs (GainComputer& g, float windowDb, float target, int samples = 200)
{
    const auto before = (double) g.getGainDb() - target;
    for (int i = 0; i < samples; ++i)
        g.process (windowDb, 0.0f);
    const auto after = (double) g.getGainDb() - target;
    return (float) (-1000.0 * samples / (rate * std::log (after / before)));
}

// The detector fed through the real key path, so the 5 ms window takes part.
struct Detector
{
    explicit Detector (const GainComputer::Settings& settings)
    {
        key.prepare (rate);
        key.setCutoffs (20.0f, 20000.0f);
        gain.prepare (rate, key.getWindowLength());
        gain.reset (settings.style, settings.range);
        gain.setSettings (settings);
    }

    bool step (float keyLevel)
    {
        key.push (keyLevel);
        gain.process (key.getWindowLevelDb(), key.getEnvelope());
        return gain.isOpen();
    }

    // The open flag of every sample: sample by sample when blockSize is 1, else through the
    // chunk path in blocks of that size, as the processor drives it.
    std::vector<std::uint8_t> run (const std::vector<float>& keyLevels, int blockSize)
    {
        const auto total = (int) keyLevels.size();
        std::vector<std::uint8_t> open ((size_t) total);
        std::vector<float> envelope ((size_t) total), gains ((size_t) total);
        for (int start = 0; start < total; start += blockSize)
        {
            const auto n = std::min (blockSize, total - start);
            const auto* peaks = keyLevels.data() + start;
            if (blockSize == 1)
            {
                open[(size_t) start] = step (*peaks) ? 1 : 0;
                continue;
            }
            key.advanceEnvelope (peaks, n, envelope.data() + start);
            gain.processBlock (peaks, envelope.data() + start, n, key.getWindow(), gains.data() + start, open.data() + start);
            key.advanceWindow (peaks, n);
        }
        return open;
    }

    gate::KeyPath key;
    GainComputer gain;
};
} // namespace

TEST (GainComputer, HoldCountsFromTheLastPeakButNeverLessThanTheWindow)
{
    struct Case
    {
        float holdMs;
        int closesAfter; // samples after the last peak at or above the threshold
    };
    const Case cases[] = { { 0.1f, window }, { 3.0f, window }, { 20.0f, 882 }, { 100.0f, 4410 } };

    for (const auto& c : cases)
    {
        auto settings = settingsFor (Style::classic);
        settings.threshold = -20.0f;
        settings.hysteresis = 0.0f;
        settings.holdMs = c.holdMs;
        Detector detector (settings);

        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE (detector.step (1.0f));
        int openFor = 0;
        while (detector.step (0.0f) && openFor < 10000)
            ++openFor;
        // The first closed sample is the one at closesAfter, counted from the last peak.
        EXPECT_EQ (openFor + 1, c.closesAfter) << c.holdMs << " ms";
    }
}

TEST (GainComputer, HysteresisHoldsTheGateOpenBetweenCloseLineAndThreshold)
{
    auto settings = settingsFor (Style::classic);
    settings.threshold = -20.0f;
    settings.hysteresis = 6.0f;
    settings.holdMs = 10.0f;

    const auto level = [] (float db) { return std::pow (10.0f, db / 20.0f); };
    std::vector<float> key (1, level (-23.0f));
    key.resize (1001, level (-10.0f));
    key.resize (1001 + 2 * (size_t) rate, level (-23.0f));
    const auto belowCloseLine = (std::ptrdiff_t) key.size();
    key.resize (key.size() + 2000, level (-40.0f));

    // 1 drives the per-sample path; the others the chunk path, with blocks across every change.
    for (const auto blockSize : { 1, 100, 256 })
    {
        Detector detector (settings);
        const auto open = detector.run (key, blockSize);
        EXPECT_EQ (open[0], 0) << "below the threshold it does not open, blocks of " << blockSize;
        for (auto i = 1001; i < belowCloseLine; ++i)
            ASSERT_EQ (open[(size_t) i], 1) << "blocks of " << blockSize << ", sample " << i;

        // Below the close line: the hold of 441 samples runs from the last sample above it.
        const auto closed = std::find (open.begin() + belowCloseLine, open.end(), 0);
        EXPECT_EQ (closed - open.begin() - belowCloseLine + 1, 441) << "blocks of " << blockSize;
        EXPECT_EQ (std::count (closed, open.end(), 1), 0) << "blocks of " << blockSize;
    }
}

// A peak between the close line and the threshold on the very sample the hold runs out keeps
// the gate open; the chunk path must see it whether that sample starts a block or sits inside one.
TEST (GainComputer, APeakOnTheSampleTheHoldRunsOutRefillsIt)
{
    auto settings = settingsFor (Style::classic);
    settings.threshold = -20.0f;
    settings.hysteresis = 6.0f;
    settings.holdMs = 10.0f; // with the window, the gate closes 441 samples after the last peak

    const auto level = [] (float db) { return std::pow (10.0f, db / 20.0f); };
    constexpr int lastLoudPeak = 999, expiry = lastLoudPeak + 441;
    std::vector<float> key (lastLoudPeak + 1, level (-10.0f));
    key.resize (3000, 0.0f);
    key[expiry] = level (-23.0f);

    // 1 is the per-sample path; 160 starts a block on the expiry sample, 1441 ends one there.
    for (const auto blockSize : { 1, 100, 160, 256, 1441 })
    {
        const auto open = Detector (settings).run (key, blockSize);
        const auto closed = std::find (open.begin(), open.end(), 0);
        EXPECT_EQ (closed - open.begin(), expiry + 441) << "blocks of " << blockSize;
        EXPECT_EQ (std::count (closed, open.end(), 1), 0) << "blocks of " << blockSize;
    }
}

TEST (GainComputer, AutoReleaseGrowsWithTheTimeTheGateStayedOpen)
{
    struct Case
    {
        float openMs, releaseMs;
    };
    const Case cases[] = { { 1.0f, 40.93f }, { 60.0f, 96.0f }, { 300.0f, 320.0f }, { 600.0f, 600.0f }, { 2000.0f, 600.0f } };

    for (const auto& c : cases)
    {
        auto settings = settingsFor (Style::classic);
        settings.hysteresis = 0.0f;
        settings.holdMs = 0.1f;
        settings.releaseMs = 5.0f;
        settings.autoRelease = true;
        auto g = computer (settings);

        for (int i = 0; i < (int) std::lrint (c.openMs * 0.001 * rate); ++i)
            g.process (0.0f, 0.0f);
        g.process (silence, 0.0f); // closes here
        ASSERT_FALSE (g.isOpen());
        EXPECT_NEAR (timeConstantMs (g, silence, -40.0f), c.releaseMs, c.releaseMs * 0.005f) << c.openMs << " ms open";
    }
}

TEST (GainComputer, SmoothExpandsBelowTheThresholdWithASoftKneeLimitedByTheRange)
{
    auto settings = settingsFor (Style::smooth);
    settings.ratio = 2.5f;
    settings.range = 15.0f;
    settings.attackMs = 0.0f; // every rise toward the target lands at once
    settings.releaseMs = 5.0f;

    struct Case
    {
        float envelopeAboveThresholdDb, expectedDb;
    };
    const Case cases[] = { { -10.0f, -15.0f }, { -2.0f, -3.125f }, { -3.0f, -4.5f }, { 0.0f, -1.125f }, { 5.0f, 0.0f } };

    for (const auto& c : cases)
    {
        auto g = computer (settings);
        const auto envelope = std::pow (10.0f, (settings.threshold + c.envelopeAboveThresholdDb) / 20.0f);
        g.process (silence, envelope); // the detector stays closed: only the curve speaks
        ASSERT_FALSE (g.isOpen());
        EXPECT_NEAR (g.getGainDb(), c.expectedDb, 1e-4f) << c.envelopeAboveThresholdDb;
    }

    // Open, Smooth passes everything whatever the envelope says.
    auto g = computer (settings);
    g.process (0.0f, 0.0f);
    EXPECT_EQ (g.getGainDb(), 0.0f);
}

TEST (GainComputer, DuckerDucksByTheRangeWithTheAttackAndRecoversWithTheRelease)
{
    auto settings = settingsFor (Style::ducker);
    settings.threshold = -30.0f;
    settings.range = 12.0f;
    settings.attackMs = 1.0f;
    settings.holdMs = 20.0f;
    settings.releaseMs = 140.0f;
    auto g = computer (settings);
    EXPECT_EQ (g.getGainDb(), 0.0f);

    EXPECT_NEAR (timeConstantMs (g, -10.0f, -12.0f, 20), 1.0f, 0.01f);
    for (int i = 0; i < 4410; ++i)
        g.process (-10.0f, 0.0f);
    EXPECT_NEAR (g.getGainDb(), -12.0f, 1e-4f);

    // The key drops: the duck holds for 882 - 221 samples, then recovers.
    for (int i = 0; i < 882 - window; ++i)
        g.process (silence, 0.0f);
    EXPECT_TRUE (g.isOpen());
    EXPECT_NEAR (g.getGainDb(), -12.0f, 1e-4f);
    g.process (silence, 0.0f);
    EXPECT_FALSE (g.isOpen());
    EXPECT_NEAR (timeConstantMs (g, silence, 0.0f), 140.0f, 0.5f);
    for (int i = 0; i < (int) rate * 2; ++i)
        g.process (silence, 0.0f);
    EXPECT_NEAR (g.getGainDb(), 0.0f, 1e-4f);
}

TEST (GainComputer, AStyleChangeNeverMovesFasterThan20msFor100ms)
{
    auto settings = settingsFor (Style::classic);
    settings.releaseMs = 5.0f; // a ducker recovers with the release: fast, unless held back
    auto g = computer (settings);
    ASSERT_EQ (g.getGainDb(), -40.0f);

    settings.style = Style::ducker;
    g.setSettings (settings);
    EXPECT_NEAR (timeConstantMs (g, silence, 0.0f, 4000), 20.0f, 0.1f);
    for (int i = 4000; i < 4410; ++i)
        g.process (silence, 0.0f);
    g.process (silence, 0.0f);
    EXPECT_NEAR (timeConstantMs (g, silence, 0.0f, 20), 5.0f, 0.05f);
}
