#include "gate/GateProcessor.h"
#include "gate/dsp/ScreenFeed.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using gate::ScreenColumn;
using gate::ScreenFeed;

namespace
{
std::vector<ScreenColumn> drainLevels (ScreenFeed& feed)
{
    std::vector<ScreenColumn> columns (2048);
    columns.resize ((size_t) feed.levelQueue.drain (columns.data(), 2048));
    return columns;
}

std::vector<std::uint8_t> drainStates (ScreenFeed& feed)
{
    std::vector<std::uint8_t> states (2048);
    states.resize ((size_t) feed.stateQueue.drain (states.data(), 2048));
    return states;
}
} // namespace

TEST (ScreenFeed, OneColumnPerSampleRateOver120Samples)
{
    struct Case
    {
        double rate;
        int length;
    };
    const Case cases[] = { { 44100.0, 367 }, { 48000.0, 400 }, { 96000.0, 800 }, { 100.0, 1 } };

    for (const auto& c : cases)
    {
        ScreenFeed feed;
        feed.prepare (c.rate);
        for (int i = 0; i < c.length - 1; ++i)
            feed.push (0.5f, 0.5f, 0.0f, false);
        EXPECT_EQ (feed.levelQueue.getNumReady(), 0) << c.rate;
        feed.push (0.5f, 0.5f, 0.0f, false);
        EXPECT_EQ (feed.levelQueue.getNumReady(), 1) << c.rate;
        EXPECT_EQ (feed.stateQueue.getNumReady(), 1) << c.rate;
    }
}

TEST (ScreenFeed, ColumnsCarryDecayedPeaksTheDeepestGainAndWhetherTheGateOpened)
{
    ScreenFeed feed;
    feed.prepare (44100.0);
    const int length = 367;

    // Column 0: one full-scale input peak, the gate open for one sample, three gains.
    // Column 1: silence, the peak fading with 70 ms; the output peaks at half scale.
    for (int i = 0; i < 2 * length; ++i)
    {
        const auto gain = i == 10 ? -3.0f : (i == 20 ? -10.0f : (i == 30 ? -1.0f : 0.0f));
        feed.push (i == 0 ? 1.0f : 0.0f, i == length + 5 ? 0.5f : 0.0f, gain, i == 40);
    }

    const auto columns = drainLevels (feed);
    const auto states = drainStates (feed);
    ASSERT_EQ (columns.size(), 2u);
    ASSERT_EQ (states.size(), 2u);

    EXPECT_FLOAT_EQ (columns[0].inputDb, 0.0f);
    EXPECT_EQ (columns[0].outputDb, -120.0f);
    EXPECT_EQ (columns[0].gainDb, -10.0f);
    EXPECT_EQ (states[0], 1);

    // The peak-hold envelope enters column 1 at its value 367 samples after the peak.
    EXPECT_NEAR (columns[1].inputDb, 20.0 * std::log10 (std::exp (-length / (44100.0 * 0.07))), 1e-3);
    EXPECT_NEAR (columns[1].outputDb, 20.0 * std::log10 (0.5), 1e-4);
    EXPECT_EQ (columns[1].gainDb, 0.0f);
    EXPECT_EQ (states[1], 0);
}

TEST (ScreenFeed, AFullQueueDropsNewColumnsAndKeepsTheOldOnes)
{
    ScreenFeed feed;
    feed.prepare (120.0); // one sample per column
    const int pushed = 3000;
    for (int i = 0; i < pushed; ++i)
        feed.push (0.0f, 0.0f, -(float) (i + 1), false); // the gain numbers the column

    const auto kept = feed.levelQueue.getNumReady();
    EXPECT_GE (kept, 2047);
    EXPECT_EQ (feed.stateQueue.getNumReady(), kept);

    const auto columns = drainLevels (feed);
    ASSERT_EQ ((int) columns.size(), kept);
    EXPECT_EQ (columns.front().gainDb, -1.0f);
    EXPECT_EQ (columns.back().gainDb, -(float) kept);

    // Once drained, the next column gets through.
    drainStates (feed);
    feed.push (0.0f, 0.0f, -5000.0f, true);
    const auto next = drainLevels (feed);
    ASSERT_EQ (next.size(), 1u);
    EXPECT_EQ (next[0].gainDb, -5000.0f);
    EXPECT_EQ (drainStates (feed), std::vector<std::uint8_t> { 1 });
}

