#pragma once

#include "gate/dsp/GateParameterTable.h"
#include "gate/dsp/Levels.h"
#include "gate/dsp/PeakWindow.h"

#include <algorithm>
#include <cstdint>

namespace gate
{
// Decides, sample by sample, how far the gate attenuates: an open/closed detector with
// hysteresis and hold, a target per style, and a one-pole glide toward it. Auto release
// closes faster after short openings than after long ones.
class GainComputer
{
public:
    // The parameter values of one block, in their own units (dB, ms, ratio).
    struct Settings
    {
        float threshold = defaultOf (ids::threshold), hysteresis = defaultOf (ids::hysteresis),
              range = defaultOf (ids::range), ratio = defaultOf (ids::ratio);
        float attackMs = defaultOf (ids::attack), holdMs = defaultOf (ids::hold), releaseMs = defaultOf (ids::release);
        bool autoRelease = false;
        Style style = (Style) defaultOf (ids::style);

        // From one block's parameter values; a release at or below autoReleaseCeilingMs selects
        // auto release, whatever the mirror switch says.
        static Settings of (const ParameterValues& values, float autoReleaseCeilingMs) noexcept;

        bool operator== (const Settings& other) const noexcept
        {
            return threshold == other.threshold && hysteresis == other.hysteresis && range == other.range
                   && ratio == other.ratio && attackMs == other.attackMs && holdMs == other.holdMs
                   && releaseMs == other.releaseMs && autoRelease == other.autoRelease && style == other.style;
        }
    };

    // windowLength is the key's peak window, which already holds each peak that long.
    void prepare (double sampleRate, int windowLength) noexcept;
    // A gate starts shut, a ducker unducked.
    void reset (Style style, float range) noexcept;
    // Once per block. A style change slows the glide for a while so the switch never jumps.
    void setSettings (const Settings& settings) noexcept
    {
        // Most blocks bring the settings last applied again, which would change nothing.
        if (! hasApplied || ! (settings == applied))
            apply (settings);
    }

    // windowDb drives the detector; envelope (linear) shapes the Smooth curve, and is only
    // converted to dB when that curve is in use.
    float process (float windowDb, float envelope) noexcept
    {
        updateDetector (windowDb);
        return glide (targetFor (envelope));
    }

    // The same over a chunk of key peaks, with the decisions taken from crossing to crossing
    // in linear amplitude: `window` holds the peaks before the chunk, and `envelope` the key
    // envelope of each sample (read by the Smooth style only). Writes each sample's gain in
    // dB and open flag, and returns true when the gain held one value over the whole chunk.
    bool processBlock (const float* keyPeaks, const float* envelope, int numSamples, const PeakWindow& window,
                       float* gains, std::uint8_t* openFlags) noexcept;

    float getGainDb() const noexcept { return gainDb; }
    bool isOpen() const noexcept { return open; }

    // The Smooth expander's curve bends over this much either side of the threshold.
    static constexpr float smoothKneeHalfWidthDb = 3.0f;
    // The Smooth expander while closed: ratio below the soft knee, limited by the range.
    static float smoothTarget (float thresholdDb, float envelopeDb, float expansionRatio, float rangeDb) noexcept;

private:
    void apply (const Settings& settings) noexcept;

    float glide (float target) noexcept
    {
        // Releasing means heading for attenuation on a gate and for recovery on a ducker.
        const auto releasing = style == Style::ducker ? gainDb <= target : target <= gainDb;
        auto coefficient = releasing ? (autoRelease ? autoReleaseCoefficient : releaseCoefficient) : attackCoefficient;

        if (styleSettle > 0)
        {
            coefficient = std::max (coefficient, settleCoefficient);
            --styleSettle;
        }

        gainDb = (gainDb - target) * coefficient + target;
        return gainDb;
    }

    // Glides over samples [begin, end) of a chunk in the present detector state.
    void glideRun (int begin, int end, const float* envelope, float* gains, bool& steady) noexcept;
    void openRun (int begin, int end, const float* envelope, float* gains, std::uint8_t* openFlags, bool& steady) noexcept;

    void updateDetector (float windowDb) noexcept
    {
        if (windowDb >= threshold)
        {
            open = true;
            holdCounter = holdSamples;
            countOpen();
        }
        else if (open)
        {
            if (windowDb >= closeLine)
            {
                holdCounter = holdSamples;
                countOpen();
            }
            else if (holdCounter >= 1)
            {
                --holdCounter;
                countOpen();
            }
            else
            {
                close();
            }
        }
    }

    float targetFor (float envelope) const noexcept
    {
        switch (style)
        {
            case Style::classic: return open ? 0.0f : -range;
            case Style::smooth: return open ? 0.0f : smoothTarget (threshold, levelToDb (envelope), ratio, range);
            case Style::ducker: return open ? -range : 0.0f;
        }
        return 0.0f;
    }

    void countOpen() noexcept { openDuration = std::min (openDuration + 1, maximumOpenDuration); }
    void close() noexcept;

    float sampleRate = 44100.0f;
    int windowLength = 1, maximumOpenDuration = 26460, settleLength = 4410;
    float settleCoefficient = 0.0f;

    // Per block.
    float threshold = defaultOf (ids::threshold), closeLine = threshold - defaultOf (ids::hysteresis),
          range = defaultOf (ids::range), ratio = defaultOf (ids::ratio);
    // The window peak that opens the gate and the one that keeps refilling its hold.
    float openLevel = 0.0f, holdLevel = 0.0f;
    int holdSamples = 0;
    float attackMs = -1.0f, releaseMs = -1.0f, attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    bool autoRelease = false;
    Style style = Style::classic;
    Settings applied;
    bool hasApplied = false;

    // Per sample.
    bool open = false;
    int holdCounter = 0, openDuration = 0, styleSettle = 0;
    float autoReleaseCoefficient = 0.0f;
    float gainDb = -defaultOf (ids::range); // shut
};
} // namespace gate
