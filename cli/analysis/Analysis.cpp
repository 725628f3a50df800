#include "cli/analysis/Analysis.h"

#include "cli/audiofile/AudioFileReader.h"
#include "cli/analysis/IntegratedLoudness.h"
#include "cli/analysis/TruePeakMeter.h"

#include <algorithm>
#include <cmath>

namespace pallix
{
namespace
{
constexpr int blockSize = 4096;

// Hands the file to `consume` block by block, through the renderer's own reader, whose
// warnings land in `warnings`; false when the file cannot be read.
template <typename Consume>
bool readThrough (const juce::File& file, juce::StringArray& warnings, Consume&& consume)
{
    auto opened = AudioFileReader::open (file);
    if (std::holds_alternative<Problem> (opened))
        return false;
    auto& reader = *std::get<std::unique_ptr<AudioFileReader>> (opened);

    juce::AudioBuffer<float> buffer (reader.info().channels, blockSize);
    for (;;)
    {
        const auto count = reader.read (buffer.getArrayOfWritePointers(), blockSize);
        if (count < 0)
            return false;
        if (count > 0)
            consume (buffer.getArrayOfReadPointers(), count);
        if (count < blockSize)
            break;
    }
    warnings = reader.warnings();
    return true;
}

// What the measurement needs to know of a file before reading it.
struct Header
{
    double sampleRate = 0.0;
    int channels = 0;
};

std::optional<Header> headerOf (const juce::File& file)
{
    auto opened = AudioFileReader::open (file);
    if (std::holds_alternative<Problem> (opened))
        return std::nullopt;
    const auto& info = std::get<std::unique_ptr<AudioFileReader>> (opened)->info();
    return Header { info.sampleRate, info.channels };
}

int measuredChannels (const Header& header) { return juce::jlimit (1, 2, header.channels); }

// The gate's own key path and detector, run with the suggestion: the share of samples open.
std::optional<double> openShareWith (const juce::File& file, const Header& header, const GateChoice& choice,
                                     const SuggestedSettings& suggestion)
{
    const auto channels = measuredChannels (header);
    gate::KeyPath keyPath;
    keyPath.prepare (header.sampleRate);
    keyPath.setCutoffs (suggestion.lowCutHz > 0.0f ? suggestion.lowCutHz : choice.lowCutHz, choice.highCutHz);

    auto settings = choice.gate;
    settings.threshold = suggestion.threshold;
    settings.hysteresis = suggestion.hysteresis;
    settings.range = suggestion.range;
    gate::GainComputer detector;
    detector.prepare (header.sampleRate, keyPath.getWindowLength());
    detector.reset (settings.style, settings.range);
    detector.setSettings (settings);

    juce::AudioBuffer<float> key (channels, blockSize);
    juce::int64 open = 0, total = 0;
    juce::StringArray warnings;
    const auto read = readThrough (file, warnings, [&] (const float* const* audio, int count)
    {
        for (int c = 0; c < channels; ++c)
            key.copyFrom (c, 0, audio[c], count);
        keyPath.filter (key.getArrayOfWritePointers(), channels, count);

        for (int i = 0; i < count; ++i)
        {
            auto peak = std::abs (key.getSample (0, i));
            if (channels == 2)
                peak = std::max (peak, std::abs (key.getSample (1, i)));
            keyPath.push (peak);
            detector.process (keyPath.getWindowLevelDb(), keyPath.getEnvelope());
            open += detector.isOpen() ? 1 : 0;
        }
        total += count;
    });
    if (! read)
        return std::nullopt;
    return total > 0 ? (double) open / (double) total : 0.0;
}

std::optional<KeyLevels> measureKey (const juce::File& file, const Header& header, float lowCutHz, float highCutHz,
                                     bool tryLowCuts = false)
{
    KeyLevelMeter key (header.sampleRate, measuredChannels (header), lowCutHz, highCutHz, tryLowCuts);
    juce::StringArray warnings;
    if (! readThrough (file, warnings, [&key] (const float* const* audio, int count) { key.process (audio, count); }))
        return std::nullopt;
    return key.result();
}

// The suggestion from the key as measured (a low floor read again for the low cut that parts
// it from the activity), or, under scLowCut=auto with such a cut, from the key measured again
// through it (`key` then holds that measurement, still describing the floor as recorded).
std::optional<std::variant<SuggestedSettings, juce::String>> suggestFrom (KeyLevels& key, const juce::File& file,
                                                                         const Header& header, const GateChoice& choice)
{
    // Only a low floor is worth reading again through each low cut.
    if (key.floorIsLow())
    {
        const auto tried = measureKey (file, header, choice.lowCutHz, choice.highCutHz, true);
        if (! tried)
            return std::nullopt;
        key.lowCutHz = tried->lowCutHz;
        key.lowCutGainDb = tried->lowCutGainDb;
    }
    if (choice.lowCutAuto && key.lowCutHz > choice.lowCutHz)
    {
        auto cut = measureKey (file, header, key.lowCutHz, choice.highCutHz);
        if (! cut)
            return std::nullopt;
        cut->floorLowShare = key.floorLowShare;
        cut->lowCutHz = key.lowCutHz;
        cut->lowCutGainDb = key.lowCutGainDb;
        cut->uncutFloorDb = key.floorDb;
        key = *cut;
        auto suggestion = suggestSettings (key, choice);
        if (auto* settings = std::get_if<SuggestedSettings> (&suggestion))
            settings->lowCutHz = key.lowCutHz;
        return suggestion;
    }
    return suggestSettings (key, choice);
}
} // namespace

bool analyseFile (const juce::File& file, const GateChoice& choice, FileAnalysis& analysis)
{
    const auto header = headerOf (file);
    if (! header)
        return false;
    const auto channels = measuredChannels (*header);
    analysis.sampleRate = header->sampleRate;
    analysis.channels = header->channels;

    TruePeakMeter peaks (header->sampleRate, channels);
    IntegratedLoudness loudness (header->sampleRate, channels);
    KeyLevelMeter key (header->sampleRate, channels, choice.lowCutHz, choice.highCutHz);
    analysis.lengthInSamples = 0;
    const auto read = readThrough (file, analysis.warnings, [&] (const float* const* audio, int count)
    {
        peaks.process (audio, count);
        loudness.process (audio, count);
        key.process (audio, count);
        analysis.lengthInSamples += count;
    });
    if (! read)
        return false;

    analysis.samplePeak = peaks.samplePeak();
    analysis.truePeak = peaks.truePeak();
    analysis.truePeakOversampling = peaks.oversampling();
    analysis.loudnessLufs = loudness.integratedLufs();
    analysis.key = key.result();

    const auto measured = suggestFrom (analysis.key, file, *header, choice);
    if (! measured)
        return false;
    const auto& suggestion = *measured;
    if (auto* reason = std::get_if<juce::String> (&suggestion))
    {
        analysis.noSuggestion = *reason;
        return true;
    }

    analysis.suggestion = std::get<SuggestedSettings> (suggestion);
    const auto share = openShareWith (file, *header, choice, *analysis.suggestion);
    analysis.openShare = share.value_or (0.0);
    return share.has_value();
}

std::optional<std::variant<SuggestedSettings, juce::String>> suggestFor (const juce::File& file, const GateChoice& choice)
{
    const auto header = headerOf (file);
    if (! header)
        return std::nullopt;
    auto key = measureKey (file, *header, choice.lowCutHz, choice.highCutHz);
    if (! key)
        return std::nullopt;
    return suggestFrom (*key, file, *header, choice);
}
} // namespace pallix
