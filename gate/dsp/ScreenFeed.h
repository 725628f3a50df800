#pragma once

#include "gate/dsp/DecayingPeak.h"
#include "gate/dsp/Levels.h"
#include "gate/dsp/ScreenQueue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gate
{
// One column of the history screen.
struct ScreenColumn
{
    float inputDb = floorDb;  // peak input over the column, with a 70 ms peak-hold decay
    float outputDb = floorDb; // the same for the gate's output
    float gainDb = 0.0f;      // the deepest displayed gain of the column, 0 without attenuation
};

// Condenses the audio into columns for the history screen. The audio thread produces; the
// screen drains both queues, which advance together, one entry per column.
class ScreenFeed
{
public:
    // The screen scrolls by this many columns a second, whatever the sample rate.
    static constexpr double columnsPerSecond = 120.0;

    // Off the audio thread: the envelopes' tables are made, under a lock, on first use.
    void prepare (double sampleRate);

    // Once per sample, after the output sample is written.
    void push (float inputPeak, float outputPeak, float displayedGainDb, bool open) noexcept
    {
        // The envelopes run across columns, so a loud peak fades over several of them.
        inputMaximum = std::max (inputMaximum, inputEnvelope.push (inputPeak));
        outputMaximum = std::max (outputMaximum, outputEnvelope.push (outputPeak));
        if (std::abs (displayedGainDb) > std::abs (gainExtreme))
            gainExtreme = displayedGainDb;
        openInColumn = openInColumn || open;

        if (++counter >= columnLength)
            publishColumn();
    }

    // The displayed gains of a run: in dB, or as the linear gains whose dB values they are
    // (while mixing, when only the deepest of a column is ever converted). Never positive.
    struct DisplayedGains
    {
        const float* values;
        bool linear;
    };

    // The same as push over a run of at most DecayingPeak::maximumRun samples, a column
    // piece at a time with vectorised reductions.
    void pushBlock (const float* inputPeaks, const float* outputPeaks, DisplayedGains gains, const std::uint8_t* open,
                    int numSamples) noexcept;

    int getColumnLength() const noexcept { return columnLength; }

    // Whether a column finished now would be kept; full queues mean no screen is draining them.
    bool hasRoom() const noexcept { return levelQueue.hasRoom() && stateQueue.hasRoom(); }
    // Forgets the column in progress and the envelopes, for a feed that skipped audio while
    // its queues were full: the next column starts afresh.
    void restartColumn() noexcept;

    ScreenQueue<ScreenColumn> levelQueue;
    ScreenQueue<std::uint8_t> stateQueue; // 1 when the gate was open at any sample of the column

private:
    void publishColumn() noexcept;

    int columnLength = 367;
    int counter = 0;
    DecayingPeak inputEnvelope, outputEnvelope;
    float inputMaximum = 0.0f, outputMaximum = 0.0f;
    float gainExtreme = 0.0f;
    bool openInColumn = false;
};
} // namespace gate
