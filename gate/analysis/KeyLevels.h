#pragma once

#include "gate/analysis/KeyFilterBank.h"
#include "gate/dsp/Levels.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace pallix
{
// How loud the key gets, as the gate hears it (after the key filters, the louder channel
// each sample), summed up from 10 ms windows: their RMS says how loud a stretch is, their
// peak what the gate's 5 ms peak detector sees of it. Levels in dBFS.
//
// Every figure comes from the whole distribution of the windows, never from stretches picked
// by a first guess: the floor is the lowest dense cluster of window levels, wherever the
// words are; the activity is anchored to the loudest windows, wherever the floor is.
struct KeyLevels
{
    static constexpr float windowSeconds = 0.01f;
    // Windows quieter than this are digital silence (padding, muted takes), not a floor.
    static constexpr float silenceDb = gate::silenceDb;
    // Fewer windows than this this far above the floor: a steady level, nothing to gate.
    static constexpr float aboveFloorDb = 10.0f;
    // The activity: windows within this of the loudest 1 %.
    static constexpr float activityDepthDb = 10.0f;
    // A floor with most of its energy below this is hum or rumble.
    static constexpr float lowFloorHz = 150.0f;
    // The key low cuts tried against such a floor.
    static constexpr std::array<float, 5> lowCutsTried { 100.0f, 150.0f, 200.0f, 300.0f, 400.0f };

    int windows = 0, windowsAboveFloor = 0;
    float floorDb = -120.0f;         // median RMS of the lowest dense cluster of windows
    float floorSpreadDb = 0.0f;      // that cluster's spread below its median, as one standard deviation
    float floorPeakDb = -120.0f;     // the floor's loudest peaks: floor + 99th percentile crest of its clean windows + spread
    float floorPeakSpreadDb = 0.0f;  // how far those stand above the floor's typical peak
    float activityDb = -120.0f;      // median RMS of the windows within activityDepthDb of the loudest 1 %
    float activityPeakDb = -120.0f;  // median peak of the same windows
    float loudestDb = -120.0f;       // loudest window's RMS
    float floorLowShare = 0.0f;      // share of the floor's energy below lowFloorHz
    float lowCutHz = 0.0f;           // the key low cut that parts floor and activity most; 0: none helps
    float lowCutGainDb = 0.0f;       // the separation it adds
    // When these levels are of the key through that low cut: the floor as recorded, which is
    // what the range takes down.
    std::optional<float> uncutFloorDb;

    float separationDb() const { return activityDb - floorDb; }
    // "Most" with a margin: the band's own filter lets some energy just above it through.
    bool floorIsLow() const { return floorLowShare >= 0.6f; }
};

class KeyLevelMeter
{
public:
    // `tryLowCuts`: also run the key through each of lowCutsTried, for lowCutHz; without it
    // (a third of the work) lowCutHz stays 0 and only floorLowShare tells a low floor.
    KeyLevelMeter (double sampleRate, int numChannels, float lowCutHz, float highCutHz, bool tryLowCuts = false);

    // What reads the path filtered alongside the low cut trials (see startLowCutTrials), chunk by
    // chunk: the bank that has just filtered the chunk, the path's index in it and the chunk's length.
    using AlongsideReader = std::function<void (const KeyFilterBank& filtered, std::size_t path, int numSamples)>;

    // Feeds the next samples of the audio (one or two channels) as the key.
    void process (const float* const* channels, int numSamples, const AlongsideReader& alongside = {});

    // One window measured elsewhere (Learn's tap on the audio thread), as process() closes
    // one: the key's mean square and peak, then each band's mean square, in bandCutoffs order.
    void addWindow (double meanSquare, float peak, const float* bandMeanSquares);

    KeyLevels result() const;

    // With tryLowCuts, of the audio process() was fed: the levels a meter whose low cut was
    // `trialCutHz` (an entry of lowCutsTried above the meter's own) would have read, as one
    // reading of the audio, without their floor kind.
    KeyLevels levelsThrough (float trialCutHz) const;

    // Without tryLowCuts, for a second reading of the same audio: from here on process()
    // measures the key through each of lowCutsTried alone, and result() names the best. The
    // filters can run one more path (low and high cut) for another reader in the lanes the
    // trials leave free, so the reading needs no filters of its own.
    void startLowCutTrials (std::optional<std::pair<float, float>> alongside = std::nullopt);

    // The key filters of band `band`: [0] below lowFloorHz, then one per entry of lowCutsTried.
    static std::pair<float, float> bandCutoffs (size_t band, float lowCutHz, float highCutHz);
    static constexpr size_t bandsWhenTrying = 1 + KeyLevels::lowCutsTried.size();

private:
    // One path's 10 ms windows: the mean square of its key peaks, and for the key (and the
    // trial low cuts of a first reading, for levelsThrough) their levels in dB too.
    struct Windows
    {
        bool keepsLevels = false;
        std::vector<float> meanSquares, rmsDb, peakDb;

        void close (double meanSquare, float peak);
    };

    // The key, then the bands: [0] below lowFloorHz; then, when trying them, one per entry of lowCutsTried.
    const Windows& key() const { return paths.front(); }
    const Windows& band (size_t b) const { return paths[b + 1]; }
    size_t numBands() const { return paths.size() - 1; }

    double sampleRate;
    int numChannels, windowLength;
    float lowCutHz, highCutHz;
    std::vector<Windows> paths;
    // The paths process() measures, from this one on, through `filters`.
    size_t firstMeasured = 0;
    bool filtersAlongside = false; // the bank's last path, for process()'s reader
    KeyFilterBank filters;
    int inWindow = 0;
};
} // namespace pallix
