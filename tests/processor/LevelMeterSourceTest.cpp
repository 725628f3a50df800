#include "strake/processor/LevelMeterSource.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The meter reads each block in vector lanes with a scalar tail: every length, and the loudest
// sample in any lane, must give the same peak and energy as a plain count.
TEST (LevelMeterSource, PeakEnergyAndCountMatchAPlainCountForEveryBlockLength)
{
    juce::Random random (11);
    for (const auto length : { 1, 3, 4, 7, 8, 9, 15, 16, 17, 64, 100, 512 })
        for (int loudest = 0; loudest < juce::jmin (length, 9); ++loudest)
        {
            std::vector<float> left ((size_t) length), right ((size_t) length);
            double leftEnergy = 0.0, rightEnergy = 0.0;
            for (int i = 0; i < length; ++i)
            {
                left[(size_t) i] = random.nextFloat() * 0.5f - 0.25f;
                right[(size_t) i] = random.nextFloat() * 0.2f - 0.1f;
            }
            // Negative, so a lane that dropped the magnitude would miss it.
            left[(size_t) (length - 1 - loudest)] = -0.9f;
            right[(size_t) loudest] = -0.7f;
            for (int i = 0; i < length; ++i)
            {
                leftEnergy += (double) left[(size_t) i] * left[(size_t) i];
                rightEnergy += (double) right[(size_t) i] * right[(size_t) i];
            }

            strake::LevelMeterSource meter;
            const float* channels[] = { left.data(), right.data() };
            meter.addBlock (channels, 2, length);
            const auto reading = meter.read();

            const auto where = "length " + std::to_string (length) + ", loudest at " + std::to_string (loudest);
            EXPECT_EQ (reading.peak[0], 0.9f) << where;
            EXPECT_EQ (reading.peak[1], 0.7f) << where;
            EXPECT_NEAR (reading.sumSquares[0], leftEnergy, leftEnergy * 1.0e-6) << where;
            EXPECT_NEAR (reading.sumSquares[1], rightEnergy, rightEnergy * 1.0e-6) << where;
            EXPECT_EQ (reading.count[0], length) << where;
            EXPECT_EQ (reading.numChannels, 2) << where;
        }
}

// No editor reading it: the meter stops once it holds its limit, and the seconds-old holding is
// not shown when a reader comes back; a meter read in time never stops.
TEST (LevelMeterSource, AnUnreadMeterStopsAtItsLimitAndDropsWhatItHeld)
{
    constexpr int length = 512;
    std::vector<float> quiet ((size_t) length, 0.25f), loud ((size_t) length, 0.9f);
    const float* quietChannels[] = { quiet.data(), quiet.data() };
    const float* loudChannels[] = { loud.data(), loud.data() };

    strake::LevelMeterSource meter;
    for (int i = 0; i < strake::LevelMeterSource::unreadLimit / length - 1; ++i)
        meter.addBlock (quietChannels, 2, length);
    EXPECT_EQ (meter.read().count[0], strake::LevelMeterSource::unreadLimit - length);

    for (int i = 0; i < strake::LevelMeterSource::unreadLimit / length; ++i)
        meter.addBlock (quietChannels, 2, length);
    meter.addBlock (loudChannels, 2, length);
    const auto stale = meter.read();
    EXPECT_EQ (stale.count[0], 0);
    EXPECT_EQ (stale.peak[0], 0.0f);
    EXPECT_EQ (stale.numChannels, 2);

    meter.addBlock (loudChannels, 2, length);
    const auto fresh = meter.read();
    EXPECT_EQ (fresh.count[0], length);
    EXPECT_EQ (fresh.peak[1], 0.9f);
}
