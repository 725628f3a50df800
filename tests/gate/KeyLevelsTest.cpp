/*
 * Checks the key-level analysis against the per-path key filter, bit for bit. A signal of swelling
 * tones over hum and hiss can carry a NaN, an infinity and a run of subnormals. It feeds both a
 * KeyFilterBank and a separate gate::KeyPath for each cutoff pair, and each sample's peak, window
 * sum of squares and largest peak are compared by bit pattern. A second test runs KeyLevelMeter's
 * low-cut trials three ways and expects the same levels from each. It also expects levelsThrough a
 * chosen cut to equal a meter built at that cut.
 */
#include "gate/analysis/KeyLevels.h"
#include "gate/dsp/KeyPath.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Speech-like bursts over 50 Hz hum with a little hiss, each channel its own; a few samples
// the way damaged float files hold them.
std::vector<std::vector<float>> burstsOverHum (double rate, int channels, double seconds, bool damaged)
{
    const auto length = (int) (rate * seconds);
    std::vector<std::vector<float>> audio ((size_t) channels, std::vector<float> ((size_t) length));
    // A fixed seed makes the hiss, and so every expected bit pattern, identical on each run.
    juce::Random random (7);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
        {
            const auto t = i / rate;
            // Each 0.9 s period opens with a 0.4 s sine-squared swell, since phase runs from 0 to
            // 1 over those 0.4 s. The rest of the period holds only hum and hiss. Each channel's
            // tone sits 90 Hz above the previous one, so stereo channels differ.
            const auto phase = std::fmod (t, 0.9) / 0.4;
            const auto swell = phase < 1.0 ? std::pow (std::sin (juce::MathConstants<double>::pi * phase), 2.0) : 0.0;
            const auto burst = 0.3 * swell * std::sin (juce::MathConstants<double>::twoPi * (700.0 + 90 * c) * t);
            const auto hum = 0.005 * std::sin (juce::MathConstants<double>::twoPi * 50.0 * t);
            audio[(size_t) c][(size_t) i] = (float) (burst + hum + 0.0005 * (random.nextFloat() - 0.5f));
        }
    if (damaged)
    {
        // Puts a NaN at sample 1000 of the first channel and an infinity at sample 3000 of the
        // last channel, which is the same channel when mono. It also writes 600 samples of 1e-40,
        // which lies below the smallest normal float and so is subnormal. The signal must
        // therefore be longer than 5600 samples.
        audio[0][1000] = std::numeric_limits<float>::quiet_NaN();
        audio[(size_t) channels - 1][3000] = std::numeric_limits<float>::infinity();
        std::fill (audio[0].begin() + 5000, audio[0].begin() + 5600, 1.0e-40f);
    }
    return audio;
}

template <typename Number>
bool sameBits (Number a, Number b)
{
    // Compares the object representations, so two NaNs with equal bits match while +0 and -0 do
    // not; == would reject any NaN that reaches a result.
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}

void expectSameLevels (const pallix::KeyLevels& a, const pallix::KeyLevels& b)
{
    // Counts are compared first, then each pair of floats by bits; the streamed message prints
    // both values of a mismatch.
    EXPECT_EQ (a.windows, b.windows);
    EXPECT_EQ (a.windowsAboveFloor, b.windowsAboveFloor);
    for (const auto [x, y] : { std::pair { a.floorDb, b.floorDb }, { a.floorSpreadDb, b.floorSpreadDb },
                               { a.floorPeakDb, b.floorPeakDb }, { a.floorPeakSpreadDb, b.floorPeakSpreadDb },
                               { a.activityDb, b.activityDb }, { a.activityPeakDb, b.activityPeakDb },
                               { a.loudestDb, b.loudestDb }, { a.floorLowShare, b.floorLowShare },
                               { a.lowCutHz, b.lowCutHz }, { a.lowCutGainDb, b.lowCutGainDb } })
        EXPECT_TRUE (sameBits (x, y)) << x << " against " << y;
}
} // namespace

