#include "gate/analysis/KeyLevels.h"

#include <algorithm>
#include <cmath>

namespace pallix
{
namespace
{
// The value below which `fraction` of the values lie (nearest rank); sorts its copy.
float percentile (std::vector<float> values, double fraction)
{
    if (values.empty())
        return -120.0f;
    const auto rank = (std::size_t) std::floor (fraction * (double) (values.size() - 1) + 0.5);
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) rank, values.end());
    return values[rank];
}

float powerDb (double meanSquare) { return meanSquare > 0.0 ? (float) (10.0 * std::log10 (meanSquare)) : -120.0f; }

// The lowest level around which the windows crowd: the first level (in quarter-dB steps from
// the quietest window) with 5 % of the windows within 2 dB, climbed to the top of its hill.
// Word tails and breaths thin out above the floor; a floor, however short, is a crowd.
float lowestCrowd (const std::vector<float>& sorted)
{
    constexpr float halfWidth = 2.0f, step = 0.25f;
    const auto crowd = std::max<std::ptrdiff_t> (10, (std::ptrdiff_t) (0.05 * (double) sorted.size()));
    const auto around = [&] (float level)
    {
        return std::upper_bound (sorted.begin(), sorted.end(), level + halfWidth)
               - std::lower_bound (sorted.begin(), sorted.end(), level - halfWidth);
    };
    auto level = sorted.front();
    while (level < sorted.back() && around (level) < crowd)
        level += step;
    while (level < sorted.back() && around (level + step) >= around (level))
        level += step;
    return level;
}

// How one path's windows read: the levels, and which windows are the floor's and the activity's.
struct Reading
{
    KeyLevels levels;
    std::vector<size_t> floorWindows, activeWindows;
    bool audible = false; // any window above silence; without one, no floor to tell the kind of
};

Reading read (const std::vector<float>& rmsDb, const std::vector<float>& peakDb)
{
    Reading reading;
    auto& levels = reading.levels;
    levels.windows = (int) rmsDb.size();
    if (rmsDb.empty())
        return reading;
    levels.loudestDb = *std::max_element (rmsDb.begin(), rmsDb.end());

    std::vector<float> audible;
    for (const auto level : rmsDb)
        if (level > KeyLevels::silenceDb)
            audible.push_back (level);
    if (audible.empty())
        return reading;
    std::sort (audible.begin(), audible.end());

    // The floor: the median of its crowd, and how far the crowd spreads below it (the lower
    // half alone, which nothing louder than the floor reaches).
    const auto crowd = lowestCrowd (audible);
    std::vector<float> inCrowd, below;
    for (const auto level : audible)
        if (std::abs (level - crowd) <= 3.0f)
            inCrowd.push_back (level);
    levels.floorDb = percentile (inCrowd, 0.5);
    for (const auto level : audible)
        if (level <= levels.floorDb && level >= levels.floorDb - 6.0f)
            below.push_back (level);
    levels.floorSpreadDb = std::max (0.1f, levels.floorDb - percentile (below, 0.32));

    // The floor's peaks, from its clean windows: within its spread of its median, with
    // neighbours no louder, so no onset or decay lends them a peak. The loudest floor window
    // lies about one spread above those; its crest is theirs.
    const auto spread = levels.floorSpreadDb;
    const auto quietNeighbour = [&] (size_t i) { return i >= rmsDb.size() || rmsDb[i] <= levels.floorDb + 3.0f * spread + 1.0f; };
    std::vector<float> crests;
    for (size_t i = 0; i < rmsDb.size(); ++i)
    {
        const auto level = rmsDb[i];
        if (level < levels.floorDb - 3.0f * spread - 0.5f || level > levels.floorDb + spread + 0.5f)
            continue;
        reading.floorWindows.push_back (i);
        if ((i == 0 || quietNeighbour (i - 1)) && quietNeighbour (i + 1))
            crests.push_back (peakDb[i] - level);
    }
    const auto loudCrest = crests.empty() ? 12.0f : percentile (crests, 0.99);
    levels.floorPeakDb = levels.floorDb + loudCrest + spread;
    levels.floorPeakSpreadDb = loudCrest - (crests.empty() ? loudCrest : percentile (crests, 0.5)) + spread;

    // The activity: the loud windows, named by how far they lie under the loudest 1 % and never
    // by the floor, so that a louder room does not change it.
    const auto loud = percentile (audible, 0.99) - KeyLevels::activityDepthDb;
    std::vector<float> active, activePeaks;
    for (size_t i = 0; i < rmsDb.size(); ++i)
    {
        if (rmsDb[i] >= loud)
        {
            active.push_back (rmsDb[i]);
            activePeaks.push_back (peakDb[i]);
            reading.activeWindows.push_back (i);
        }
        if (rmsDb[i] >= levels.floorDb + KeyLevels::aboveFloorDb)
            ++levels.windowsAboveFloor;
    }
    levels.activityDb = percentile (active, 0.5);
    levels.activityPeakDb = percentile (activePeaks, 0.5);
    reading.audible = true;
    return reading;
}

// The key's own filters, then each band's.
std::vector<std::pair<float, float>> pathCutoffs (float lowCutHz, float highCutHz, bool tryLowCuts)
{
    std::vector<std::pair<float, float>> cutoffs { { lowCutHz, highCutHz } };
    for (size_t band = 0; band < (tryLowCuts ? KeyLevelMeter::bandsWhenTrying : 1); ++band)
        cutoffs.push_back (KeyLevelMeter::bandCutoffs (band, lowCutHz, highCutHz));
    return cutoffs;
}
} // namespace

