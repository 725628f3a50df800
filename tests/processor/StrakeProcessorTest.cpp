#include "support/MessageLoop.h"
#include "support/ProcessorHarness.h"
#include "support/TestProduct.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;

struct BaseFixture : ::testing::Test
{
    TestProduct product { 64, 0.5f };

    void SetUp() override { harness::prepare (product, rate, block); }

    void setBypass (bool on) { product.getBypassParameter()->setValueNotifyingHost (on ? 1.0f : 0.0f); }

    // Input delayed by the product's latency: what the dry path must deliver.
    static float delayed (const juce::AudioBuffer<float>& input, int c, int i, int latency)
    {
        return i >= latency ? input.getSample (c, i - latency) : 0.0f;
    }
};

struct SettablePlayHead : juce::AudioPlayHead
{
    juce::int64 samples = 0;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (samples);
        return info;
    }
};
} // namespace

TEST_F (BaseFixture, BypassCrossfadesToTheLatencyAlignedDryIn30ms)
{
    const auto input = harness::signal (48000);
    const int switchAt = 24000;
    const auto output = harness::run (product, input, block, [&] (int start) {
        if (start == switchAt)
            setBypass (true);
    });

    for (int i = 1000; i < switchAt; ++i)
        ASSERT_FLOAT_EQ (output.getSample (0, i), 0.5f * delayed (input, 0, i, 64)) << i;

    // 30 ms at 48 kHz is 1440 samples; from there on the output is exactly the aligned dry.
    for (int i = switchAt + 1440; i < input.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (output.getSample (c, i), delayed (input, c, i, 64)) << i;

    // Halfway through the ramp the output is the even blend.
    const int mid = switchAt + 720;
    EXPECT_NEAR (output.getSample (0, mid), 0.75f * delayed (input, 0, mid, 64), 2.0e-3f);
    EXPECT_EQ (product.getLatencySamples(), 64);
}

TEST_F (BaseFixture, ComingBackFromBypassPlaysDryForTheLatencyThenFadesIn)
{
    setBypass (true);
    const auto input = harness::signal (24000);
    const auto output = harness::run (product, input, block, [&] (int start) {
        if (start == 9600)
            setBypass (false);
    });

    // The product restarted with an empty lookahead: the first 64 samples must be pure dry.
    for (int i = 9600; i < 9600 + 64; ++i)
        ASSERT_EQ (output.getSample (0, i), delayed (input, 0, i, 64)) << i;
    for (int i = 9600 + 64 + 1440; i < 24000; ++i)
        ASSERT_FLOAT_EQ (output.getSample (0, i), 0.5f * delayed (input, 0, i, 64)) << i;
}

TEST (BaseSanitising, NonFiniteAndHugeSamplesAreCleanedBeforeTheProduct)
{
    TestProduct product { 0, 1.0f };
    harness::prepare (product, rate, 8);

    juce::AudioBuffer<float> buffer (2, 8);
    buffer.clear();
    const float dirty[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 5.0e6f, -5.0e6f, 0.25f, 1.0e6f, -1.0e6f };
    const float clean[] = { 0.0f, 0.0f, 0.0f, 1.0e6f, -1.0e6f, 0.25f, 1.0e6f, -1.0e6f };
    for (int i = 0; i < 8; ++i)
        buffer.setSample (0, i, dirty[i]);

    juce::MidiBuffer midi;
    product.processBlock (buffer, midi);

    ASSERT_EQ (product.firstSeen.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (product.firstSeen[(size_t) i], clean[i]) << i;
        EXPECT_EQ (buffer.getSample (0, i), clean[i]) << i;
    }
}

// The vector lanes take four samples at a time; a block's last one to three go through the
// scalar tail, which must clean just the same wherever the bad sample falls.
TEST (BaseSanitising, EveryPositionOfOddBlocksIsCleaned)
{
    TestProduct product { 0, 1.0f };
    harness::prepare (product, rate, 9);
    juce::MidiBuffer midi;

    const struct
    {
        float dirty, clean;
    } samples[] = {
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f },
        { -std::numeric_limits<float>::infinity(), 0.0f },
        { 3.0e7f, 1.0e6f },
        { -3.0e7f, -1.0e6f },
    };

    for (int length = 1; length <= 9; length += 2)
        for (int position = 0; position < length; ++position)
            for (const auto& sample : samples)
            {
                juce::AudioBuffer<float> buffer (2, length);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < length; ++i)
                        buffer.setSample (c, i, i == position ? sample.dirty : 0.25f);

                product.processBlock (buffer, midi);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < length; ++i)
                        ASSERT_EQ (buffer.getSample (c, i), i == position ? sample.clean : 0.25f)
                            << "length " << length << ", bad sample " << sample.dirty << " at " << position
                            << ", channel " << c << ", sample " << i;
            }
}

