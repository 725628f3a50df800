#include "gate/dsp/GainComputer.h"

#include "gate/dsp/VectorMath.h"
#include "gate/dsp/Levels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gate
{
GainComputer::Settings GainComputer::Settings::of (const ParameterValues& values, float autoReleaseCeilingMs) noexcept
{
    const auto value = [&values] (const char* id) { return values[parameterIndex (id)]; };
    Settings settings;
    settings.threshold = value (ids::threshold);
    settings.hysteresis = value (ids::hysteresis);
    settings.range = value (ids::range);
    settings.ratio = value (ids::ratio);
    settings.attackMs = value (ids::attack);
    settings.holdMs = value (ids::hold);
    settings.releaseMs = value (ids::release);
    settings.autoRelease = settings.releaseMs <= autoReleaseCeilingMs;
    settings.style = (Style) (int) value (ids::style);
    return settings;
}

void GainComputer::prepare (double newSampleRate, int newWindowLength) noexcept
{
    sampleRate = (float) newSampleRate;
    windowLength = newWindowLength;
    maximumOpenDuration = (int) (0.6f * sampleRate);
    settleLength = (int) (sampleRate * 0.1f);
    settleCoefficient = onePoleCoefficient (0.02f, sampleRate);
    attackMs = releaseMs = -1.0f; // the next settings compute both coefficients afresh
    hasApplied = false;
}

void GainComputer::reset (Style newStyle, float newRange) noexcept
{
    open = false;
    holdCounter = openDuration = styleSettle = 0;
    autoReleaseCoefficient = onePoleCoefficient (0.04f, sampleRate);
    style = newStyle;
    gainDb = style == Style::ducker ? 0.0f : -newRange;
    hasApplied = false;
}

void GainComputer::apply (const Settings& settings) noexcept
{
    applied = settings;
    hasApplied = true;

    if (settings.style != style)
    {
        styleSettle = settleLength;
        style = settings.style;
    }

    const auto newCloseLine = settings.threshold - settings.hysteresis;
    if (settings.threshold != threshold || newCloseLine != closeLine || openLevel == 0.0f)
    {
        openLevel = levelReaching (settings.threshold);
        // The hold refills while the level stays at or above the close line, or the threshold.
        holdLevel = levelReaching (std::min (settings.threshold, newCloseLine));
    }
    threshold = settings.threshold;
    closeLine = newCloseLine;
    range = settings.range;
    ratio = settings.ratio;
    // The peak window already holds every peak for its own length.
    holdSamples = std::max (0, (int) (settings.holdMs * 0.001f * sampleRate) - windowLength);
    // The exponentials only when a time moved: most blocks change nothing.
    if (settings.attackMs != attackMs)
    {
        attackMs = settings.attackMs;
        attackCoefficient = onePoleCoefficient (attackMs * 0.001f, sampleRate);
    }
    if (settings.releaseMs != releaseMs)
    {
        releaseMs = settings.releaseMs;
        releaseCoefficient = onePoleCoefficient (releaseMs * 0.001f, sampleRate);
    }
    autoRelease = settings.autoRelease;
}

bool GainComputer::processBlock (const float* keyPeaks, const float* envelope, int numSamples, const PeakWindow& window,
                                float* gains, std::uint8_t* openFlags) noexcept
{
    // Sample indices relative to the chunk; peaks before it are negative, and a level the
    // window never reached is older than any window. The window is searched only for what the
    // chunk's path needs: an open gate that stays open never asks when it could have opened.
    // The usual chunk of an open gate: every peak refills the hold, so it stays open throughout
    // and nothing needs finding, neither in the window nor in the chunk.
    if (open && numSamples > 0 && vec::smallest (keyPeaks, numSamples, holdLevel) >= holdLevel)
    {
        auto steady = true;
        openRun (0, numSamples, envelope, gains, openFlags, steady);
        holdCounter = holdSamples;
        return steady;
    }

    constexpr int never = std::numeric_limits<int>::min() / 2, unknown = std::numeric_limits<int>::max();
    auto lastOpening = unknown, lastHolding = unknown;
    const auto newestBefore = [&window] (int& newest, float level) {
        if (newest == unknown)
        {
            const auto age = window.ageOfNewestAtOrAbove (level);
            newest = age < 0 ? never : -1 - age;
        }
        return newest;
    };

    // While open, the gate closes W + H samples after the last peak at the hold level (the
    // window, then the hold counting down), or when a countdown already running ends.
    const auto countdownAfter = [this] (int peak) { return peak + windowLength + holdSamples; };
    auto closesAt = 0;
    if (open)
        closesAt = 0 - newestBefore (lastHolding, holdLevel) < windowLength ? countdownAfter (lastHolding) : holdCounter;
    auto steady = true;

    int j = 0;
    while (j < numSamples)
    {
        if (! open)
        {
            // Closed until the window first holds a peak at the threshold.
            const auto opensAt = j - newestBefore (lastOpening, openLevel) < windowLength
                                     ? j
                                     : vec::firstAtOrAbove (keyPeaks, j, numSamples, openLevel);
            std::fill (openFlags + j, openFlags + opensAt, std::uint8_t { 0 });
            glideRun (j, opensAt, envelope, gains, steady);
            if (opensAt == numSamples)
                break;

            open = true;
            if (keyPeaks[opensAt] >= openLevel)
                lastHolding = opensAt;
            closesAt = countdownAfter (newestBefore (lastHolding, holdLevel));
            j = opensAt;
        }

        // A newer peak at the hold level refills the hold, up to and including the sample the
        // countdown would end on: the window already holds that sample's peak.
        const auto searchEnd = std::min (closesAt, numSamples);
        const auto refill = vec::lastAtOrAbove (keyPeaks, j, std::min (closesAt + 1, numSamples), holdLevel);
        if (refill >= j)
        {
            openRun (j, refill + 1, envelope, gains, openFlags, steady);
            lastHolding = refill;
            closesAt = countdownAfter (refill);
            j = refill + 1;
            continue;
        }

        openRun (j, searchEnd, envelope, gains, openFlags, steady);
        if (closesAt >= numSamples)
            break;

        close();
        holdCounter = 0;
        openFlags[closesAt] = 0;
        glideRun (closesAt, closesAt + 1, envelope, gains, steady);
        j = closesAt + 1;
    }

    if (open)
        holdCounter = numSamples - 1 - lastHolding < windowLength ? holdSamples : closesAt - numSamples;

    return steady;
}

void GainComputer::openRun (int begin, int end, const float* envelope, float* gains, std::uint8_t* openFlags,
                            bool& steady) noexcept
{
    std::fill (openFlags + begin, openFlags + end, std::uint8_t { 1 });
    openDuration = std::min (openDuration + (end - begin), maximumOpenDuration);
    glideRun (begin, end, envelope, gains, steady);
}

void GainComputer::glideRun (int begin, int end, const float* envelope, float* gains, bool& steady) noexcept
{
    if (style == Style::smooth && ! open)
    {
        for (int j = begin; j < end; ++j)
        {
            const auto before = gainDb;
            gains[j] = glide (smoothTarget (threshold, levelToDb (envelope[j]), ratio, range));
            steady = steady && gainDb == before;
        }
        return;
    }

    // The target holds over the run. Once a step leaves the gain where it was, every later
    // step does too: the rest of the run is that value.
    const auto target = targetFor (0.0f);
    for (int j = begin; j < end; ++j)
    {
        const auto before = gainDb;
        const auto settling = styleSettle > 0;
        gains[j] = glide (target);
        if (! settling && gainDb == before)
        {
            std::fill (gains + j + 1, gains + end, gainDb);
            return;
        }
        steady = false;
    }
}

void GainComputer::close() noexcept
{
    open = false;
    // 40 ms after a short hit, growing to 600 ms for an opening of 0.6 s or more.
    const auto q = std::clamp ((float) openDuration / (0.6f * sampleRate), 0.0f, 1.0f);
    const auto autoReleaseMs = 40.0f + 560.0f * q;
    autoReleaseCoefficient = onePoleCoefficient (autoReleaseMs * 0.001f, sampleRate);
    openDuration = 0;
}

float GainComputer::smoothTarget (float thresholdDb, float envelopeDb, float expansionRatio, float rangeDb) noexcept
{
    const auto slope = std::max (expansionRatio, 1.0f) - 1.0f;
    const auto floor = -std::abs (rangeDb);
    const auto below = thresholdDb - envelopeDb;

    constexpr auto knee = smoothKneeHalfWidthDb;
    if (below < -knee)
        return 0.0f;
    if (below <= knee)
        return std::max (floor, -slope * (below + knee) * (below + knee) / (4.0f * knee));
    return std::max (floor, -slope * below);
}
} // namespace gate
