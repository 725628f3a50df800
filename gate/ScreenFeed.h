#pragma once

#include "gate/ScreenQueue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gate
{
// One column of the history screen.
struct ScreenColumn
{
    float inputDb = -120.0f;  // peak input over the column, with a 70 ms peak-hold decay
    float outputDb = -120.0f; // the same for the gate's output
    float gainDb = 0.0f;      // the deepest displayed gain of the column, 0 without attenuation
};

// Condenses the audio into about 120 columns a second for the history screen. The audio
// thread produces; the screen drains both queues, which advance together, one entry per column.
class ScreenFeed
{
public:
    void prepare (double sampleRate) noexcept;

    // Once per sample, after the output sample is written.
    void push (float inputPeak, float outputPeak, float displayedGainDb, bool open) noexcept
    {
        // The envelopes run across columns, so a loud peak fades over several of them.
        inputEnvelope = std::max (inputEnvelope * decayCoefficient, inputPeak);
        outputEnvelope = std::max (outputEnvelope * decayCoefficient, outputPeak);
        inputMaximum = std::max (inputMaximum, inputEnvelope);
        outputMaximum = std::max (outputMaximum, outputEnvelope);
        if (std::abs (displayedGainDb) > std::abs (gainExtreme))
            gainExtreme = displayedGainDb;
        openInColumn = openInColumn || open;

        if (++counter >= columnLength)
            publishColumn();
    }

    int getColumnLength() const noexcept { return columnLength; }

    ScreenQueue<ScreenColumn> levelQueue;
    ScreenQueue<std::uint8_t> stateQueue; // 1 when the gate was open at any sample of the column

private:
    void publishColumn() noexcept;

    int columnLength = 367;
    int counter = 0;
    float decayCoefficient = 0.0f;
    float inputEnvelope = 0.0f, outputEnvelope = 0.0f;
    float inputMaximum = 0.0f, outputMaximum = 0.0f;
    float gainExtreme = 0.0f;
    bool openInColumn = false;
};
} // namespace gate
