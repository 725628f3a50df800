/*
 * Turns a detector level into a target gain in dB for the gate. prepare derives rate-based
 * lengths, and reset sets the starting gain. setSettings converts milliseconds into samples and
 * coefficients, and starts a settle countdown when the style changes. close derives an automatic
 * release from how long the gate was open, and smoothTarget gives the expansion curve with a soft
 * knee.
 */
#include "gate/GainComputer.h"

#include "gate/Levels.h"

#include <algorithm>
#include <cmath>

namespace gate
{
void GainComputer::prepare (double newSampleRate, int newWindowLength) noexcept
{
    sampleRate = (float) newSampleRate;
    windowLength = newWindowLength;
    // At 48 kHz this is 28800 samples, and settleLength is 4800.
    maximumOpenDuration = (int) (0.6f * sampleRate);
    settleLength = (int) (sampleRate * 0.1f);
    settleCoefficient = onePoleCoefficient (0.02f, sampleRate);
}

void GainComputer::reset (Style newStyle, float newRange) noexcept
{
    open = false;
    holdCounter = openDuration = styleSettle = 0;
    autoReleaseCoefficient = onePoleCoefficient (0.04f, sampleRate);
    style = newStyle;
    // A ducker starts at unity gain; every other style starts fully down by the range.
    gainDb = style == Style::ducker ? 0.0f : -newRange;
}

void GainComputer::setSettings (const Settings& settings) noexcept
{
    if (settings.style != style)
    {
        styleSettle = settleLength;
        style = settings.style;
    }

    threshold = settings.threshold;
    closeLine = settings.threshold - settings.hysteresis;
    range = settings.range;
    ratio = settings.ratio;
    // The peak window already holds every peak for its own length.
    holdSamples = std::max (0, (int) (settings.holdMs * 0.001f * sampleRate) - windowLength);
    attackCoefficient = onePoleCoefficient (settings.attackMs * 0.001f, sampleRate);
    releaseCoefficient = onePoleCoefficient (settings.releaseMs * 0.001f, sampleRate);
    autoRelease = settings.autoRelease;
}

void GainComputer::close() noexcept
{
    open = false;
    // 40 ms after a short hit, growing to 600 ms for an opening of 0.6 s or more.
    const auto q = std::clamp ((float) openDuration / (0.6f * sampleRate), 0.0f, 1.0f);
    // For example open for 0.3 s gives q 0.5 and a 320 ms release.
    const auto releaseMs = 40.0f + 560.0f * q;
    autoReleaseCoefficient = onePoleCoefficient (releaseMs * 0.001f, sampleRate);
    openDuration = 0;
}

float GainComputer::smoothTarget (float thresholdDb, float envelopeDb, float expansionRatio, float rangeDb) noexcept
{
    const auto slope = std::max (expansionRatio, 1.0f) - 1.0f;
    const auto floor = -std::abs (rangeDb);
    const auto below = thresholdDb - envelopeDb;

    // A 6 dB knee centred on the threshold. With ratio 2.5 and the envelope at the threshold, the
    // gain is -1.5 × 9 / 12 = -1.125 dB; at 3 dB below, both formulas give -4.5 dB.
    if (below < -3.0f)
        return 0.0f;
    if (below <= 3.0f)
        return std::max (floor, -slope * (below + 3.0f) * (below + 3.0f) / 12.0f);
    return std::max (floor, -slope * below);
}
} // namespace gate
