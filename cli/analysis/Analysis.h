#pragma once

#include "gate/analysis/SettingsSuggestion.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace pallix
{
// Everything analyze reports about one file.
struct FileAnalysis
{
    juce::int64 lengthInSamples = 0;
    double sampleRate = 0.0;
    int channels = 0;
    float samplePeak = 0.0f, truePeak = 0.0f; // linear
    int truePeakOversampling = 1;
    std::optional<double> loudnessLufs;
    KeyLevels key;

    // The suggestion with the share of time the gate would be open with it (for Ducker:
    // ducking), or why there is none.
    std::optional<SuggestedSettings> suggestion;
    double openShare = 0.0;
    juce::String noSuggestion;
    juce::StringArray warnings; // what the reader found wrong with the file

    double seconds() const { return sampleRate > 0.0 ? (double) lengthInSamples / sampleRate : 0.0; }
};

// Reads the whole file once to measure it and, with a suggestion or a low floor, once more to
// run the gate's own detector with the suggested settings and to try the key low cuts.
// Returns false when the reader fails.
bool analyseFile (const juce::File& file, const GateChoice& choice, FileAnalysis& analysis);

// The same measurement's suggestion alone, for render's threshold=auto: the settings or why
// there are none, or nothing when the file cannot be read.
std::optional<std::variant<SuggestedSettings, juce::String>> suggestFor (const juce::File& file, const GateChoice& choice);
} // namespace pallix