TEST (ScreenFeed, AColumnGoesIntoBothQueuesOrNeither)
{
    ScreenFeed feed;
    feed.prepare (120.0); // one sample per column
    int column = 0;
    const auto pushColumns = [&] (int n) {
        for (int k = 0; k < n; ++k, ++column)
            feed.push (0.0f, 0.0f, -(float) (column + 1), column % 2 == 1); // gain numbers the column, odd ones open
    };

    // Both queues full; then the screen, draining one queue after the other, has taken
    // some levels when the next column arrives, but no states yet.
    pushColumns (3000);
    std::vector<ScreenColumn> levels (2048);
    std::vector<std::uint8_t> states (2048);
    const auto taken = feed.levelQueue.drain (levels.data(), 100);
    pushColumns (1);
    feed.stateQueue.drain (states.data(), taken);

    // However the screen reads afterwards, a level and a state read together are one column.
    for (int round = 0; round < 3; ++round)
    {
        pushColumns (50);
        const auto ready = juce::jmin (feed.levelQueue.getNumReady(), feed.stateQueue.getNumReady());
        ASSERT_EQ (feed.levelQueue.getNumReady(), feed.stateQueue.getNumReady());
        const auto got = feed.levelQueue.drain (levels.data(), ready);
        ASSERT_EQ (feed.stateQueue.drain (states.data(), ready), got);
        for (int k = 0; k < got; ++k)
        {
            const auto number = (int) -levels[(size_t) k].gainDb - 1;
            ASSERT_EQ (states[(size_t) k], number % 2 == 1 ? 1 : 0) << "round " << round << ", entry " << k;
        }
    }
}

// The editor closes (nothing drains the queues) while a column is half built and the input is
// loud; the queues fill, and the gate goes on through more loud audio before the editor opens
// again. The first column after reopening holds the quiet audio that follows, nothing older.
TEST (ScreenFeed, AnEditorReopenedAfterAFullQueueStartsAFreshColumn)
{
    gate::GateProcessor processor;
    harness::prepare (processor, 48000.0, 256);
    auto& feed = processor.getScreenFeed();
    const auto length = feed.getColumnLength();
    const auto quietDb = 20.0f * std::log10 (0.001f);

    harness::run (processor, harness::signal (2 * length + length / 2, 0.001f), 256);
    drainLevels (feed);
    drainStates (feed);

    harness::run (processor, harness::signal ((gate::ScreenQueue<ScreenColumn>::capacity + 3) * length + 100, 0.5f), 256);
    ASSERT_FALSE (feed.hasRoom());

    drainLevels (feed);
    drainStates (feed);
    ASSERT_TRUE (feed.hasRoom());
    harness::run (processor, harness::signal (length, 0.001f), 256);
    const auto columns = drainLevels (feed);
    ASSERT_EQ (columns.size(), 1u);
    EXPECT_EQ (drainStates (feed).size(), 1u);
    EXPECT_NEAR (columns[0].inputDb, quietDb, 1.0f) << "a loud peak from before the queue filled";
}

// Run under ThreadSanitizer too: the only shared state is the queues' own positions.
TEST (ScreenFeed, AReaderOnAnotherThreadDrainsBothQueuesInStep)
{
    ScreenFeed feed;
    feed.prepare (1200.0); // ten samples per column
    const int columns = 20000;
    std::atomic<bool> done { false };

    std::vector<ScreenColumn> levels;
    std::vector<std::uint8_t> states;
    std::thread reader ([&] {
        std::vector<ScreenColumn> levelChunk (2048);
        std::vector<std::uint8_t> stateChunk (2048);
        for (;;)
        {
            const auto finished = done.load();
            // A column's state is published after its levels: read as many as both hold.
            const auto ready = feed.stateQueue.getNumReady();
            const auto gotLevels = feed.levelQueue.drain (levelChunk.data(), ready);
            const auto gotStates = feed.stateQueue.drain (stateChunk.data(), ready);
            levels.insert (levels.end(), levelChunk.begin(), levelChunk.begin() + gotLevels);
            states.insert (states.end(), stateChunk.begin(), stateChunk.begin() + gotStates);
            if (finished && ready == 0)
                return;
            std::this_thread::yield();
        }
    });

    for (int column = 0; column < columns; ++column)
    {
        while (feed.levelQueue.getNumReady() > 1024)
            std::this_thread::yield(); // a producer that never overruns, so nothing is dropped
        for (int i = 0; i < 10; ++i)
            feed.push (0.0f, 0.0f, -(float) (column % 1000), column % 3 == 0 && i == 9);
    }
    done.store (true);
    reader.join();

    ASSERT_EQ (levels.size(), (size_t) columns);
    ASSERT_EQ (states.size(), (size_t) columns);
    for (int column = 0; column < columns; ++column)
    {
        ASSERT_EQ (levels[(size_t) column].gainDb, -(float) (column % 1000)) << column;
        ASSERT_EQ (states[(size_t) column], column % 3 == 0 ? 1 : 0) << column;
    }
}

TEST (ScreenFeed, TheGateFeedsColumnsOfItsInputOutputAndGain)
{
    gate::GateProcessor processor;
    harness::prepare (processor, 48000.0, 400);
    auto& feed = processor.getScreenFeed();

    // Half a second of quiet noise below the threshold: the gate stays shut by its range.
    auto input = harness::signal (24000, 0.001f);
    harness::run (processor, input, 400);

    const auto columns = drainLevels (feed);
    const auto states = drainStates (feed);
    ASSERT_EQ (columns.size(), 60u);
    ASSERT_EQ (states.size(), 60u);
    const auto& last = columns.back();
    EXPECT_NEAR (last.inputDb, -60.0f, 1.0f);
    EXPECT_NEAR (last.outputDb - last.inputDb, -40.0f, 0.5f);
    EXPECT_EQ (last.gainDb, -40.0f);
    EXPECT_EQ (states.back(), 0);
}