TEST_F (BaseFixture, DeltaIsWetMinusDryAndSilenceWhenBypassed)
{
    product.setDelta (true);
    const auto input = harness::signal (24000);
    const auto output = harness::run (product, input, block, [&] (int start) {
        if (start == 12000)
            setBypass (true);
    });

    // 20 ms delta ramp at start: check after it, wet (0.5·dry) minus dry = -0.5·dry.
    for (int i = 2000; i < 12000; ++i)
        ASSERT_NEAR (output.getSample (0, i), -0.5f * delayed (input, 0, i, 64), 1.0e-6f) << i;
    for (int i = 12000 + 1440; i < 24000; ++i)
        ASSERT_EQ (output.getSample (1, i), 0.0f) << i;
}

TEST_F (BaseFixture, MatchOffAtUnityLeavesTheWetSignalBitIdentical)
{
    const auto input = harness::signal (9600);
    const auto output = harness::run (product, input, block);
    for (int i = 0; i < 9600; ++i)
        ASSERT_EQ (output.getSample (1, i), 0.5f * delayed (input, 1, i, 64)) << i;
    EXPECT_EQ (product.getMatchGainDb(), 0.0f);
}

TEST_F (BaseFixture, MatchWaitsHalfASecondThenLevelsAQuieterWetTowardTheDry)
{
    product.setMatch (true);
    const auto input = harness::sine ((int) rate * 8, rate, 997.0, 0.25f);

    std::vector<float> gainAt;
    harness::run (product, input, block, [&] (int start) { gainAt.push_back (product.getMatchGainDb()); });

    // Before five 100 ms blocks are measured, no gain at all.
    for (size_t b = 0; b * block < (size_t) (rate * 0.5); ++b)
        ASSERT_EQ (gainAt[b], 0.0f) << b;

    // The wet is 6 dB down; after a few 1.5 s time constants the gain is close to +6 dB.
    EXPECT_GT (product.getMatchGainDb(), 5.0f);
    EXPECT_LT (product.getMatchGainDb(), 6.1f);
}

TEST_F (BaseFixture, MatchIgnoresSignalsBelowTheLoudnessGate)
{
    product.setMatch (true);
    const auto input = harness::sine ((int) rate * 3, rate, 997.0, 1.0e-4f); // about -83 LUFS
    harness::run (product, input, block);
    EXPECT_EQ (product.getMatchGainDb(), 0.0f);
}

TEST_F (BaseFixture, ResetWithin100msDeclicksFromThePreviousOutput)
{
    juce::AudioBuffer<float> loud (2, block);
    for (int i = 0; i < block; ++i)
        loud.setSample (0, i, 0.8f), loud.setSample (1, i, 0.8f);
    harness::run (product, loud, block);

    product.reset();
    juce::AudioBuffer<float> silence (2, block);
    silence.clear();
    const auto after = harness::run (product, silence, block);

    // The last output was 0.5·0.8 = 0.4; the declick starts there and reaches silence in 7 ms.
    EXPECT_NEAR (after.getSample (0, 0), 0.4f, 1.0e-6f);
    EXPECT_GT (after.getSample (0, 100), 0.0f);
    for (int i = 336; i < block; ++i)
        ASSERT_EQ (after.getSample (0, i), 0.0f) << i;
}

TEST_F (BaseFixture, ResetAfter100msAppliesNoCorrection)
{
    auto loud = harness::signal (block, 0.8f);
    harness::run (product, loud, block);
    juce::Thread::sleep (150);

    product.reset();
    juce::AudioBuffer<float> silence (2, block);
    silence.clear();
    const auto after = harness::run (product, silence, block);
    for (int i = 0; i < block; ++i)
        ASSERT_EQ (after.getSample (0, i), 0.0f) << i;
}

