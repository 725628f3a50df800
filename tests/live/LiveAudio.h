#pragma once

#include "support/AudioFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

// The audio the live tests play, record and compare.
namespace live
{
constexpr double rate = 48000.0;

// Room tone (white noise at `roomDb`) with syllable-like voiced bursts at -26 to -16 dBFS
// between `speechFrom` and `speechTo` seconds; stereo, the same seed the same file.
inline juce::AudioBuffer<float> speechOverRoomTone (double seconds, double speechFrom, double speechTo,
                                                    float roomDb = -55.0f, juce::int64 seed = 29)
{
    const auto frames = (int) (seconds * rate);
    juce::AudioBuffer<float> audio (2, frames);
    juce::Random random (seed);
    const auto room = juce::Decibels::decibelsToGain (roomDb);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i, room * (random.nextFloat() * 2.0f - 1.0f));

    for (auto start = (int) (speechFrom * rate); start < (int) (speechTo * rate);)
    {
        const auto length = juce::jmin ((int) ((0.15 + 0.25 * random.nextDouble()) * rate), (int) (speechTo * rate) - start);
        const auto level = juce::Decibels::decibelsToGain (-26.0f + 10.0f * random.nextFloat());
        const auto f0 = 110.0 + 120.0 * random.nextDouble();
        for (int i = 0; i < length; ++i)
        {
            const auto envelope = juce::jmin (1.0, i / (0.01 * rate), (length - i) / (0.03 * rate));
            const auto phase = juce::MathConstants<double>::twoPi * f0 * i / rate;
            const auto voice = (float) (envelope * (0.7 * std::sin (phase) + 0.3 * std::sin (2.0 * phase)));
            audio.addSample (0, start + i, level * voice);
            audio.addSample (1, start + i, 0.8f * level * voice);
        }
        start += length + (int) ((0.1 + 0.3 * random.nextDouble()) * rate);
    }
    return audio;
}

// The live tests' files: stereo float WAV at their one rate.
inline bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    return writeAudioFile (file, audio, rate, 32);
}

inline juce::AudioBuffer<float> readWav (const juce::File& file)
{
    return readAudioFile (file).samples;
}

inline double rmsDb (const float* samples, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (double) samples[i] * samples[i];
    return count > 0 && sum > 0.0 ? 10.0 * std::log10 (sum / count) : -200.0;
}

// Where `reference` starts inside `recording` (channel 0): first near the first loud sample,
// then to the sample by correlation around it.
inline std::optional<int> offsetOf (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& recording,
                                    int searchFrom = 0)
{
    const auto firstLoud = [] (const juce::AudioBuffer<float>& audio, int from) -> int
    {
        for (int i = from; i < audio.getNumSamples(); ++i)
            if (std::abs (audio.getSample (0, i)) > 0.02f)
                return i;
        return -1;
    };
    const auto onset = firstLoud (reference, 0), recorded = firstLoud (recording, searchFrom);
    if (onset < 0 || recorded < 0)
        return std::nullopt;

    const auto span = juce::jmin ((int) (0.5 * rate), reference.getNumSamples() - onset);
    const auto* r = reference.getReadPointer (0);
    const auto* x = recording.getReadPointer (0);
    auto best = -1.0e30;
    std::optional<int> bestOffset;
    for (auto lag = -2048; lag <= 2048; ++lag)
    {
        const auto start = recorded - onset + lag;
        if (start < 0 || start + onset + span > recording.getNumSamples())
            continue;
        auto sum = 0.0;
        for (int i = onset; i < onset + span; ++i)
            sum += (double) r[i] * x[start + i];
        if (sum > best)
        {
            best = sum;
            bestOffset = start;
        }
    }
    return bestOffset;
}

