/*
 * Tests the gate's key-side parts against exact references. KeyFilter is checked for the cutoffs
 * that take it out of the path, its second-order response, how its states behave across cutoff
 * changes, and its clamp near Nyquist. Its exported coefficients must reproduce it by hand to the
 * bit. KeyPath is checked for its window hold, envelope decay and choice of key buffers, and
 * PeakWindow's maximum and age query are compared with brute-force scans of the pushed history.
 * The step and sineGainDb helpers push samples one at a time through channel 0.
 */
#include "gate/dsp/KeyPath.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using gate::KeyFilter;

namespace
{
constexpr double rate = 44100.0;

// One sample through channel 0.
float step (KeyFilter& filter, float x)
{
    // process works in place through the channel pointers, so after the call x holds the filtered
    // sample.
    float* channels[1] = { &x };
    filter.process (channels, 1, 1);
    return x;
}

// A sine through one channel of the filter, the RMS of its last half in dB.
float sineGainDb (KeyFilter& filter, float hz)
{
    // 8820 samples is 0.2 s at 44.1 kHz. Only the last 4410 are measured, keeping the filter's
    // start-up transient out. A filter out of the path passes the sine unchanged and reads 0 dB.
    const int n = 8820;
    double sum = 0.0, reference = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const auto x = (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
        const auto y = filter.isInPath() ? step (filter, x) : x;
        if (i >= n / 2)
            sum += (double) y * y, reference += (double) x * x;
    }
    // Output power over input power of the same samples; a ratio near 0.5 gives about -3 dB.
    return (float) (10.0 * std::log10 (sum / reference));
}
} // namespace

TEST (KeyFilter, LeavesThePathOnlyAtTheEdgesOfItsRange)
{
    struct Case
    {
        KeyFilter::Type type;
        float cutoff;
        bool inPath;
    };
    // The low cut leaves the path at 20 and 20.05 Hz but not at 20.1 Hz. The high cut leaves it at
    // 20000 and 19990 Hz but not at 19980 Hz, so each zone where the filter drops out sits right
    // at its end of the range.
    const Case cases[] = {
        { KeyFilter::Type::lowCut, 20.0f, false },     { KeyFilter::Type::lowCut, 20.05f, false },
        { KeyFilter::Type::lowCut, 20.1f, true },      { KeyFilter::Type::lowCut, 2000.0f, true },
        { KeyFilter::Type::highCut, 20000.0f, false }, { KeyFilter::Type::highCut, 19990.0f, false },
        { KeyFilter::Type::highCut, 19980.0f, true },  { KeyFilter::Type::highCut, 60.0f, true },
    };

    for (const auto& c : cases)
    {
        KeyFilter filter (c.type);
        filter.prepare (rate);
        filter.setCutoff (c.cutoff);
        EXPECT_EQ (filter.isInPath(), c.inPath) << c.cutoff;
    }
}

TEST (KeyFilter, SecondOrderResponsesAroundTheCutoff)
{
    struct Case
    {
        KeyFilter::Type type;
        float cutoff, probe, expectedDb, tolerance;
    };
    // -3 dB at the cutoff, 12 dB per octave beyond it, flat well inside the pass band.
    const Case cases[] = {
        { KeyFilter::Type::lowCut, 1000.0f, 1000.0f, -3.0f, 0.1f },
        { KeyFilter::Type::lowCut, 1000.0f, 250.0f, -24.1f, 0.3f },
        { KeyFilter::Type::lowCut, 1000.0f, 8000.0f, 0.0f, 0.1f },
        { KeyFilter::Type::highCut, 1000.0f, 1000.0f, -3.0f, 0.1f },
        { KeyFilter::Type::highCut, 1000.0f, 4000.0f, -24.1f, 0.5f },
        { KeyFilter::Type::highCut, 1000.0f, 100.0f, 0.0f, 0.1f },
    };

    // 250 Hz and 4000 Hz lie two octaves from the 1000 Hz cutoff, so 12 dB per octave puts them
    // about 24 dB down. 8000 Hz and 100 Hz lie three octaves inside the pass band and must read
    // flat.
    for (const auto& c : cases)
    {
        KeyFilter filter (c.type);
        filter.prepare (rate);
        filter.setCutoff (c.cutoff);
        EXPECT_NEAR (sineGainDb (filter, c.probe), c.expectedDb, c.tolerance) << c.cutoff << " Hz probed at " << c.probe;
    }
}