TEST_F (BaseFixture, AnEmptyBlockChangesNoMeterDeclickOrClock)
{
    harness::run (product, harness::signal (block, 0.8f), block);
    product.getOutputMeter().read();

    // A pending declick survives an empty block and applies to the next real one.
    product.reset();
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    product.processBlock (empty, midi);
    const auto reading = product.getOutputMeter().read();
    EXPECT_EQ (reading.count[0], 0);
    EXPECT_EQ (reading.peak[0], 0.0f);

    juce::AudioBuffer<float> silence (2, block);
    silence.clear();
    const auto after = harness::run (product, silence, block);
    EXPECT_NE (after.getSample (0, 0), 0.0f);

    // An empty block does not refresh the block clock: 150 ms later a reset finds it stale.
    harness::run (product, harness::signal (block, 0.8f), block);
    juce::Thread::sleep (150);
    product.processBlock (empty, midi);
    product.reset();
    const auto later = harness::run (product, silence, block);
    EXPECT_EQ (later.getSample (0, 0), 0.0f);
}

TEST_F (BaseFixture, LongPauseWhileTheHostPlaysFadesTheEffectBackIn)
{
    SettablePlayHead playHead;
    product.setPlayHead (&playHead);
    const auto input = harness::signal (4800);
    harness::run (product, input, block, [&] (int start) { playHead.samples = start; });

    juce::Thread::sleep (300);
    const auto resumeAt = (juce::int64) 4800 + (juce::int64) (0.3 * rate);
    const auto output = harness::run (product, input, block, [&] (int start) { playHead.samples = resumeAt + start; });

    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (output.getSample (0, i), delayed (input, 0, i, 64)) << i;
    // In the middle of the 30 ms fade-in the blend is still partly dry.
    EXPECT_GT (std::abs (output.getSample (0, 64 + 720) - 0.5f * delayed (input, 0, 64 + 720, 64)), 1.0e-4f);
    for (int i = 64 + 1440; i < 4800; ++i)
        ASSERT_FLOAT_EQ (output.getSample (0, i), 0.5f * delayed (input, 0, i, 64)) << i;
    product.setPlayHead (nullptr);
}

TEST_F (BaseFixture, TransportJumpAfterAPauseTakesTheEffectAtOnce)
{
    SettablePlayHead playHead;
    product.setPlayHead (&playHead);
    const auto input = harness::signal (4800);
    harness::run (product, input, block, [&] (int start) { playHead.samples = start; });

    juce::Thread::sleep (300);
    const auto output = harness::run (product, input, block, [&] (int start) { playHead.samples = 10000000 + start; });

    // Fully wet from the first sample: the emptied lookahead plays as silence.
    for (int i = 0; i < 4800; ++i)
        ASSERT_FLOAT_EQ (output.getSample (0, i), 0.5f * delayed (input, 0, i, 64)) << i;
    product.setPlayHead (nullptr);
}

TEST_F (BaseFixture, OfflineRenderingIgnoresTheTimeBetweenBlocks)
{
    product.setNonRealtime (true);
    const auto input = harness::signal (4800);
    harness::run (product, input, block);

    juce::Thread::sleep (300);
    const auto resets = product.resetCount;
    const auto output = harness::run (product, input, block);

    // No reset: the lookahead still holds the end of the first run.
    EXPECT_EQ (product.resetCount, resets);
    for (int i = 0; i < 64; ++i)
        ASSERT_FLOAT_EQ (output.getSample (0, i), 0.5f * input.getSample (0, 4800 - 64 + i)) << i;
    product.setNonRealtime (false);
}

