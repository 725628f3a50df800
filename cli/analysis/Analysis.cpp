#include "cli/analysis/Analysis.h"

#include "cli/audiofile/AudioFileReader.h"
#include "cli/analysis/IntegratedLoudness.h"
#include "cli/analysis/OpenShare.h"
#include "cli/analysis/TruePeakMeter.h"
#include "strake/processor/SampleSanitiser.h"

#include <algorithm>
#include <cmath>

namespace pallix
{
namespace
{
constexpr int blockSize = 4096;

// Hands the file to `consume` block by block, through the renderer's own reader, whose
// warnings land in `warnings`, cleaned as the processor cleans what it is handed, so a damaged
// float file measures as it renders; false when the file cannot be read.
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
        {
            strake::sanitise (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), count);
            consume (buffer.getArrayOfReadPointers(), count);
        }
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

using Suggestion = std::variant<SuggestedSettings, juce::String>;

// The meter of a first reading: under scLowCut=auto it tries the low cuts at once, since
// whether one is wanted decides what the suggestion is made of.
KeyLevelMeter firstMeter (const Header& header, const GateChoice& choice)
{
    return { header.sampleRate, measuredChannels (header), choice.lowCutHz, choice.highCutHz, choice.lowCutAuto };
}

// The suggestion from the first reading; under scLowCut=auto with a low cut that parts the
// floor from the activity, from the key through that cut (`key` then holds that measurement,
// still describing the floor as recorded).
Suggestion suggestFrom (KeyLevels& key, const KeyLevelMeter& meter, const GateChoice& choice)
{
    if (! (choice.lowCutAuto && key.lowCutHz > choice.lowCutHz))
        return suggestSettings (key, choice);

    auto cut = meter.levelsThrough (key.lowCutHz);
    cut.floorLowShare = key.floorLowShare;
    cut.lowCutHz = key.lowCutHz;
    cut.lowCutGainDb = key.lowCutGainDb;
    cut.uncutFloorDb = key.floorDb;
    key = cut;
    auto suggestion = suggestSettings (key, choice);
    if (auto* settings = std::get_if<SuggestedSettings> (&suggestion))
        settings->lowCutHz = key.lowCutHz;
    return suggestion;
}

// The second reading: a low floor that the first did not try the low cuts on, through each
// of them by the same meter, for the low cut the report names; and the gate's detector with
// the suggestion, where there is one and `openShare` wants it. The low cut shows only in the
// suggestion's words, so its settings are known before the trials end. False when the reader fails.
bool readAgain (const juce::File& file, const Header& header, const GateChoice& choice, KeyLevelMeter& meter,
                KeyLevels& key, Suggestion& suggestion, double* openShare)
{
    const auto trials = key.floorIsLow() && ! choice.lowCutAuto;
    const auto* settings = std::get_if<SuggestedSettings> (&suggestion);
    std::optional<OpenShare> open;
    if (settings != nullptr && openShare != nullptr)
        open.emplace (header.sampleRate, measuredChannels (header), choice, *settings);
    if (! trials && ! open)
        return true;

    // The detector's key filters run in lanes the trials leave free.
    if (trials)
        meter.startLowCutTrials (open ? std::optional (OpenShare::keyCutoffs (choice, *settings)) : std::nullopt);
    const KeyLevelMeter::AlongsideReader alongside = [&open] (const KeyFilterBank& filtered, std::size_t path, int count)
    { open->process (filtered, path, count); };
    juce::StringArray warnings;
    const auto read = readThrough (file, warnings, [&] (const float* const* audio, int count)
    {
        if (trials)
            meter.process (audio, count, alongside);
        else
            open->process (audio, count);
    });
    if (! read)
        return false;

    if (trials)
    {
        const auto levels = meter.result();
        key.lowCutHz = levels.lowCutHz;
        key.lowCutGainDb = levels.lowCutGainDb;
        suggestion = suggestSettings (key, choice);
    }
    if (open)
        *openShare = open->share();
    return true;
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
    auto meter = firstMeter (*header, choice);
    analysis.lengthInSamples = 0;
    const auto read = readThrough (file, analysis.warnings, [&] (const float* const* audio, int count)
    {
        peaks.process (audio, count);
        loudness.process (audio, count);
        meter.process (audio, count);
        analysis.lengthInSamples += count;
    });
    if (! read)
        return false;

    analysis.samplePeak = peaks.samplePeak();
    analysis.truePeak = peaks.truePeak();
    analysis.truePeakOversampling = peaks.oversampling();
    analysis.loudnessLufs = loudness.integratedLufs();
    analysis.key = meter.result();

    auto suggestion = suggestFrom (analysis.key, meter, choice);
    if (! readAgain (file, *header, choice, meter, analysis.key, suggestion, &analysis.openShare))
        return false;
    if (auto* reason = std::get_if<juce::String> (&suggestion))
        analysis.noSuggestion = *reason;
    else
        analysis.suggestion = std::get<SuggestedSettings> (suggestion);
    return true;
}

std::optional<Suggestion> suggestFor (const juce::File& file, const GateChoice& choice)
{
    const auto header = headerOf (file);
    if (! header)
        return std::nullopt;
    auto meter = firstMeter (*header, choice);
    juce::StringArray warnings;
    if (! readThrough (file, warnings, [&meter] (const float* const* audio, int count) { meter.process (audio, count); }))
        return std::nullopt;

    auto key = meter.result();
    auto suggestion = suggestFrom (key, meter, choice);
    if (! readAgain (file, *header, choice, meter, key, suggestion, nullptr))
        return std::nullopt;
    return suggestion;
}
} // namespace pallix
