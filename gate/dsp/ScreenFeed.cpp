#include "gate/dsp/ScreenFeed.h"

#include "gate/dsp/VectorMath.h"
#include "gate/dsp/Levels.h"

#include <algorithm>
#include <cmath>

namespace gate
{
void ScreenFeed::prepare (double sampleRate)
{
    columnLength = std::max (1, (int) (sampleRate / columnsPerSecond));
    const auto decay = onePoleCoefficient (0.07f, (float) sampleRate);
    inputEnvelope.prepare (decay);
    outputEnvelope.prepare (decay);
    restartColumn();
}

void ScreenFeed::restartColumn() noexcept
{
    counter = 0;
    inputEnvelope.reset();
    outputEnvelope.reset();
    inputMaximum = outputMaximum = 0.0f;
    gainExtreme = 0.0f;
    openInColumn = false;
}

void ScreenFeed::pushBlock (const float* inputPeaks, const float* outputPeaks, DisplayedGains gains,
                            const std::uint8_t* open, int numSamples) noexcept
{
    for (int i = 0; i < numSamples;)
    {
        const auto run = std::min (numSamples - i, columnLength - counter);
        inputMaximum = std::max (inputMaximum, inputEnvelope.advance (inputPeaks + i, run));
        outputMaximum = std::max (outputMaximum, outputEnvelope.advance (outputPeaks + i, run));

        // All gains are at or below 0 dB, so the deepest is the one of largest magnitude.
        const auto deepest = gains.linear ? levelToDb (vec::smallest (gains.values + i, run, 1.0f))
                                          : vec::smallest (gains.values + i, run, 0.0f);
        if (std::abs (deepest) > std::abs (gainExtreme))
            gainExtreme = deepest;
        openInColumn = openInColumn || vec::any (open + i, run);

        i += run;
        counter += run;
        if (counter >= columnLength)
            publishColumn();
    }
}

void ScreenFeed::publishColumn() noexcept
{
    // Into both queues or neither: a column kept by one queue only would shift the state
    // stripe against the levels for the rest of the session. Only this thread fills them,
    // so room seen here is still there for the push.
    if (levelQueue.hasRoom() && stateQueue.hasRoom())
    {
        levelQueue.push ({ levelToDb (inputMaximum), levelToDb (outputMaximum), gainExtreme });
        stateQueue.push (openInColumn ? 1 : 0);
    }

    inputMaximum = outputMaximum = 0.0f;
    gainExtreme = 0.0f;
    openInColumn = false;
    counter = 0;
}
} // namespace gate
