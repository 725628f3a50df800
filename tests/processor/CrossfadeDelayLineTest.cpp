/*
 * Checks CrossfadeDelayLine's power-of-two sizing, its pass-through before allocation, its
 * clamping, the raised-cosine fade between delays and the queueing of a delay asked for mid-fade.
 * It also checks that processBlock and the writeAhead/readBehind pair give the same samples as
 * process followed by advance. RampLine feeds x[n] = n, so each output reads as n minus the delay
 * in effect. raisedCosine gives the weight the fade is expected to put on the new delay.
 */
#include "strake/processor/CrossfadeDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Input x[n] = n makes every read position visible in the output.
struct RampLine
{
    strake::CrossfadeDelayLine line;
    int n = 0;

    RampLine() { line.allocate (1, 64), line.clear(); }

    // process handles one channel at the current position, and advance then moves that position
    // once for all channels. A multichannel caller therefore advances only after its last channel,
    // as the block test does.
    float step()
    {
        const auto y = line.process (0, (float) n++);
        line.advance();
        return y;
    }
};

// remaining counts down from length to 1 across a fade, so for length 8, t runs 0, 1/8 … 7/8.
// Remaining 8 gives weight 0 and remaining 4 gives 0.5; weight 1 is reached only after the fade
// has ended.
float raisedCosine (int remaining, int length)
{
    const auto t = 1.0f - (float) remaining / (float) length;
    return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * t);
}
} // namespace

TEST (CrossfadeDelayLine, SizesArePowersOfTwoAboveTheMinimum)
{
    EXPECT_EQ (strake::CrossfadeDelayLine::sizeAbove (442), 512);
    // The size is strictly above the argument, so an exact power of two moves up: 512 gives 1024.
    EXPECT_EQ (strake::CrossfadeDelayLine::sizeAbove (512), 1024);
    EXPECT_EQ (strake::CrossfadeDelayLine::sizeAbove (1765), 2048);
}

TEST (CrossfadeDelayLine, ALineNeverAllocatedPassesItsInputThrough)
{
    strake::CrossfadeDelayLine line;
    line.setDelay (100, 10);
    float samples[] = { 1.0f, -2.0f, 3.0f };
    float out[3] {};
    const float* inputs[] = { samples };
    float* outputs[] = { out };
    line.processBlock (inputs, outputs, 1, 3);
    EXPECT_EQ (std::vector<float> (out, out + 3), std::vector<float> (samples, samples + 3));
}

TEST (CrossfadeDelayLine, DelayZeroReturnsTheCurrentSampleAndDelaysAreClamped)
{
    RampLine ramp;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (ramp.step(), (float) i);

    // 1000 is clamped to 63 in a line allocated with 64.
    ramp.line.setDelay (1000, 0);
    EXPECT_EQ (ramp.line.getDelay(), 63);
}

TEST (CrossfadeDelayLine, ADelayChangeCrossfadesWithARaisedCosine)
{
    RampLine ramp;
    ramp.line.setDelay (10, 0);
    for (int i = 0; i < 40; ++i)
        ramp.step();

    ramp.line.setDelay (20, 8);
    for (int k = 0; k < 8; ++k)
    {
        const auto n = (float) ramp.n;
        // The expected value is the old read plus the weight times the step to the new read. At k
        // = 0 the weight is 0, giving n - 10; at k = 4 it is 0.5, giving n - 15.
        const auto expected = (n - 10.0f) + raisedCosine (8 - k, 8) * ((n - 20.0f) - (n - 10.0f));
        ASSERT_NEAR (ramp.step(), expected, 1.0e-4f) << k;
    }
    EXPECT_FALSE (ramp.line.isCrossfading());
    const auto settled = (float) (ramp.n - 20);
    EXPECT_EQ (ramp.step(), settled);
}

TEST (CrossfadeDelayLine, ADelayAskedForDuringACrossfadeWaitsItsTurn)
{
    RampLine ramp;
    for (int i = 0; i < 40; ++i)
        ramp.step();

    ramp.line.setDelay (20, 8);
    ramp.step(), ramp.step();
    ramp.line.setDelay (30, 8);
    EXPECT_EQ (ramp.line.getPendingDelay(), 30);
    // The fade toward 20 keeps running and 30 waits as pending, while the target already reports
    // the latest request.
    EXPECT_EQ (ramp.line.getTargetDelay(), 30);

    // Asking for the delay already being faded to cancels the pending one.
    ramp.line.setDelay (20, 8);
    EXPECT_EQ (ramp.line.getPendingDelay(), -1);
    ramp.line.setDelay (30, 8);

    for (int k = 2; k < 8; ++k)
        ramp.step();
    // The first fade has ended, and the second one starts from 20 toward 30.
    EXPECT_TRUE (ramp.line.isCrossfading());
    // getDelay reports the delay being faded to, not the one heard at the start of the fade.
    EXPECT_EQ (ramp.line.getDelay(), 30);
    const auto n = (float) ramp.n;
    // The fade's first sample carries weight 0, so it still reads at 20.
    EXPECT_NEAR (ramp.step(), n - 20.0f, 1.0e-4f);
    for (int k = 1; k < 8; ++k)
        ramp.step();
    const auto settled = (float) (ramp.n - 30);
    EXPECT_EQ (ramp.step(), settled);
}

