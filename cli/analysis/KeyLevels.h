#pragma once

#include "gate/KeyPath.h"

#include <vector>

namespace pallix
{
// How loud the key gets, as the gate hears it (after the key filters, the louder channel
// each sample), summed up from 10 ms windows: their RMS says how loud a stretch is, their
// peak what the gate's 5 ms peak detector sees of it. Levels in dBFS.
struct KeyLevels
{
    static constexpr float windowSeconds = 0.01f;
    // Windows quieter than this are digital silence (padding, muted takes), not a floor.
    static constexpr float silenceDb = -100.0f;
    // A window counts as active this far above the floor.
    static constexpr float activeAboveFloorDb = 10.0f;

    int windows = 0, activeWindows = 0;
    float floorDb = -120.0f;     // 10th percentile RMS of the windows that are not silence
    float floorPeakDb = -120.0f; // 99.9th percentile peak of the windows within 6 dB of the floor, as their neighbours
    float activityDb = -120.0f;  // median RMS of the active windows
    float loudestDb = -120.0f;   // loudest window's RMS
};

class KeyLevelMeter
{
public:
    KeyLevelMeter (double sampleRate, int numChannels, float lowCutHz, float highCutHz);

    // Feeds the next samples of the audio (one or two channels) as the key.
    void process (const float* const* channels, int numSamples);

    KeyLevels result() const;

private:
    gate::KeyPath keyPath;
    int numChannels, windowLength;
    std::vector<float> scratch[2];

    double sumOfSquares = 0.0;
    float windowPeak = 0.0f;
    int inWindow = 0;
    std::vector<float> rmsDb, peakDb;
};
} // namespace pallix
