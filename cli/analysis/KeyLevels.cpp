/*
 * Measures the level of the filtered key signal in fixed windows and derives the floor, the
 * floor's peak and the activity level from them. process copies each block, filters the copy and
 * folds the louder channel's samples into running window sums. Each full window adds one RMS value
 * and one peak, both in dB. result reads only completed windows, so a partial window at the end
 * never counts.
 */
#include "cli/analysis/KeyLevels.h"

#include <algorithm>
#include <cmath>

namespace pallix
{
namespace
{
// The value below which `fraction` of the values lie (nearest rank); sorts its copy.
float percentile (std::vector<float> values, double fraction)
{
    // With no values the answer is -120 dB, for example when no window qualifies as a floor peak.
    if (values.empty())
        return -120.0f;
    // Nearest rank: ten values at fraction 0.1 give floor(0.9 + 0.5) = 1, the second smallest.
    const auto rank = (std::size_t) std::floor (fraction * (double) (values.size() - 1) + 0.5);
    // nth_element puts only that rank in place, which avoids a full sort.
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) rank, values.end());
    return values[rank];
}
} // namespace

KeyLevelMeter::KeyLevelMeter (double sampleRate, int channels, float lowCutHz, float highCutHz)
    : numChannels (std::clamp (channels, 1, 2)),
      windowLength (std::max (1, (int) std::lround (sampleRate * KeyLevels::windowSeconds)))
{
    keyPath.prepare (sampleRate);
    keyPath.setCutoffs (lowCutHz, highCutHz);
}

void KeyLevelMeter::process (const float* const* channels, int numSamples)
{
    float* key[2] {};
    for (int c = 0; c < numChannels; ++c)
    {
        // The filter works on the copy in place, which leaves the caller's audio unchanged.
        scratch[c].assign (channels[c], channels[c] + numSamples);
        key[c] = scratch[c].data();
    }
    keyPath.filter (key, numChannels, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        // Each sample takes the louder channel, so stereo reads as its stronger side.
        auto peak = std::abs (key[0][i]);
        if (numChannels == 2)
            peak = std::max (peak, std::abs (key[1][i]));

        sumOfSquares += (double) peak * peak;
        windowPeak = std::max (windowPeak, peak);
        // inWindow and the running sums carry over between calls, so a window may span several
        // blocks.
        if (++inWindow == windowLength)
        {
            rmsDb.push_back (gate::levelToDb ((float) std::sqrt (sumOfSquares / windowLength)));
            peakDb.push_back (gate::levelToDb (windowPeak));
            sumOfSquares = 0.0;
            windowPeak = 0.0f;
            inWindow = 0;
        }
    }
}

KeyLevels KeyLevelMeter::result() const
{
    KeyLevels levels;
    levels.windows = (int) rmsDb.size();
    if (rmsDb.empty())
        return levels;
    levels.loudestDb = *std::max_element (rmsDb.begin(), rmsDb.end());

    std::vector<float> audible;
    for (const auto level : rmsDb)
        if (level > KeyLevels::silenceDb)
            audible.push_back (level);
    if (audible.empty())
        return levels;
    // The floor is the tenth percentile of the windows above silence.
    levels.floorDb = percentile (audible, 0.1);

    // A quiet window next to a loud one may hold the first milliseconds of an onset or the
    // last of a decay: its peak is not the floor's.
    const auto quietLimit = levels.floorDb + 6.0f;
    const auto isQuiet = [&] (size_t i) { return i >= rmsDb.size() || rmsDb[i] <= quietLimit; };
    std::vector<float> floorPeaks, active;
    for (size_t i = 0; i < rmsDb.size(); ++i)
    {
        // Both neighbours must be quiet too; a neighbour past the end counts as quiet, and the
        // first window has none before it.
        if (isQuiet (i) && (i == 0 || isQuiet (i - 1)) && isQuiet (i + 1))
            floorPeaks.push_back (peakDb[i]);
        // Windows at least activeAboveFloorDb above the floor are active; their median is the
        // activity, or the floor when none are active.
        if (rmsDb[i] >= levels.floorDb + KeyLevels::activeAboveFloorDb)
            active.push_back (rmsDb[i]);
    }
    // At the 0.999 rank this is almost the loudest quiet peak, which leaves out a rare outlier.
    levels.floorPeakDb = percentile (floorPeaks, 0.999);
    levels.activeWindows = (int) active.size();
    levels.activityDb = active.empty() ? levels.floorDb : percentile (active, 0.5);
    return levels;
}
} // namespace pallix
