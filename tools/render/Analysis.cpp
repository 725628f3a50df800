/*
 * Measures an audio file and suggests gate settings. analyseFile makes one pass over the file that
 * feeds true-peak, integrated-loudness and key-level meters, then asks suggestSettings for either
 * settings or a reason. When it gets settings, it makes a second full pass that runs the gate's
 * key path and detector with them, to find the share of samples where the gate is open. suggestFor
 * makes only the key-level pass. Each pass reads from sample 0, and every pass reads at most two
 * channels.
 */
#include "tools/render/Analysis.h"

#include "tools/render/IntegratedLoudness.h"
#include "tools/render/TruePeakMeter.h"

#include <algorithm>
#include <cmath>

namespace pallix
{
namespace
{
constexpr int blockSize = 4096;

// Hands the file to `consume` block by block; false when the reader fails.
template <typename Consume>
bool readThrough (juce::AudioFormatReader& reader, int channels, Consume&& consume)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    // The last block is shorter: 10000 samples, for example, are read as 4096, 4096 and 1808.
    for (juce::int64 position = 0; position < reader.lengthInSamples; position += blockSize)
    {
        const auto count = (int) juce::jmin<juce::int64> (blockSize, reader.lengthInSamples - position);
        if (! reader.read (buffer.getArrayOfWritePointers(), channels, position, count))
            return false;
        consume (buffer.getArrayOfReadPointers(), count);
    }
    return true;
}

// A reader reporting zero channels is read as one, and one with more than two has only its first
// two read. FileAnalysis still records the file's real count.
int channelsOf (const juce::AudioFormatReader& reader) { return juce::jlimit (1, 2, (int) reader.numChannels); }

// The gate's own key path and detector, run with the suggestion: the share of samples open.
std::optional<double> openShareWith (juce::AudioFormatReader& reader, const GateChoice& choice,
                                     const SuggestedSettings& suggestion)
{
    const auto channels = channelsOf (reader);
    gate::KeyPath keyPath;
    keyPath.prepare (reader.sampleRate);
    keyPath.setCutoffs (choice.lowCutHz, choice.highCutHz);

    // Starts from the user's gate choice and replaces only threshold, hysteresis and range with
    // the suggested values.
    auto settings = choice.gate;
    settings.threshold = suggestion.threshold;
    settings.hysteresis = suggestion.hysteresis;
    settings.range = suggestion.range;
    gate::GainComputer detector;
    detector.prepare (reader.sampleRate, keyPath.getWindowLength());
    detector.reset (settings.style, settings.range);
    detector.setSettings (settings);

    juce::AudioBuffer<float> key (channels, blockSize);
    juce::int64 open = 0;
    const auto read = readThrough (reader, channels, [&] (const float* const* audio, int count)
    {
        for (int c = 0; c < channels; ++c)
            key.copyFrom (c, 0, audio[c], count);
        keyPath.filter (key.getArrayOfWritePointers(), channels, count);

        for (int i = 0; i < count; ++i)
        {
            // The detector gets one peak per sample, the larger absolute value of the two
            // channels.
            auto peak = std::abs (key.getSample (0, i));
            if (channels == 2)
                peak = std::max (peak, std::abs (key.getSample (1, i)));
            keyPath.push (peak);
            detector.process (keyPath.getWindowLevelDb(), keyPath.getEnvelope());
            open += detector.isOpen() ? 1 : 0;
        }
    });
    if (! read)
        return std::nullopt;
    // An empty file gives 0 rather than a division by zero.
    return reader.lengthInSamples > 0 ? (double) open / (double) reader.lengthInSamples : 0.0;
}
} // namespace

bool analyseFile (juce::AudioFormatReader& reader, const GateChoice& choice, FileAnalysis& analysis)
{
    const auto channels = channelsOf (reader);
    analysis.lengthInSamples = reader.lengthInSamples;
    analysis.sampleRate = reader.sampleRate;
    analysis.channels = (int) reader.numChannels;

    TruePeakMeter peaks (reader.sampleRate, channels);
    IntegratedLoudness loudness (reader.sampleRate, channels);
    KeyLevelMeter key (reader.sampleRate, channels, choice.lowCutHz, choice.highCutHz);
    const auto read = readThrough (reader, channels, [&] (const float* const* audio, int count)
    {
        peaks.process (audio, count);
        loudness.process (audio, count);
        key.process (audio, count);
    });
    if (! read)
        return false;

    analysis.samplePeak = peaks.samplePeak();
    analysis.truePeak = peaks.truePeak();
    analysis.truePeakOversampling = peaks.oversampling();
    analysis.loudnessLufs = loudness.integratedLufs();
    analysis.key = key.result();

    auto suggestion = suggestSettings (analysis.key, choice);
    // A string in the variant means no settings were suggested. The analysis still counts as
    // successful, and no second pass is made.
    if (auto* reason = std::get_if<juce::String> (&suggestion))
    {
        analysis.noSuggestion = *reason;
        return true;
    }

    analysis.suggestion = std::get<SuggestedSettings> (suggestion);
    const auto share = openShareWith (reader, choice, *analysis.suggestion);
    // If the second read fails, openShare is left at 0 and the call returns false.
    analysis.openShare = share.value_or (0.0);
    return share.has_value();
}

// Returns nullopt only when reading fails; otherwise it returns settings or the reason there are
// none.
std::optional<std::variant<SuggestedSettings, juce::String>> suggestFor (juce::AudioFormatReader& reader,
                                                                         const GateChoice& choice)
{
    const auto channels = channelsOf (reader);
    KeyLevelMeter key (reader.sampleRate, channels, choice.lowCutHz, choice.highCutHz);
    if (! readThrough (reader, channels, [&key] (const float* const* audio, int count) { key.process (audio, count); }))
        return std::nullopt;
    return suggestSettings (key.result(), choice);
}
} // namespace pallix
