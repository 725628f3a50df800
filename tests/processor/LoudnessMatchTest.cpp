#include "strake/processor/LoudnessMatch.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Match written sample by sample, straight from its definition, for comparison with the
// lane-parallel measurement.
struct ReferenceMatch
{
    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;

        double process (double x)
        {
            const auto y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    struct Weighting
    {
        Biquad shelf, pass;

        explicit Weighting (double sr)
        {
            auto k = std::tan (5284.078578647628 / sr);
            const auto vh = std::pow (10.0, 0.19999219269866736);
            const auto vb = std::pow (vh, 0.4996667741545416);
            auto q = 0.7071752369554196;
            auto a0 = 1.0 + k / q + k * k;
            shelf = { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                      2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
            k = std::tan (119.8061151453059 / sr);
            q = 0.5003270373238773;
            a0 = 1.0 + k / q + k * k;
            pass = { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
        }

        double process (double x) { return pass.process (shelf.process (x)); }
    };

    explicit ReferenceMatch (double sr)
        : dry { Weighting (sr), Weighting (sr) },
          wet { Weighting (sr), Weighting (sr) },
          blockLength ((int) std::round (sr * 0.1)),
          smoothing (1.0 - std::exp (-1.0 / (sr * 1.5)))
    {
    }

    // Match stays on throughout.
    void process (const float* const* drySignal, float* const* wetSignal, int channels, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            for (int c = 0; c < channels; ++c)
            {
                const auto d = dry[c].process (drySignal[c][i]);
                drySum += d * d;
                const auto w = wet[c].process (wetSignal[c][i]);
                wetSum += w * w;
            }

            if (++position == blockLength)
                closeBlock();

            gain += (target - gain) * smoothing;
            for (int c = 0; c < channels; ++c)
                wetSignal[c][i] = (float) (wetSignal[c][i] * gain);
        }
    }

    void closeBlock()
    {
        index = (index + 1) % 30;
        dryRing[(size_t) index] = drySum;
        wetRing[(size_t) index] = wetSum;
        fill = std::min (fill + 1, 30);
        drySum = wetSum = 0.0;
        position = 0;
        if (fill < 5)
            return;

        double dryTotal = 0.0, wetTotal = 0.0;
        for (size_t k = 0; k < 30; ++k)
            dryTotal += dryRing[k], wetTotal += wetRing[k];

        const auto measured = (double) fill * blockLength;
        const auto gate = std::pow (10.0, -6.9309);
        if (dryTotal / measured >= gate && wetTotal / measured >= gate)
            target = std::pow (10.0, std::clamp (10.0 * std::log10 (dryTotal / wetTotal), -24.0, 24.0) / 20.0);
    }

    Weighting dry[2], wet[2];
    int blockLength;
    double smoothing, gain = 1.0, target = 1.0, drySum = 0.0, wetSum = 0.0;
    double dryRing[30] {}, wetRing[30] {};
    int index = 0, fill = 0, position = 0;
};

TEST (LoudnessMatch, AgreesWithASampleBySampleMeasurementThroughLevelAndChannelChanges)
{
    constexpr double rate = 44100.0;
    strake::LoudnessMatch match;
    match.prepare (rate);
    match.process (nullptr, nullptr, 0, 0, true);
    ReferenceMatch reference (rate);

    // Eight seconds of noise and tones whose dry and wet levels move apart and back, in odd
    // block sizes that straddle the 100 ms measurement blocks, with a stretch of mono.
    juce::Random random (11);
    float largestGainDb = 0.0f;
    std::vector<float> dry[2], wet[2], expected[2];
    for (int start = 0, blockIndex = 0; start < (int) rate * 8; ++blockIndex)
    {
        const auto n = 1 + (blockIndex * 389) % 1500;
        const auto channels = start > rate * 3 && start < rate * 4 ? 1 : 2;
        const auto wetLevel = 0.02f + 0.5f * (float) ((blockIndex / 40) % 4) / 3.0f;
        for (int c = 0; c < 2; ++c)
        {
            dry[c].resize ((size_t) n);
            wet[c].resize ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                const auto tone = std::sin (0.03f * (float) (start + i) * (float) (c + 1));
                dry[c][(size_t) i] = 0.3f * tone + 0.05f * (random.nextFloat() - 0.5f);
                wet[c][(size_t) i] = wetLevel * (tone + 0.2f * (random.nextFloat() - 0.5f));
            }
            expected[c] = wet[c];
        }

        const float* dryPointers[] = { dry[0].data(), dry[1].data() };
        float* wetPointers[] = { wet[0].data(), wet[1].data() };
        float* expectedPointers[] = { expected[0].data(), expected[1].data() };
        match.process (dryPointers, wetPointers, channels, n, true);
        reference.process (dryPointers, expectedPointers, channels, n);

        // The same arithmetic, so the same samples; a millionth of a dB allows for a
        // compiler that contracts multiply-adds differently in one of the two.
        ASSERT_NEAR (match.getGainDb(), 20.0 * std::log10 (reference.gain), 1.0e-6) << blockIndex;
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (wet[c][(size_t) i], expected[c][(size_t) i], 1.0e-6f) << blockIndex << " " << c << " " << i;
        largestGainDb = std::max (largestGainDb, std::abs (match.getGainDb()));
        start += n;
    }

    EXPECT_GT (largestGainDb, 3.0f); // the signals must have moved the gain
}

// A hard cut leaves the wet signal far below the dry one; Match must not lift the noise floor
// by the whole difference, nor bury a wet signal far above it.
TEST (LoudnessMatch, CorrectionSettlesAtItsLimitWhenTheLevelsAreFarApart)
{
    constexpr double rate = 48000.0;
    const struct
    {
        float wetOverDryDb, settledGainDb;
    } cases[] = { { -40.0f, 24.0f }, { 40.0f, -24.0f } };

    for (const auto& c : cases)
    {
        strake::LoudnessMatch match;
        match.prepare (rate);
        juce::Random random (2);
        const auto wetScale = std::pow (10.0f, c.wetOverDryDb / 20.0f);
        std::vector<float> dry (480), wet (480);
        // 20 s: the 1.5 s glide is within a thousandth of a dB of its target.
        for (int block = 0; block < 2000; ++block)
        {
            for (size_t i = 0; i < dry.size(); ++i)
            {
                dry[i] = 0.8f * (random.nextFloat() - 0.5f); // about -13 dBFS: both sides stay above the -70 LUFS gate
                wet[i] = wetScale * dry[i];
            }
            const float* dryPointers[] = { dry.data() };
            float* wetPointers[] = { wet.data() };
            match.process (dryPointers, wetPointers, 1, (int) dry.size(), true);
        }
        EXPECT_NEAR (match.getGainDb(), c.settledGainDb, 0.01f) << c.wetOverDryDb << " dB";
    }
}
} // namespace