// The bank's lanes against KeyPath::filter and the sample loop the meter had: every path's
// key peaks, window sums and largest peaks to the bit, in chunks of any size.
TEST (KeyLevels, FilterBankLanesEqualEachKeyPathToTheBit)
{
    const struct
    {
        double rate;
        int channels;
        // Each pair is a low cut then a high cut, in the order setCutoffs below takes them; the
        // bank runs every pair of a case at once.
        std::vector<std::pair<float, float>> cutoffs;
    } cases[] = {
        { 48000.0, 2, { { 20.0f, 20000.0f }, { 20.0f, 150.0f }, { 100.0f, 20000.0f }, { 150.0f, 20000.0f },
                        { 200.0f, 20000.0f }, { 300.0f, 20000.0f }, { 400.0f, 20000.0f } } },
        { 44100.0, 1, { { 120.0f, 4000.0f }, { 120.0f, 150.0f }, { 150.0f, 4000.0f } } },
        { 96000.0, 2, { { 80.0f, 19000.0f } } },
        { 32000.0, 1, { { 20.0f, 20000.0f }, { 500.0f, 19500.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.channels) + " channels, "
                      + juce::String ((int) c.cutoffs.size()) + " paths");
        const auto audio = burstsOverHum (c.rate, c.channels, 0.5, true);
        pallix::KeyFilterBank bank (c.rate, c.channels, c.cutoffs);

        std::vector<gate::KeyPath> paths (c.cutoffs.size());
        for (size_t p = 0; p < paths.size(); ++p)
        {
            paths[p].prepare (c.rate);
            paths[p].setCutoffs (c.cutoffs[p].first, c.cutoffs[p].second);
        }
        std::vector<double> sums (paths.size());
        std::vector<float> largest (paths.size());

        auto mismatches = 0;
        const auto length = (int) audio[0].size();
        // Chunk sizes run 1, 38, 75, 112, growing by 37 and wrapping past 255 (260 becomes 42).
        // count is further clamped to what remains and to chunkSize.
        for (int start = 0, chunk = 1; start < length; start += chunk, chunk = chunk % 255 + 37)
        {
            const auto count = std::min ({ chunk, length - start, pallix::KeyFilterBank::chunkSize });
            // For mono both pointers name channel 0, so the bank and the reference read the same
            // samples.
            const float* in[2] = { audio[0].data() + start, audio[(size_t) c.channels - 1].data() + start };
            bank.process (in, count);

            for (size_t p = 0; p < paths.size(); ++p)
            {
                // Each path filters its own copy of the chunk in place, leaving in untouched for
                // the next path and for the bank.
                std::vector<float> key[2];
                float* keys[2] {};
                for (int ch = 0; ch < c.channels; ++ch)
                {
                    key[ch].assign (in[ch], in[ch] + count);
                    keys[ch] = key[ch].data();
                }
                paths[p].filter (keys, c.channels, count);
                for (int i = 0; i < count; ++i)
                {
                    // A sample's key peak is the larger magnitude across channels. Its square
                    // accumulates in double, and the bank's sum must match that double exactly.
                    const auto peak = c.channels == 2 ? std::max (std::abs (keys[0][i]), std::abs (keys[1][i])) : std::abs (keys[0][i]);
                    sums[p] += (double) peak * peak;
                    largest[p] = std::max (largest[p], peak);
                    // Mismatches are counted rather than asserted per sample, so a broken case
                    // reports once.
                    mismatches += sameBits (bank.peak (i, p), peak) ? 0 : 1;
                }
                // Sums and largest peaks are checked after every chunk, so they must agree
                // mid-window, not only at a window's end.
                EXPECT_TRUE (sameBits (bank.sumOfSquares (p), sums[p])) << "path " << p << " at " << start;
                EXPECT_TRUE (sameBits (bank.largest (p), largest[p])) << "path " << p << " at " << start;
            }
            // The bank's window and the reference totals restart together whenever start is a
            // multiple of 3, which always includes the first chunk at start 0.
            if (start % 3 == 0)
            {
                bank.restartWindow();
                std::fill (sums.begin(), sums.end(), 0.0);
                std::fill (largest.begin(), largest.end(), 0.0f);
            }
        }
        EXPECT_EQ (mismatches, 0);
    }
}

// A second reading for the trial low cuts gives what one reading with them gives, with or
// without another path filtered alongside; and the levels through a trial cut are those a
// meter set to that cut reads.
TEST (KeyLevels, TrialLowCutsReadLaterOrThroughOneCutAsAMeterOfTheirOwn)
{
    for (const auto channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        constexpr double rate = 48000.0;
        const auto audio = burstsOverHum (rate, channels, 6.0, false);
        const float* in[2] = { audio[0].data(), audio[(size_t) channels - 1].data() };
        const auto length = (int) audio[0].size();

        // The test expects the trailing true to make once run its trial low cuts during its single
        // reading. twice reads first without trials, then again after startLowCutTrials, and must
        // end with the same levels.
        pallix::KeyLevelMeter once (rate, channels, 20.0f, 20000.0f, true), twice (rate, channels, 20.0f, 20000.0f);
        once.process (in, length);
        twice.process (in, length);
        // Taken before the trials start, so its lowCutHz is expected to be 0.
        const auto first = twice.result();
        twice.startLowCutTrials();
        twice.process (in, length);

        // A path filtered alongside the trials leaves them as they were and comes out as its
        // own key path would make it.
        pallix::KeyLevelMeter alongside (rate, channels, 20.0f, 20000.0f);
        alongside.process (in, length);
        // The extra pair adds a 120 to 4000 Hz path beside the trials. The callback receives the
        // bank, that path's index and the chunk length, and it collects the path's per-sample
        // peaks.
        alongside.startLowCutTrials (std::pair { 120.0f, 4000.0f });
        std::vector<float> peaks;
        alongside.process (in, length, [&peaks] (const pallix::KeyFilterBank& filtered, std::size_t path, int count)
        {
            for (int i = 0; i < count; ++i)
                peaks.push_back (filtered.peak (i, path));
        });

        const auto tried = once.result();
        // Both guards must hold, or the equalities below would compare levels that had no cut
        // chosen.
        ASSERT_TRUE (tried.floorIsLow());
        ASSERT_GT (tried.lowCutHz, 0.0f);
        EXPECT_EQ (first.lowCutHz, 0.0f);
        expectSameLevels (twice.result(), tried);
        expectSameLevels (alongside.result(), tried);

        gate::KeyPath keyPath;
        keyPath.prepare (rate);
        keyPath.setCutoffs (120.0f, 4000.0f);
        // The reference filters a copy of the whole signal in one call, so the callback's peaks
        // must match unbroken filtering. For mono both pointers name channel 0, and the max
        // reduces to one magnitude.
        auto key = audio;
        float* keys[2] = { key[0].data(), key[(size_t) channels - 1].data() };
        keyPath.filter (keys, channels, length);
        ASSERT_EQ ((int) peaks.size(), length);
        auto mismatches = 0;
        for (int i = 0; i < length; ++i)
            mismatches += sameBits (peaks[(size_t) i], std::max (std::abs (keys[0][i]), std::abs (keys[channels - 1][i]))) ? 0 : 1;
        EXPECT_EQ (mismatches, 0);

        pallix::KeyLevelMeter cut (rate, channels, tried.lowCutHz, 20000.0f);
        cut.process (in, length);
        auto expected = cut.result();
        // levelsThrough is expected to report only levels, so the reference meter's own low-cut
        // fields are zeroed before comparing.
        expected.floorLowShare = expected.lowCutHz = expected.lowCutGainDb = 0.0f;
        expectSameLevels (once.levelsThrough (tried.lowCutHz), expected);
    }
}