TEST (KeyFilter, ComesBackIntoThePathFromClearedStatesButKeepsThemBetweenActiveValues)
{
    KeyFilter filter (KeyFilter::Type::lowCut);
    filter.prepare (rate);

    // Charge the states, leave the path, come back: the first output is as from silence.
    filter.setCutoff (100.0f);
    // 100 samples of DC charge the low cut's states.
    for (int i = 0; i < 100; ++i)
        step (filter, 1.0f);
    // 20 Hz takes the low cut out of the path, as the first test shows. Returning at 200 Hz must
    // start from cleared states, so the next output equals that of a fresh filter.
    filter.setCutoff (20.0f);
    filter.setCutoff (200.0f);
    KeyFilter fresh (KeyFilter::Type::lowCut);
    fresh.prepare (rate);
    fresh.setCutoff (200.0f);
    EXPECT_EQ (step (filter, 0.5f), step (fresh, 0.5f));

    // Moving between two active cutoffs keeps the charged states.
    for (int i = 0; i < 100; ++i)
        step (filter, 1.0f), step (fresh, 1.0f);
    // Both filters are charged again, then filter moves between two in-path cutoffs. Because it
    // keeps its states, its output must differ from that of a filter started at 300 Hz from
    // silence.
    filter.setCutoff (300.0f);
    KeyFilter restarted (KeyFilter::Type::lowCut);
    restarted.prepare (rate);
    restarted.setCutoff (300.0f);
    EXPECT_NE (step (filter, 1.0f), step (restarted, 1.0f));
}

TEST (KeyFilter, HighCutAboveTheNyquistGuardIsComputedAtTheGuard)
{
    // At 32 kHz, 19000 Hz lies above 0.49 × rate = 15680 Hz.
    KeyFilter clamped (KeyFilter::Type::highCut), atGuard (KeyFilter::Type::highCut);
    clamped.prepare (32000.0);
    atGuard.prepare (32000.0);
    clamped.setCutoff (19000.0f);
    atGuard.setCutoff (15680.0f);
    // The clamped filter must still count as in the path. Each of its outputs must be finite and
    // equal to the output of the filter set exactly at the guard.
    ASSERT_TRUE (clamped.isInPath());

    juce::Random random (7);
    for (int i = 0; i < 1000; ++i)
    {
        const auto x = random.nextFloat() - 0.5f;
        const auto y = step (clamped, x);
        ASSERT_TRUE (std::isfinite (y));
        ASSERT_EQ (y, step (atGuard, x)) << i;
    }
}

// The coefficients handed out for other code's copies of the recursion are the filter's own:
// the recursion run by hand with them equals the filter to the bit, the Nyquist guard included.
TEST (KeyFilter, ItsCoefficientsRunByHandEqualTheFilterToTheBit)
{
    const struct
    {
        KeyFilter::Type type;
        float cutoffHz;
        double sampleRate;
    } cases[] = {
        { KeyFilter::Type::lowCut, 100.0f, 48000.0 },   { KeyFilter::Type::lowCut, 400.0f, 44100.0 },
        { KeyFilter::Type::lowCut, 2000.0f, 96000.0 },  { KeyFilter::Type::highCut, 150.0f, 48000.0 },
        { KeyFilter::Type::highCut, 4000.0f, 44100.0 }, { KeyFilter::Type::highCut, 19000.0f, 32000.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cutoffHz) + " Hz at " + juce::String (c.sampleRate));
        KeyFilter filter (c.type);
        filter.prepare (c.sampleRate);
        filter.setCutoff (c.cutoffHz);
        // coefficientsFor is given the unclamped cutoff, so the 19000 Hz at 32 kHz case checks
        // that it applies the same guard as setCutoff.
        const auto k = KeyFilter::coefficientsFor (c.type, c.cutoffHz, c.sampleRate);

        juce::Random random (3);
        float s1 = 0.0f, s2 = 0.0f;
        for (int i = 0; i < 2000; ++i)
        {
            const auto x = random.nextFloat() - 0.5f;
            // d is the input less the second state, and band and low are the new band and low
            // values. Each state then steps to twice its new value less its old one, and m0, m1
            // and m2 mix input, band and low into the output. ASSERT_EQ demands exact equality, so
            // this order of float operations has to be the filter's own.
            const auto d = x - s2;
            const auto band = k.a1 * s1 + k.a2 * d;
            const auto low = s2 + k.a2 * s1 + k.a3 * d;
            s1 = 2.0f * band - s1;
            s2 = 2.0f * low - s2;
            const auto expected = k.m0 * x + k.m1 * band + k.m2 * low;
            ASSERT_EQ (step (filter, x), expected) << i;
        }
    }
}