// The lag, within `reach` samples of `guess`, at which `recording` differs least from the render's
// frames [start, start + length); the guess itself where the render is too quiet to tell. (The
// least difference, not the largest correlation: voiced sound correlates with itself a period on.)
inline int alignPiece (const juce::AudioBuffer<float>& rendered, const juce::AudioBuffer<float>& recording, int start,
                       int length, int guess, int reach = 2048)
{
    const auto* r = rendered.getReadPointer (0);
    const auto* x = recording.getReadPointer (0);
    if (rmsDb (r + start, length) < -50.0)
        return guess;
    auto best = 1.0e30;
    auto bestLag = guess;
    for (auto lag = guess - reach; lag <= guess + reach; ++lag)
    {
        if (lag + start < 0 || lag + start + length > recording.getNumSamples())
            continue;
        auto sum = 0.0;
        for (int i = start; i < start + length && sum < best; ++i)
        {
            const auto difference = (double) x[lag + i] - r[i];
            sum += difference * difference;
        }
        if (sum < best)
        {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag;
}

// How a stretch of the live recording compares with the render, sample by sample at `offset`,
// and by gate decision in 10 ms windows (open: within 6 dB of the input; closed: 20 dB or more
// under it). Levels are against the whole render's RMS.
struct Comparison
{
    int offset = 0;
    double differenceDb = 0.0; // RMS of the difference, dB under the render's RMS
    int decisionsDiffering = 0;
};

inline Comparison compare (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& rendered,
                           const juce::AudioBuffer<float>& recording, int offset, int start, int length)
{
    Comparison result;
    result.offset = offset;
    const auto* r = rendered.getReadPointer (0);
    const auto* x = recording.getReadPointer (0) + offset;
    std::vector<float> difference ((size_t) length);
    for (int i = 0; i < length; ++i)
        difference[(size_t) i] = x[start + i] - r[start + i];
    result.differenceDb = rmsDb (difference.data(), length) - rmsDb (r, rendered.getNumSamples());

    const auto window = (int) (0.01 * rate);
    const auto state = [&] (const float* audio, int from)
    {
        const auto level = rmsDb (audio + from, window) - rmsDb (input.getReadPointer (0) + from, window);
        return level > -6.0 ? 1 : level < -20.0 ? 0 : -1;
    };
    for (int from = start; from + window <= start + length; from += window)
    {
        const auto byRender = state (r, from), byLive = state (x, from);
        result.decisionsDiffering += byRender >= 0 && byLive >= 0 && byRender != byLive ? 1 : 0;
    }
    return result;
}
// The half seconds that differ, and those where the stream shifts: where they begin (in
// seconds of the reference) and the recorded frames they were compared with.
struct Piece
{
    double at;
    juce::Range<int> recorded;
};
struct Match
{
    std::vector<Piece> differing, shifts;
};

// How `recorded` holds `reference` (`input` before it went through the gate, or itself): half a
// second at a time, the same gate decisions and a difference far below the signal, at one
// alignment throughout. Prints what differs. Each half second is looked for within `reach`
// samples of the last that matched; by default three of the largest quanta, as a stall may cost
// the graph two cycles.
inline Match match (const char* what, const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& reference,
                    const juce::AudioBuffer<float>& recorded, int searchFrom = 0, int reach = 6144)
{
    Match result;
    const auto offset = offsetOf (reference, recorded, searchFrom);
    if (! offset.has_value() || *offset + reference.getNumSamples() > recorded.getNumSamples())
    {
        ADD_FAILURE() << what << ": the speech is not in the recording";
        return { { { 0.0, {} } }, {} };
    }

    const auto piece = (int) (0.5 * rate);
    auto lag = *offset;
    auto worstDb = -200.0;
    for (int start = 0; start + piece <= reference.getNumSamples(); start += piece)
    {
        const auto aligned = alignPiece (reference, recorded, start, piece, lag, reach);
        const auto compared = compare (input, reference, recorded, aligned, start, piece);
        const auto matches = compared.decisionsDiffering == 0 && compared.differenceDb < -50.0;
        const Piece here { start / rate, { aligned + start, aligned + start + piece } };
        if (! matches)
            result.differing.push_back (here);
        else if (aligned != lag)
            result.shifts.push_back ({ here.at, here.recorded.withStart (here.recorded.getStart() - piece) });
        if (matches)
        {
            lag = aligned;
            worstDb = juce::jmax (worstDb, compared.differenceDb);
        }
        if (! matches || aligned != *offset)
            std::printf ("  at %.1f s: %d samples from the start's alignment, difference %.1f dB under the "
                         "signal, %d gate decisions differ\n",
                         start / rate, aligned - *offset, -compared.differenceDb, compared.decisionsDiffering);
    }
    std::printf ("%s: signal %.1f dBFS RMS; every half second that matches is at least %.1f dB under it; %d half "
                 "seconds differ, the stream shifts %d times\n",
                 what, rmsDb (reference.getReadPointer (0), reference.getNumSamples()), -worstDb,
                 (int) result.differing.size(), (int) result.shifts.size());
    return result;
}

} // namespace live
