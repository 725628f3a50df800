/*
 * Sets the column length and peak-hold decay for a sample rate, and hands each finished column to
 * both screen queues before clearing the column's totals.
 */
#include "gate/ScreenFeed.h"

#include "gate/Levels.h"

#include <algorithm>
#include <cmath>

namespace gate
{
// At 44.1 kHz a column is 367 samples, since 367.5 is truncated.
void ScreenFeed::prepare (double sampleRate) noexcept
{
    // The screen assumes exactly 120 columns a second.
    columnLength = std::max (1, (int) (sampleRate / 120.0));
    decayCoefficient = onePoleCoefficient (0.07f, (float) sampleRate);
    counter = 0;
    inputEnvelope = outputEnvelope = 0.0f;
    inputMaximum = outputMaximum = 0.0f;
    gainExtreme = 0.0f;
    openInColumn = false;
}

void ScreenFeed::publishColumn() noexcept
{
    levelQueue.push ({ levelToDb (inputMaximum), levelToDb (outputMaximum), gainExtreme });
    stateQueue.push (openInColumn ? 1 : 0);

    // The envelopes are not cleared, so a peak keeps decaying into the next column.
    inputMaximum = outputMaximum = 0.0f;
    gainExtreme = 0.0f;
    openInColumn = false;
    counter = 0;
}
} // namespace gate