TEST_F (BaseFixture, LatencyChangeMovesTheDryPathAndTellsTheHost)
{
    // Fully on: the dry path moves at once and the host hears of it.
    product.latency = 100;
    harness::run (product, harness::signal (block), block);
    EXPECT_EQ (product.getLatencySamples(), 100);

    // Bypassed: the dry path glides to the new latency over 10 ms instead of jumping.
    setBypass (true);
    harness::run (product, harness::signal (9600), block);
    product.latency = 200;
    const auto input = harness::signal (9600);
    const auto output = harness::run (product, input, block);

    // The dry line has already run when the bypassed block notices the change, so the 480-sample
    // glide fills the next block; halfway through it the two read positions blend evenly.
    for (int i = 100; i < block; ++i)
        ASSERT_EQ (output.getSample (0, i), delayed (input, 0, i, 100)) << i;
    const auto halfway = 0.5f * (delayed (input, 0, 720, 100) + delayed (input, 0, 720, 200));
    EXPECT_NEAR (output.getSample (0, 720), halfway, 1.0e-5f);
    EXPECT_NE (output.getSample (0, 720), delayed (input, 0, 720, 200));
    for (int i = 2 * block; i < 9600; ++i)
        ASSERT_EQ (output.getSample (0, i), delayed (input, 0, i, 200)) << i;
}

TEST_F (BaseFixture, LatencyChangeWhileFullyBypassedReachesTheHost)
{
    setBypass (true);
    harness::run (product, harness::signal (9600), block);
    product.latency = 200;
    harness::run (product, harness::signal (block), block);
    EXPECT_EQ (product.getLatencySamples(), 200);
}

// A host with a clock of its own (the live tool) takes a latency the audio thread found when it
// asks, and JUCE's timer no longer wakes the message thread for it.
TEST_F (BaseFixture, ALatencyFoundOnTheAudioThreadWaitsForTheHostThatAsks)
{
    auto& reporter = product.getLatencyReporter();
    reporter.deliverWhenAsked();
    product.latency = 200;
    std::thread audio ([&] { harness::run (product, harness::signal (2 * block), block); });
    audio.join();

    runMessagesFor (300); // ten of the timer's periods
    EXPECT_EQ (product.getLatencySamples(), 64);
    EXPECT_TRUE (reporter.hasPending());

    reporter.deliverPending();
    EXPECT_EQ (product.getLatencySamples(), 200);
    EXPECT_FALSE (reporter.hasPending());
}

TEST (BaseUnprepared, ABlockBeforePrepareOrAfterReleaseGivesTheInputBack)
{
    TestProduct product;
    const auto input = harness::signal (1024);
    const auto expectInputBack = [&] (const char* when)
    {
        const auto output = harness::run (product, input, 512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), input.getSample (c, i)) << when << " " << i;
    };

    expectInputBack ("before prepare");
    harness::prepare (product, rate, block);
    harness::run (product, input, block);
    product.releaseResources();
    expectInputBack ("after release");
}

TEST_F (BaseFixture, MeterCountsEverySampleOnce)
{
    harness::run (product, harness::signal (4 * block, 0.5f), block);
    const auto reading = product.getOutputMeter().read();
    EXPECT_EQ (reading.count[0], 4 * block);
    EXPECT_EQ (reading.numChannels, 2);
    EXPECT_GT (reading.peak[1], 0.0f);
    EXPECT_LE (reading.peak[1], 0.25f);
    EXPECT_EQ (product.getOutputMeter().read().count[0], 0);
}

TEST_F (BaseFixture, BypassCompareSwitchesMatchOnAndRestoresIt)
{
    EXPECT_TRUE (product.toggleBypassCompare());
    EXPECT_TRUE (product.isMatchOn());
    EXPECT_EQ (product.getBypassParameter()->getValue(), 1.0f);

    EXPECT_FALSE (product.toggleBypassCompare());
    EXPECT_FALSE (product.isMatchOn());
    EXPECT_EQ (product.getBypassParameter()->getValue(), 0.0f);
}

TEST (BaseBlockSizes, BlocksLongerThanPreparedRunInPreparedPiecesAndStayAligned)
{
    TestProduct product { 64, 0.5f };
    harness::prepare (product, rate, 64);
    product.getBypassParameter()->setValueNotifyingHost (1.0f);

    const auto input = harness::signal (12000);
    const auto output = harness::run (product, input, 3000);
    for (int i = 0; i < 12000; ++i)
        ASSERT_EQ (output.getSample (0, i), i >= 64 ? input.getSample (0, i - 64) : 0.0f) << i;
}