TEST (CrossfadeDelayLine, BlockProcessingMatchesSampleBySample)
{
    strake::CrossfadeDelayLine perSample, perBlock;
    for (auto* line : { &perSample, &perBlock })
        line->allocate (2, 256), line->clear();

    juce::Random random (7);
    std::vector<float> in[2], outA[2], outB[2];
    const int total = 2000;
    for (int c = 0; c < 2; ++c)
    {
        in[c].resize (total);
        outA[c].resize (total);
        outB[c].resize (total);
        for (auto& x : in[c])
            x = random.nextFloat();
    }

    for (int start = 0, blockIndex = 0; start < total; ++blockIndex)
    {
        // Blocks longer than the line, delays near its end: the runs must never overwrite unread samples.
        const auto n = juce::jmin (37 + (blockIndex * 53) % 300, total - start);
        if (blockIndex % 3 == 1)
            for (auto* line : { &perSample, &perBlock })
                line->setDelay ((blockIndex * 97) % 256, 20);

        for (int i = start; i < start + n; ++i)
        {
            for (int c = 0; c < 2; ++c)
                outA[c][(size_t) i] = perSample.process (c, in[c][(size_t) i]);
            perSample.advance();
        }

        const float* inputs[] = { in[0].data() + start, in[1].data() + start };
        float* outputs[] = { outB[0].data() + start, outB[1].data() + start };
        perBlock.processBlock (inputs, outputs, 2, n);
        start += n;
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            ASSERT_EQ (outA[c][(size_t) i], outB[c][(size_t) i]) << c << " " << i;
}

// A block written ahead and read afterwards gives what processBlock gives, across the ring's wrap
// and a delay changed in between (as a latency change inside the product's DSP does), and it is
// refused while a crossfade runs or when the block would overwrite what it has yet to read.
TEST (CrossfadeDelayLine, ABlockWrittenAheadReadsAsProcessBlockWould)
{
    struct Case
    {
        int delay, blockSize;
    };
    // The fit rule shown at the end needs delay plus block size to stay within 64. Here 63 + 1 and
    // 40 + 24 sit exactly at that limit, and 24 with 37 uses a block longer than the delay.
    for (const auto [delay, blockSize] : { Case { 0, 16 }, Case { 5, 16 }, Case { 24, 37 }, Case { 63, 1 }, Case { 40, 24 } })
    {
        strake::CrossfadeDelayLine ahead, reference;
        for (auto* line : { &ahead, &reference })
        {
            line->allocate (2, 64);
            line->clear();
            line->setDelayNow (delay);
        }

        int n = 0;
        // Twelve blocks carry the input well past the 64 allocated, for example 192 samples at
        // block size 16, so the ring wraps.
        for (int block = 0; block < 12; ++block)
        {
            std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
            for (int i = 0; i < blockSize; ++i, ++n)
                left[(size_t) i] = (float) n, right[(size_t) i] = (float) -n;
            const float* inputs[] { left.data(), right.data() };

            std::vector<float> expected[2] { std::vector<float> ((size_t) blockSize), std::vector<float> ((size_t) blockSize) };
            float* expectedOut[] { expected[0].data(), expected[1].data() };
            reference.processBlock (inputs, expectedOut, 2, blockSize);

            ASSERT_TRUE (ahead.writeAhead (inputs, 2, blockSize)) << delay << " " << blockSize;
            const auto last = block == 11;
            if (last)
                ahead.setDelay (delay > 0 ? delay - 1 : 1, 8);
            std::vector<float> got[2] { std::vector<float> ((size_t) blockSize), std::vector<float> ((size_t) blockSize) };
            float* gotOut[] { got[0].data(), got[1].data() };
            // No length is passed here. The comparisons require it to fill the blockSize samples
            // that the preceding writeAhead took.
            ahead.readBehind (gotOut, 2);
            EXPECT_EQ (got[0], expected[0]) << delay << " " << blockSize << " block " << block;
            EXPECT_EQ (got[1], expected[1]) << delay << " " << blockSize << " block " << block;

            // The write is refused now because the fade asked for above is still running.
            if (last)
                EXPECT_FALSE (ahead.writeAhead (inputs, 2, blockSize));
        }
    }

    strake::CrossfadeDelayLine line;
    line.allocate (1, 64);
    line.setDelayNow (50);
    std::vector<float> block (15);
    const float* input[] { block.data() };
    // Delay 50 in a line allocated with 64 leaves room for 14 samples: 50 + 15 = 65 is refused and
    // 50 + 14 = 64 is accepted.
    EXPECT_FALSE (line.writeAhead (input, 1, 15));
    EXPECT_TRUE (line.writeAhead (input, 1, 14));
}