KeyLevelMeter::KeyLevelMeter (double rate, int channels, float lowCut, float highCut, bool tryLowCuts)
    : sampleRate (rate),
      numChannels (std::clamp (channels, 1, 2)),
      windowLength (std::max (1, (int) std::lround (rate * KeyLevels::windowSeconds))),
      lowCutHz (lowCut),
      highCutHz (highCut),
      paths (1 + (tryLowCuts ? bandsWhenTrying : 1)),
      filters (rate, numChannels, pathCutoffs (lowCut, highCut, tryLowCuts))
{
    for (size_t i = 0; i < paths.size(); ++i)
        paths[i].keepsLevels = i != 1;
}

std::pair<float, float> KeyLevelMeter::bandCutoffs (size_t band, float lowCutHz, float highCutHz)
{
    if (band == 0)
        return { lowCutHz, std::min (highCutHz, KeyLevels::lowFloorHz) };
    return { std::max (lowCutHz, KeyLevels::lowCutsTried[band - 1]), highCutHz };
}

void KeyLevelMeter::Windows::close (double meanSquare, float peak)
{
    meanSquares.push_back ((float) meanSquare);
    if (keepsLevels)
    {
        rmsDb.push_back (powerDb (meanSquare));
        peakDb.push_back (gate::levelToDb (peak));
    }
}

void KeyLevelMeter::process (const float* const* channels, int numSamples, const AlongsideReader& alongside)
{
    for (int done = 0; done < numSamples;)
    {
        const auto count = std::min ({ KeyFilterBank::chunkSize, numSamples - done, windowLength - inWindow });
        const float* chunk[2] = { channels[0] + done, channels[numChannels - 1] + done };
        filters.process (chunk, count);
        if (filtersAlongside && alongside)
            alongside (filters, paths.size() - firstMeasured, count);
        done += count;
        inWindow += count;
        if (inWindow < windowLength)
            continue;

        for (size_t p = firstMeasured; p < paths.size(); ++p)
            paths[p].close (filters.sumOfSquares (p - firstMeasured) / windowLength, filters.largest (p - firstMeasured));
        filters.restartWindow();
        inWindow = 0;
    }
}

void KeyLevelMeter::startLowCutTrials (std::optional<std::pair<float, float>> alongside)
{
    std::vector<std::pair<float, float>> cutoffs;
    for (size_t band = 1; band < bandsWhenTrying; ++band)
        cutoffs.push_back (bandCutoffs (band, lowCutHz, highCutHz));
    firstMeasured = paths.size();
    paths.resize (paths.size() + cutoffs.size());
    filtersAlongside = alongside.has_value();
    if (alongside)
        cutoffs.push_back (*alongside);
    filters = KeyFilterBank (sampleRate, numChannels, cutoffs);
    inWindow = 0;
}

void KeyLevelMeter::addWindow (double meanSquare, float peak, const float* bandMeanSquares)
{
    for (size_t b = 0; b < numBands(); ++b)
        paths[b + 1].meanSquares.push_back (bandMeanSquares[b]);
    paths.front().close (meanSquare, peak);
}

KeyLevels KeyLevelMeter::result() const
{
    const auto [measured, floorWindows, activeWindows, audible] = read (key().rmsDb, key().peakDb);
    auto levels = measured;
    if (! audible)
        return levels;

    // What kind of floor: its energy below lowFloorHz, and the low cut that would widen the
    // separation most, each band's energy over the floor's and the activity's windows.
    const auto energyDb = [] (const std::vector<float>& meanSquare, const std::vector<size_t>& at)
    {
        double sum = 0.0;
        for (const auto i : at)
            sum += i < meanSquare.size() ? meanSquare[i] : 0.0f;
        return powerDb (sum / (double) std::max<size_t> (1, at.size()));
    };
    const auto floorEnergy = energyDb (key().meanSquares, floorWindows), activeEnergy = energyDb (key().meanSquares, activeWindows);
    levels.floorLowShare = std::clamp (std::pow (10.0f, (energyDb (band (0).meanSquares, floorWindows) - floorEnergy) / 10.0f), 0.0f, 1.0f);
    if (levels.floorIsLow())
    {
        for (size_t i = 0; i + 1 < numBands(); ++i)
        {
            const auto& trial = band (i + 1).meanSquares;
            const auto gain = (energyDb (trial, activeWindows) - activeEnergy) - (energyDb (trial, floorWindows) - floorEnergy);
            // A higher cut takes more of the words' own low end: it has to earn its place.
            if (gain > levels.lowCutGainDb + 2.0f)
            {
                levels.lowCutGainDb = gain;
                levels.lowCutHz = KeyLevels::lowCutsTried[i];
            }
        }
        if (levels.lowCutGainDb < 3.0f)
            levels.lowCutHz = levels.lowCutGainDb = 0.0f;
    }
    return levels;
}

KeyLevels KeyLevelMeter::levelsThrough (float trialCutHz) const
{
    const auto& tried = KeyLevels::lowCutsTried;
    const auto trial = (size_t) (std::find (tried.begin(), tried.end(), trialCutHz) - tried.begin());
    return read (band (trial + 1).rmsDb, band (trial + 1).peakDb).levels;
}
} // namespace pallix