TEST (KeyPath, AnImpulseHoldsTheWindowForExactlyItsLengthAndTheEnvelopeDecaysBy1OverEPer8ms)
{
    gate::KeyPath path;
    path.prepare (rate);
    path.setCutoffs (20.0f, 20000.0f);
    // 221 samples is about 5 ms at 44.1 kHz, where 5 ms is 220.5 samples, rounded up.
    ASSERT_EQ (path.getWindowLength(), 221);

    path.push (1.0f);
    // A lone impulse of 1.0 reads 0 dB for pushes 1 to 220 while it stays in the window. From push
    // 221 it has left, and the level reads -120 dB for silence.
    EXPECT_EQ (path.getWindowLevelDb(), 0.0f);
    // lrint (352.8) is 353, so the envelope is checked at i = 353 and 706 against exp (-i /
    // 352.8), a decay of 1/e per 8 ms.
    const auto eightMs = (int) std::lrint (rate * 0.008);

    for (int i = 1; i < 1000; ++i)
    {
        path.push (0.0f);
        ASSERT_EQ (path.getWindowLevelDb(), i < 221 ? 0.0f : -120.0f) << i;
        if (i % eightMs == 0)
            EXPECT_NEAR (path.getEnvelope(), std::exp (-i / (rate * 0.008)), 1e-4) << i;
    }
}

TEST (PeakWindow, SlidingMaximumMatchesABruteForceScan)
{
    gate::PeakWindow window;
    window.prepare (8000.0); // 40 samples
    const auto w = window.getLength();
    ASSERT_EQ (w, 40);

    juce::Random random (3);
    std::vector<float> history;
    for (int i = 0; i < 5000; ++i)
    {
        // Runs of equal values and slow ramps exercise the ties and the long-lived heads.
        const auto value = i % 300 < 100 ? 0.25f : (i % 300 < 200 ? (float) (i % 300) / 300.0f : random.nextFloat());
        history.push_back (value);
        const auto got = window.push (value);
        auto expected = 0.0f;
        // The reference is the maximum over the last w pushed values, or over fewer during the
        // first w pushes.
        for (int j = juce::jmax (0, i - w + 1); j <= i; ++j)
            expected = juce::jmax (expected, history[(size_t) j]);
        ASSERT_EQ (got, expected) << i;
    }
}

// Pushed in runs, the window must agree with a scan of the history at every run's end,
// above all where a run ends exactly as a peak leaves or where a value equals the level asked for.
TEST (PeakWindow, RunsEndingAtTheWindowsEdgeMatchABruteForceScan)
{
    constexpr int w = 40; // 5 ms at 8 kHz
    struct Case
    {
        const char* name;
        int peakAt;
        std::vector<int> runs;
        float level;
    };
    // With w = 40, after n samples the window covers indices n-40 to n-1. A peak at 19 after 60
    // samples has just left the range 20 to 59, while a peak at 20 is the oldest sample still
    // inside, at age 39. 0.9f lies below 0.90001f, so the last case must report no peak.
    const Case cases[] = {
        { "a run ends exactly one window after the peak", 19, { 20, 40 }, 0.9f },
        { "the same, reached through short runs", 19, { 5, 15, 33, 7 }, 0.9f },
        { "a run ends one sample before the peak leaves", 20, { 21, 39 }, 0.9f },
        { "a peak exactly at the level ends a run", 30, { 31, 25 }, 0.9f },
        { "a peak at the level in the middle of a run", 30, { 25, 10, 10 }, 0.9f },
        { "a peak just under the level is not found", 30, { 31, 25 }, 0.90001f },
    };

    for (const auto& c : cases)
    {
        gate::PeakWindow window;
        window.prepare (8000.0);
        ASSERT_EQ (window.getLength(), w);

        std::vector<float> history;
        for (const auto run : c.runs)
        {
            std::vector<float> values ((size_t) run, 0.1f);
            const auto start = (int) history.size();
            if (c.peakAt >= start && c.peakAt < start + run)
                values[(size_t) (c.peakAt - start)] = 0.9f;
            history.insert (history.end(), values.begin(), values.end());
            window.pushBlock (values.data(), run);

            const auto newest = (int) history.size() - 1;
            auto largest = 0.0f;
            auto age = -1;
            // age ends as that of the newest sample at or above level, or -1 if none is in the
            // window.
            for (int i = std::max (0, newest - w + 1); i <= newest; ++i)
            {
                largest = std::max (largest, history[(size_t) i]);
                if (history[(size_t) i] >= c.level)
                    age = newest - i;
            }
            EXPECT_EQ (window.largest(), largest) << c.name << ", after " << history.size();
            EXPECT_EQ (window.ageOfNewestAtOrAbove (c.level), age) << c.name << ", after " << history.size();
        }
    }
}

TEST (KeyPath, KeySourceByBlock)
{
    // The cases compare pointers, not samples, so the 4-sample buffers need no content.
    // chooseSource must hand out the buffers' own channel pointers.
    juce::AudioBuffer<float> main (2, 4), stereoSidechain (2, 4), monoSidechain (1, 4);
    using gate::Style;
    const auto* m0 = main.getReadPointer (0);
    const auto* m1 = main.getReadPointer (1);
    const auto* s0 = stereoSidechain.getReadPointer (0);
    const auto* s1 = stereoSidechain.getReadPointer (1);
    const auto* mono = monoSidechain.getReadPointer (0);

    struct Case
    {
        const char* name;
        juce::AudioBuffer<float>* sidechain;
        bool external;
        Style style;
        const float* expected0;
        const float* expected1;
    };
    const Case cases[] = {
        { "internal key ignores the sidechain", &stereoSidechain, false, Style::classic, m0, m1 },
        { "stereo sidechain", &stereoSidechain, true, Style::ducker, s0, s1 },
        { "mono sidechain keys both channels", &monoSidechain, true, Style::classic, mono, mono },
        { "keyless classic gates on its input", nullptr, true, Style::classic, m0, m1 },
        { "keyless smooth gates on its input", nullptr, true, Style::smooth, m0, m1 },
        { "keyless ducker hears silence", nullptr, true, Style::ducker, nullptr, nullptr },
        { "internal ducker keys on its input", nullptr, false, Style::ducker, m0, m1 },
    };

    for (const auto& c : cases)
    {
        // Every case expects two channels. A mono sidechain is repeated on both, a keyless ducker
        // gets null pointers, and the other keyless styles fall back to the main input.
        const auto source = gate::KeyPath::chooseSource (main, c.sidechain, c.external, c.style);
        EXPECT_EQ (source.numChannels, 2) << c.name;
        EXPECT_EQ (source.channels[0], c.expected0) << c.name;
        EXPECT_EQ (source.channels[1], c.expected1) << c.name;
    }
}

TEST (KeyFilter, StereoChannelsAreFilteredIndependently)
{
    // The same signal is built twice: one copy goes through a stereo filter, the other through a
    // fresh mono filter per channel.
    auto stereo = harness::signal (1000, 0.5f);
    auto separate = harness::signal (1000, 0.5f);
    KeyFilter both (KeyFilter::Type::highCut);
    both.prepare (rate);
    both.setCutoff (3000.0f);

    both.process (stereo.getArrayOfWritePointers(), 2, stereo.getNumSamples());
    for (int c = 0; c < 2; ++c)
    {
        KeyFilter mono (KeyFilter::Type::highCut);
        mono.prepare (rate);
        mono.setCutoff (3000.0f);
        float* channel[1] = { separate.getWritePointer (c) };
        mono.process (channel, 1, separate.getNumSamples());
        for (int i = 0; i < separate.getNumSamples(); ++i)
            ASSERT_EQ (stereo.getSample (c, i), separate.getSample (c, i)) << c << ", " << i;
    }
}
