#include "cli/PallixCommand.h"
#include "cli/RenderFixtures.h"

#include "cli/analysis/IntegratedLoudness.h"
#include "gate/analysis/SettingsSuggestion.h"
#include "cli/analysis/TruePeakMeter.h"

#include <complex>
#include <limits>

namespace
{
using Args = std::vector<std::string>;
constexpr double rate = 48000.0;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

juce::AudioBuffer<float> tone (double seconds, double hz, double dBFS, int channels = 2, double sampleRate = rate,
                               double phase = 0.0)
{
    const auto amplitude = std::pow (10.0, dBFS / 20.0);
    juce::AudioBuffer<float> buffer (channels, (int) std::lround (seconds * sampleRate));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (float) (amplitude * std::sin (twoPi * hz * i / sampleRate + phase)));
    return buffer;
}

juce::AudioBuffer<float> silence (double seconds, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, (int) std::lround (seconds * rate));
    buffer.clear();
    return buffer;
}

std::optional<double> loudnessOf (const juce::AudioBuffer<float>& audio, double sampleRate = rate)
{
    pallix::IntegratedLoudness meter (sampleRate, audio.getNumChannels());
    // Odd block sizes: the 100 ms steps must not depend on how the audio arrives.
    for (int start = 0; start < audio.getNumSamples(); start += 1000)
    {
        const auto count = juce::jmin (1000, audio.getNumSamples() - start);
        const float* channels[2] = { audio.getReadPointer (0, start),
                                     audio.getReadPointer (audio.getNumChannels() - 1, start) };
        meter.process (channels, count);
    }
    return meter.integratedLufs();
}

// What BS.1770-4 gives for a steady sine of peak level dBFS in each of `channels` channels:
// -0.691 + 10 log10 (sum of the channels' K-weighted mean squares), the K-weighting's gain
// taken from the coefficients the standard publishes for 48 kHz.
double expectedSineLufs (double hz, double dBFS, int channels)
{
    const auto z = std::polar (1.0, -twoPi * hz / 48000.0);
    const auto biquad = [&z] (double b0, double b1, double b2, double a1, double a2)
    { return (b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z); };
    const auto shelf = biquad (1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585);
    const auto highPass = biquad (1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621);
    const auto gain = std::norm (shelf * highPass);
    const auto meanSquare = std::pow (10.0, dBFS / 10.0) / 2.0;
    return -0.691 + 10.0 * std::log10 (channels * meanSquare * gain);
}

TEST (IntegratedLoudness, MatchesTheStandardsArithmeticAndItsGates)
{
    // The K-weighting lifts 997 Hz by about 0.69 dB, which the -0.691 offset takes back:
    // a stereo sine reads its peak level, a mono one 3 dB less.
    EXPECT_NEAR (expectedSineLufs (997.0, -20.0, 2), -20.0, 0.01);
    const auto steady = tone (10.0, 997.0, -20.0);

    // 10 s followed by a quieter part holding `quietEnergy` of its energy: 97 blocks lie
    // wholly in the loud part, and the 3 that straddle the step hold 3/4, 2/4 and 1/4 of it.
    // Those count (their level is within 10 LU); the quiet blocks after them do not.
    const auto withStraddlingBlocks = [] (double quietEnergy)
    {
        const auto energy = 97.0 + (0.75 + 0.5 + 0.25) + quietEnergy * (0.25 + 0.5 + 0.75);
        return expectedSineLufs (997.0, -20.0, 2) + 10.0 * std::log10 (energy / 100.0);
    };

    const struct
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        double sampleRate, expected, tolerance;
    } cases[] = {
        { "stereo 997 Hz", steady, rate, expectedSineLufs (997.0, -20.0, 2), 0.01 },
        { "mono 997 Hz", tone (10.0, 997.0, -20.0, 1), rate, expectedSineLufs (997.0, -20.0, 1), 0.01 },
        { "stereo 3 kHz, on the shelf", tone (10.0, 3000.0, -20.0), rate, expectedSineLufs (3000.0, -20.0, 2), 0.01 },
        { "44.1 kHz: the filters are designed for the rate", tone (10.0, 997.0, -20.0, 2, 44100.0), 44100.0,
          expectedSineLufs (997.0, -20.0, 2), 0.02 },
        // Silence is below the absolute gate: it neither counts nor dilutes.
        { "a silent half", concatenate (steady, silence (10.0)), rate, withStraddlingBlocks (0.0), 0.01 },
        // 20 dB down is under the relative gate (-10 LU from the ungated mean): excluded.
        { "a quiet half below the relative gate", concatenate (steady, tone (10.0, 997.0, -40.0)), rate,
          withStraddlingBlocks (0.01), 0.01 },
        // 6 dB down is above it: both halves count, as the mean of their energies.
        { "a half 6 dB down, above the relative gate", concatenate (steady, tone (10.0, 997.0, -26.0)), rate,
          10.0 * std::log10 ((std::pow (10.0, expectedSineLufs (997.0, -20.0, 2) / 10.0)
                              + std::pow (10.0, expectedSineLufs (997.0, -26.0, 2) / 10.0))
                             / 2.0),
          0.05 },
        // The EBU's published check of the gating: -36, -23, -36 dBFS for 10, 60 and 10 s reads -23.0 LUFS.
        { "EBU -36/-23/-36", concatenate (concatenate (tone (10.0, 1000.0, -36.0), tone (60.0, 1000.0, -23.0)),
                                          tone (10.0, 1000.0, -36.0)),
          rate, -23.0, 0.1 },
    };

    for (const auto& [name, audio, sampleRate, expected, tolerance] : cases)
    {
        const auto measured = loudnessOf (audio, sampleRate);
        ASSERT_TRUE (measured.has_value()) << name;
        EXPECT_NEAR (*measured, expected, tolerance) << name;
    }

    // No block above the absolute gate, or no whole 400 ms block: no figure at all.
    EXPECT_FALSE (loudnessOf (silence (5.0)).has_value());
    EXPECT_FALSE (loudnessOf (tone (5.0, 997.0, -80.0)).has_value());
    EXPECT_FALSE (loudnessOf (tone (0.35, 997.0, -20.0)).has_value());
}

TEST (TruePeakMeter, FindsPeaksBetweenSamplesAndFallsBackToSamplesAtHighRates)
{
    const auto measure = [] (const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        pallix::TruePeakMeter meter (sampleRate, audio.getNumChannels());
        meter.process (audio.getArrayOfReadPointers(), audio.getNumSamples());
        return std::make_tuple (juce::Decibels::gainToDecibels (meter.samplePeak(), -200.0f),
                                juce::Decibels::gainToDecibels (meter.truePeak(), -200.0f), meter.oversampling());
    };

    // A quarter of the rate, 45 degrees off: every sample is at 0.707 but the wave peaks at 1.
    const auto [quarterSample, quarterTrue, quarterFactor] = measure (tone (1.0, 12000.0, 0.0, 2, rate, twoPi / 8.0), rate);
    EXPECT_NEAR (quarterSample, -3.01f, 0.01f);
    EXPECT_NEAR (quarterTrue, 0.0f, 0.2f);
    EXPECT_EQ (quarterFactor, 4);

    const auto [lowSample, lowTrue, lowFactor] = measure (tone (1.0, 1000.0, -6.0, 1), rate);
    EXPECT_NEAR (lowSample, -6.0f, 0.01f);
    EXPECT_NEAR (lowTrue, -6.0f, 0.02f);

    const auto [fastSample, fastTrue, fastFactor] = measure (tone (1.0, 24000.0, 0.0, 2, 96000.0, twoPi / 8.0), 96000.0);
    EXPECT_NEAR (fastTrue, 0.0f, 0.2f);
    EXPECT_EQ (fastFactor, 2);
    EXPECT_LT (fastSample, -3.0f);

    const auto [topSample, topTrue, topFactor] = measure (tone (0.1, 1000.0, -1.0, 2, 192000.0), 192000.0);
    EXPECT_EQ (topFactor, 1);
    EXPECT_EQ (topTrue, topSample);
}

//==============================================================================
TEST (SettingsSuggestion, TheRulePlacesTheLinesBetweenFloorAndActivity)
{
    pallix::KeyLevels levels;
    levels.windows = 3000;
    levels.windowsAboveFloor = 1000;
    levels.floorDb = -55.0f;
    levels.floorSpreadDb = 0.3f;
    levels.floorPeakDb = -43.0f;
    levels.floorPeakSpreadDb = 3.0f;
    levels.activityDb = -25.0f;
    levels.activityPeakDb = -16.0f;
    levels.loudestDb = -12.0f;

    pallix::GateChoice classic;
    classic.gate.hysteresis = 4.0f;
    classic.gate.range = 40.0f;

    // Close line 1 dB over the floor's peaks (-42), the hysteresis the floor's peak spread (3).
    const auto plain = std::get<pallix::SuggestedSettings> (pallix::suggestSettings (levels, classic));
    EXPECT_FLOAT_EQ (plain.threshold, -39.0f);
    EXPECT_FLOAT_EQ (plain.hysteresis, 3.0f);
    EXPECT_FLOAT_EQ (plain.range, 35.0f); // the floor taken to -90 dBFS
    EXPECT_TRUE (plain.warning.isEmpty()) << plain.warning;
    EXPECT_EQ (plain.lowCutHz, 0.0f);

    // A spread too narrow or too wide is held to 2 to 4 dB.
    for (const auto& [spread, expected] : { std::pair { 0.3f, 2.0f }, std::pair { 9.0f, 4.0f } })
    {
        auto spreadOut = levels;
        spreadOut.floorPeakSpreadDb = spread;
        spreadOut.activityDb = -10.0f;
        spreadOut.activityPeakDb = -4.0f;
        EXPECT_FLOAT_EQ (std::get<pallix::SuggestedSettings> (pallix::suggestSettings (spreadOut, classic)).hysteresis, expected);
    }

    auto smooth = classic;
    smooth.gate.style = gate::Style::smooth;
    smooth.gate.ratio = 2.5f;
    smooth.gate.range = 15.0f;
    // Smooth lifts the threshold until the floor's peaks are 15 / 1.5 = 10 dB under it.
    const auto expander = std::get<pallix::SuggestedSettings> (pallix::suggestSettings (levels, smooth));
    EXPECT_FLOAT_EQ (expander.threshold, -33.0f);
    EXPECT_FLOAT_EQ (expander.range, 15.0f);

    // 15 dB apart: the hysteresis narrows to 1 dB, the threshold goes above the comfortable
    // line (but under the activity's peaks), and both are said.
    auto close = levels;
    close.activityDb = -40.0f;
    close.activityPeakDb = -31.0f;
    const auto warned = std::get<pallix::SuggestedSettings> (pallix::suggestSettings (close, classic));
    EXPECT_FLOAT_EQ (warned.hysteresis, 1.0f);
    EXPECT_FLOAT_EQ (warned.threshold, -41.0f);
    EXPECT_TRUE (warned.warning.contains ("15.0 dB apart")) << warned.warning;
    EXPECT_TRUE (warned.warning.contains ("quiet syllables")) << warned.warning;
    // A floor of hum names the low cut that would part it further.
    close.lowCutHz = 200.0f;
    EXPECT_TRUE (std::get<pallix::SuggestedSettings> (pallix::suggestSettings (close, classic)).warning.contains ("scLowCut=auto"));
    auto cutAlready = classic;
    cutAlready.lowCutAuto = true;
    EXPECT_FALSE (std::get<pallix::SuggestedSettings> (pallix::suggestSettings (close, cutAlready)).warning.contains ("scLowCut"));

    // Values the user set are kept: a hysteresis that no longer fits under the activity's
    // peaks gives no suggestion.
    auto fixed = classic;
    fixed.hysteresisFixed = fixed.rangeFixed = true;
    fixed.gate.hysteresis = 10.0f;
    const auto kept = std::get<pallix::SuggestedSettings> (pallix::suggestSettings (levels, fixed));
    EXPECT_FLOAT_EQ (kept.hysteresis, 10.0f);
    EXPECT_FLOAT_EQ (kept.threshold, -32.0f);
    EXPECT_FLOAT_EQ (kept.range, 40.0f);
    fixed.gate.hysteresis = 25.0f;
    EXPECT_TRUE (std::holds_alternative<juce::String> (pallix::suggestSettings (levels, fixed)));

    const struct
    {
        const char* name;
        pallix::KeyLevels levels;
        const char* reason;
    } refusals[] = {
        { "short", [&] { auto l = levels; l.windows = 50; return l; }(), "too short" },
        { "silent", [&] { auto l = levels; l.loudestDb = -110.0f; return l; }(), "silent" },
        { "steady", [&] { auto l = levels; l.windowsAboveFloor = 2; return l; }(), "steady" },
        { "under 10 dB apart", [&] { auto l = levels; l.activityDb = -46.0f; return l; }(),
          "9.0 dB apart (floor -55.0 dBFS, activity -46.0 dBFS)" },
        { "floor's peaks at the activity's", [&] { auto l = levels; l.activityDb = -44.0f; l.activityPeakDb = -40.0f; return l; }(),
          "would cut the words" },
        { "activity below the lowest threshold", [&] { auto l = levels; l.floorDb = -119.0f; l.floorPeakDb = -110.0f;
                                                       l.activityDb = -100.0f; l.activityPeakDb = -92.0f; return l; }(), "too quiet" },
    };
    for (const auto& [name, refused, reason] : refusals)
    {
        const auto result = pallix::suggestSettings (refused, classic);
        ASSERT_TRUE (std::holds_alternative<juce::String> (result)) << name;
        EXPECT_TRUE (std::get<juce::String> (result).contains (reason)) << name << ": " << std::get<juce::String> (result);
    }
}

//==============================================================================
// Material shaped like what people gate, with the stretches a test can hold the gate to.
struct Recording
{
    juce::AudioBuffer<float> audio;
    std::vector<int> onsets;                        // where each burst or hit starts
    std::vector<std::pair<int, int>> floorOnly;     // stretches of floor (and bleed) alone, the gate closed by then
    float quietestBurstDb = 0.0f, floorDb = 0.0f;  // RMS, dBFS
};

// Room-like noise: near Gaussian, gently low-passed, at an exact RMS level, each channel its own.
void addFloor (juce::AudioBuffer<float>& audio, float floorDb, juce::Random& random)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        std::vector<float> noise ((size_t) audio.getNumSamples());
        double sum = 0.0;
        float y = 0.0f;
        for (auto& x : noise)
        {
            const auto g = random.nextFloat() + random.nextFloat() + random.nextFloat() + random.nextFloat() - 2.0f;
            y += 0.4f * (g - y);
            x = y;
            sum += (double) y * y;
        }
        const auto scale = (float) (std::pow (10.0, floorDb / 20.0) / std::sqrt (sum / (double) noise.size()));
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.addSample (c, i, scale * noise[(size_t) i]);
    }
}

// Words of one to four voiced syllables (a harmonic series on 110-220 Hz, 8 ms rise, 40 ms
// fall, 20-60 ms between syllables) at -22 to -16 dBFS RMS, pauses of 1.0-1.5 s.
Recording speechOverFloor (float floorDb, int seed)
{
    Recording take;
    take.floorDb = floorDb;
    take.quietestBurstDb = 0.0f;
    take.audio.setSize (2, (int) (16.0 * rate));
    take.audio.clear();
    juce::Random random (seed);
    addFloor (take.audio, floorDb, random);

    const auto seconds = [] (double s) { return (int) (s * rate); };
    auto at = seconds (0.5);
    while (at < take.audio.getNumSamples() - seconds (2.0))
    {
        const auto syllables = 1 + random.nextInt (4);
        for (int s = 0; s < syllables; ++s)
        {
            const auto length = seconds (0.08 + 0.17 * random.nextDouble());
            const auto levelDb = -22.0f + 6.0f * random.nextFloat();
            const auto f0 = 110.0 + 110.0 * random.nextDouble();
            take.quietestBurstDb = std::min (take.quietestBurstDb, levelDb);
            take.onsets.push_back (at);

            // Harmonics falling as 1/k have a mean square of sum(1 / 2k^2).
            double meanSquare = 0.0;
            for (int k = 1; k <= 8; ++k)
                meanSquare += 0.5 / (k * k);
            const auto amplitude = std::pow (10.0, levelDb / 20.0) / std::sqrt (meanSquare);
            const auto rise = seconds (0.008), fall = seconds (0.04);
            for (int i = 0; i < length; ++i)
            {
                auto envelope = 1.0;
                if (i < rise)
                    envelope = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * i / rise);
                else if (i > length - fall)
                    envelope = 0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * (i - (length - fall)) / fall);
                double voice = 0.0;
                for (int k = 1; k <= 8; ++k)
                    voice += std::sin (twoPi * k * f0 * i / rate + k) / k;
                for (int c = 0; c < 2; ++c)
                    take.audio.addSample (c, at + i, (float) (amplitude * envelope * voice));
            }
            at += length + (s + 1 < syllables ? seconds (0.02 + 0.04 * random.nextDouble()) : 0);
        }

        const auto pause = seconds (1.0 + 0.5 * random.nextDouble());
        take.floorOnly.emplace_back (at + seconds (0.7), at + pause - seconds (0.01));
        at += pause;
    }
    return take;
}

// Kicks (a 150-50 Hz sweep, 30 ms decay) every 0.8 s with hi-hat spill (bright noise, 20 ms
// decay, peaks near -30 dBFS) between them, over a floor at -60 dBFS.
Recording drumsWithBleed()
{
    Recording take;
    take.floorDb = -60.0f;
    take.audio.setSize (2, (int) (8.0 * rate));
    take.audio.clear();
    juce::Random random (5);
    addFloor (take.audio, take.floorDb, random);

    for (auto kick = (int) (0.3 * rate); kick + (int) (0.8 * rate) < take.audio.getNumSamples(); kick += (int) (0.8 * rate))
    {
        take.onsets.push_back (kick);
        double phase = 0.0;
        for (int i = 0; i < (int) (0.35 * rate); ++i)
        {
            const auto t = i / rate;
            phase += twoPi * (50.0 + 100.0 * std::exp (-t / 0.02)) / rate;
            const auto x = 0.7 * std::min (1.0, t / 0.001) * std::exp (-t / 0.03) * std::sin (phase);
            for (int c = 0; c < 2; ++c)
                take.audio.addSample (c, kick + i, (float) x);
        }

        const auto hat = kick + (int) (0.5 * rate);
        float previous = 0.0f;
        for (int i = 0; i < (int) (0.15 * rate); ++i)
        {
            const auto white = random.nextFloat() * 2.0f - 1.0f;
            const auto bright = 0.5f * (white - previous); // a first difference: the energy sits up high
            previous = white;
            for (int c = 0; c < 2; ++c)
                take.audio.addSample (c, hat + i, 0.03f * (float) std::exp (-i / (0.02 * rate)) * bright);
        }
        take.floorOnly.emplace_back (kick + (int) (0.4 * rate), kick + (int) (0.795 * rate));
    }
    take.quietestBurstDb = -9.0f; // the kick's first 10 ms
    return take;
}

struct AnalyzeFolder : RenderFolder
{
    juce::var analyzeJson (const Args& args)
    {
        auto full = Args { "analyze", "--json" };
        full.insert (full.end(), args.begin(), args.end());
        const auto result = PallixCommand::run (folder, full);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        const auto parsed = juce::JSON::parse (result.output);
        EXPECT_TRUE (parsed.isArray()) << result.output;
        return parsed;
    }
};

using SuggestionOnRealShapedMaterial = AnalyzeFolder;

TEST_F (SuggestionOnRealShapedMaterial, RenderingWithItShutsTheFloorAndPassesEveryOnset)
{
    const struct
    {
        const char* name;
        Recording take;
        Args preset;
        ParameterValues presetValues;
        float range;
    } cases[] = {
        { "speech over a -70 dBFS floor", speechOverFloor (-70.0f, 1), {}, {}, 40.0f },
        { "speech over a -55 dBFS floor", speechOverFloor (-55.0f, 2), {}, {}, 40.0f },
        { "speech over a -45 dBFS floor", speechOverFloor (-45.0f, 3), {}, {}, 40.0f },
        { "speech over -55 dBFS, Smooth", speechOverFloor (-55.0f, 4), { "--preset", "Podcast Room Noise" },
          { { "style", 1.0f }, { "ratio", 2.5f }, { "range", 15.0f }, { "release", 300.0f } }, 15.0f },
        { "drums with bleed", drumsWithBleed(), { "--preset", "Tight Kick" },
          { { "style", 0.0f }, { "range", 60.0f }, { "attack", 0.05f }, { "hold", 30.0f }, { "release", 80.0f },
            { "scHighCut", 2000.0f } },
          60.0f },
    };

    for (const auto& [name, take, preset, presetValues, range] : cases)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (writeAudioFile (file ("take.wav"), take.audio, rate, 32));
        const auto input = readAudioFile (file ("take.wav")).samples;

        auto analyzeArgs = Args { "take.wav" };
        analyzeArgs.insert (analyzeArgs.end(), preset.begin(), preset.end());
        const auto report = analyzeJson (analyzeArgs);
        const auto suggestion = report[0]["suggestion"];
        ASSERT_TRUE (suggestion.isObject()) << juce::JSON::toString (report);
        const auto threshold = (float) (double) suggestion["threshold"];
        const auto hysteresis = (float) (double) suggestion["hysteresis"];

        // Clear of the floor's RMS by 10 dB, and 3 dB under the quietest burst's.
        EXPECT_GE (threshold, take.floorDb + 10.0f);
        EXPECT_LE (threshold, take.quietestBurstDb - 3.0f);

        auto renderArgs = Args { "render", "take.wav", "-o", "gated.wav", "--set", "threshold=auto", "--overwrite" };
        renderArgs.insert (renderArgs.end(), preset.begin(), preset.end());
        const auto rendered = PallixCommand::run (folder, renderArgs);
        ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
        EXPECT_TRUE (rendered.output.contains ("threshold " + juce::String (threshold, 1) + " dB, hysteresis "
                                               + juce::String (hysteresis, 1) + " dB)"))
            << rendered.output;

        const auto output = readAudioFile (file ("gated.wav")).samples;
        auto used = presetValues;
        used.insert (used.end(), { { "threshold", threshold }, { "hysteresis", hysteresis } });
        EXPECT_EQ (largestDifference (output, renderInProcess (input, rate, used)), 0.0f);

        for (const auto& [from, to] : take.floorOnly)
            EXPECT_LE (harness::rmsDb (output, 0, from, to - from) - harness::rmsDb (input, 0, from, to - from),
                       -0.8f * range)
                << "floor at " << from / rate << " s";

        const auto onset = (int) (0.005 * rate);
        for (const auto at : take.onsets)
            EXPECT_NEAR (harness::rmsDb (output, 0, at, onset), harness::rmsDb (input, 0, at, onset), 1.0f)
                << "onset at " << at / rate << " s";
    }
}

juce::AudioBuffer<float> steadyNoise (double seconds, float dBFS)
{
    juce::AudioBuffer<float> audio (2, (int) (seconds * rate));
    audio.clear();
    juce::Random random (11);
    addFloor (audio, dBFS, random);
    return audio;
}

using AnalyzeCommandLine = AnalyzeFolder;

TEST_F (AnalyzeCommandLine, TableAndJsonDescribeEveryFileOfAFolderTheSameWay)
{
    const auto takes = file ("takes");
    ASSERT_TRUE (takes.createDirectory().wasOk());
    ASSERT_TRUE (writeAudioFile (takes.getChildFile ("a-speech.wav"), speechOverFloor (-55.0f, 9).audio, rate, 24));
    ASSERT_TRUE (writeAudioFile (takes.getChildFile ("b-silence.wav"), silence (5.0), rate, 16));
    ASSERT_TRUE (writeAudioFile (takes.getChildFile ("c-noise.flac"), steadyNoise (5.0, -30.0f), rate, 24));
    ASSERT_TRUE (writeAudioFile (takes.getChildFile ("d-tone.wav"), tone (5.0, 440.0, -12.0, 1), rate, 32));
    ASSERT_TRUE (writeAudioFile (takes.getChildFile ("e-short.wav"), tone (0.5, 440.0, -12.0), rate, 16));

    const auto report = analyzeJson ({ "takes" });
    ASSERT_EQ (report.size(), 5) << juce::JSON::toString (report);

    const struct
    {
        const char* file;
        int channels;
        const char* reason; // null: a suggestion
    } expected[] = {
        { "takes/a-speech.wav", 2, nullptr },
        { "takes/b-silence.wav", 2, "the key is silent" },
        { "takes/c-noise.flac", 2, "the level is steady" },
        { "takes/d-tone.wav", 1, "the level is steady" },
        { "takes/e-short.wav", 2, "too short" },
    };
    for (int i = 0; i < 5; ++i)
    {
        const auto& row = report[i];
        SCOPED_TRACE (expected[i].file);
        EXPECT_EQ (row["file"].toString(), expected[i].file);
        EXPECT_EQ (row["path"].toString(), takes.getChildFile (row["file"].toString().fromFirstOccurrenceOf ("/", false, false))
                                               .getFullPathName());
        EXPECT_EQ ((int) row["channels"], expected[i].channels);
        EXPECT_EQ ((double) row["sampleRate"], rate);
        EXPECT_EQ (row["style"].toString(), "Classic");
        for (const auto* field : { "seconds", "samples", "samplePeakDb", "truePeakDb", "truePeakOversampling", "loudnessLufs",
                                   "floorDb", "floorSpreadDb", "floorPeakDb", "activityDb", "activityPeakDb", "separationDb",
                                   "floorKind", "floorLowShare", "lowCutHz", "suggestion", "warnings" })
            EXPECT_TRUE (row.hasProperty (field)) << field;
        EXPECT_EQ (row["warnings"].size(), 0);

        if (expected[i].reason == nullptr)
        {
            const auto& suggestion = row["suggestion"];
            for (const auto* field : { "threshold", "hysteresis", "range", "openShare" })
                EXPECT_TRUE (suggestion[field].isDouble()) << field;
            EXPECT_GT ((double) suggestion["openShare"], 0.2);
            EXPECT_LT ((double) suggestion["openShare"], 0.8);
            EXPECT_FALSE (row.hasProperty ("noSuggestion"));
        }
        else
        {
            EXPECT_TRUE (row["suggestion"].isVoid());
            EXPECT_TRUE (row["noSuggestion"].toString().contains (expected[i].reason)) << row["noSuggestion"].toString();
        }
    }

    // Silence has no level at all: null, never a made-up number.
    EXPECT_TRUE (report[1]["samplePeakDb"].isVoid());
    EXPECT_TRUE (report[1]["loudnessLufs"].isVoid());
    EXPECT_NEAR ((double) report[3]["truePeakDb"], -12.0, 0.05);
    EXPECT_NEAR ((double) report[3]["loudnessLufs"], expectedSineLufs (440.0, -12.0, 1), 0.05);
    // Two uncorrelated channels at -30 dBFS: the louder of them each sample has a mean square
    // 1 + 2 / pi times either's.
    EXPECT_NEAR ((double) report[2]["floorDb"], -30.0 + 10.0 * std::log10 (1.0 + 2.0 / juce::MathConstants<double>::pi), 1.0);

    // The table: one row per file, the same figures, the reasons in words.
    const auto table = PallixCommand::run (folder, { "analyze", "takes" });
    ASSERT_EQ (table.exitCode, 0) << table.output;
    const auto lines = juce::StringArray::fromLines (table.output);
    ASSERT_GE (lines.size(), 6) << table.output;
    EXPECT_TRUE (lines[0].startsWith ("FILE")) << table.output;
    const auto& speech = report[0]["suggestion"];
    const auto speechRow = juce::StringArray::fromTokens (lines[1], " ", "");
    EXPECT_EQ (speechRow[0], "takes/a-speech.wav");
    EXPECT_TRUE (speechRow.contains (juce::String ((double) speech["threshold"], 1))) << lines[1];
    EXPECT_TRUE (speechRow.contains (juce::String ((double) report[0]["loudnessLufs"], 1))) << lines[1];
    EXPECT_TRUE (speechRow.contains (juce::String (juce::roundToInt ((double) speech["openShare"] * 100.0)) + "%")) << lines[1];
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE (lines[i + 1].startsWith (expected[i].file) && lines[i + 1].contains ("no suggestion: " + juce::String (expected[i].reason)))
            << lines[i + 1];
}

// An input analyze cannot take is named and the exit code says so, as render's would; the rest
// are still analysed.
TEST_F (AnalyzeCommandLine, AnInputItCannotTakeIsNamedAndTheRestAreAnalysed)
{
    const auto takes = file ("takes");
    ASSERT_TRUE (takes.createDirectory().wasOk());
    ASSERT_TRUE (writeAudioFile (takes.getChildFile ("a-speech.wav"), speechOverFloor (-55.0f, 9).audio, rate, 24));
    ASSERT_TRUE (writeAudioFile (takes.getChildFile ("b-three.wav"), tone (1.0, 440.0, -12.0, 3), rate, 16));

    const auto result = PallixCommand::run (folder, { "analyze", "takes" });
    EXPECT_EQ (result.exitCode, 3) << result.output;
    EXPECT_TRUE (result.output.contains ("b-three.wav has 3 channels")) << result.output;
    EXPECT_TRUE (result.output.contains ("takes/a-speech.wav")) << result.output;
}

// A recording cut short (its header promising more than the file holds) is measured as far as it
// goes, and the report says so, as render's line would.
TEST_F (AnalyzeCommandLine, ATruncatedFileIsMeasuredAsFarAsItGoesWithAWarning)
{
    ASSERT_TRUE (writeAudioFile (file ("cut.wav"), speechOverFloor (-55.0f, 9).audio, rate, 16));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file ("cut.wav").loadFileAsData (bytes));
    const auto whole = (juce::int64) bytes.getSize();
    bytes.setSize ((size_t) (whole / 2));
    ASSERT_TRUE (file ("cut.wav").replaceWithData (bytes.getData(), bytes.getSize()));
    const auto heldSeconds = (double) ((whole / 2 - 44) / 4) / rate;

    const auto report = analyzeJson ({ "cut.wav" });
    ASSERT_EQ (report.size(), 1) << juce::JSON::toString (report);
    EXPECT_NEAR ((double) report[0]["seconds"], heldSeconds, 0.01);
    ASSERT_EQ (report[0]["warnings"].size(), 1) << juce::JSON::toString (report);

    const auto table = PallixCommand::run (folder, { "analyze", "cut.wav" });
    EXPECT_TRUE (table.output.contains ("  warning: " + report[0]["warnings"][0].toString())) << table.output;
}

// A float file's NaNs, infinities and wild values are measured as the processor cleans them
// (0, and at most a million), so every figure is that of the cleaned file and none is null.
TEST_F (AnalyzeCommandLine, DamagedFloatSamplesAreMeasuredAsTheProcessorCleansThem)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        int channel, sample;
        float damaged, cleaned;
    } damage[] = {
        { 0, 1000, infinity, 0.0f },
        { 1, 3000, -infinity, 0.0f },
        { 0, 50000, std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { 1, 90000, 3.0e7f, 1.0e6f },
    };
    auto damaged = speechOverFloor (-55.0f, 9).audio, cleaned = damaged;
    for (const auto& d : damage)
    {
        damaged.setSample (d.channel, d.sample, d.damaged);
        cleaned.setSample (d.channel, d.sample, d.cleaned);
    }
    ASSERT_TRUE (writeAudioFile (file ("damaged.wav"), damaged, rate, 32));
    ASSERT_TRUE (writeAudioFile (file ("cleaned.wav"), cleaned, rate, 32));

    auto report = analyzeJson ({ "damaged.wav", "cleaned.wav" });
    ASSERT_EQ (report.size(), 2) << juce::JSON::toString (report);
    for (auto& row : *report.getArray())
        for (const auto* name : { "file", "path" })
            row.getDynamicObject()->removeProperty (name);
    EXPECT_EQ (juce::JSON::toString (report[0]), juce::JSON::toString (report[1]));
    for (const auto* field : { "samplePeakDb", "truePeakDb", "loudnessLufs" })
        EXPECT_TRUE (report[0][field].isDouble()) << field;
    EXPECT_TRUE (report[0]["suggestion"]["openShare"].isDouble()) << juce::JSON::toString (report[0]);
}

TEST_F (AnalyzeCommandLine, AutoThresholdFollowsEachFileAndRefusesWhatItCannotMeasure)
{
    ASSERT_TRUE (writeAudioFile (file ("quiet-room.wav"), speechOverFloor (-70.0f, 21).audio, rate, 32));
    ASSERT_TRUE (writeAudioFile (file ("noisy-room.wav"), speechOverFloor (-50.0f, 22).audio, rate, 32));
    ASSERT_TRUE (writeAudioFile (file ("silence.wav"), silence (3.0), rate, 16));

    // Two rooms, two thresholds; a hysteresis set by hand is kept and moves the threshold with it.
    const auto report = analyzeJson ({ "quiet-room.wav", "noisy-room.wav", "--set", "hysteresis=6" });
    const auto quiet = (double) report[0]["suggestion"]["threshold"], noisy = (double) report[1]["suggestion"]["threshold"];
    EXPECT_GT (noisy - quiet, 15.0);
    EXPECT_EQ ((double) report[0]["suggestion"]["hysteresis"], 6.0);

    const auto both = PallixCommand::run (folder, { "render", "quiet-room.wav", "noisy-room.wav", "-o", "out", "--set",
                                                     "threshold=auto", "--set", "hysteresis=6" });
    ASSERT_EQ (both.exitCode, 0) << both.output;
    for (const auto& [name, threshold] : { std::pair { "quiet-room.wav", quiet }, std::pair { "noisy-room.wav", noisy } })
        EXPECT_TRUE (both.output.contains (juce::String (name) + " (16.0 s, threshold " + juce::String (threshold, 1)
                                           + " dB, hysteresis 6.0 dB (set))"))
            << both.output;

    // A later number replaces auto, as any later --set does.
    const auto fixed = PallixCommand::run (folder, { "render", "quiet-room.wav", "-o", "fixed.wav", "--set",
                                                      "threshold=auto", "--set", "threshold=-30" });
    ASSERT_EQ (fixed.exitCode, 0) << fixed.output;
    EXPECT_FALSE (fixed.output.contains ("threshold ")) << fixed.output;

    const struct
    {
        Args args;
        int exitCode;
        const char* message;
    } refusals[] = {
        { { "render", "silence.wav", "-o", "s.wav", "--set", "threshold=auto" }, 1,
          "silence.wav: threshold=auto has no suggestion: the key is silent" },
        { { "render", "quiet-room.wav", "--key", "silence.wav", "-o", "k.wav", "--set", "threshold=auto" }, 2,
          "with --key, set the threshold" },
        { { "analyze" }, 2, "analyze needs at least one input" },
        { { "analyze", "quiet-room.wav", "--output", "x" }, 2, "unknown option \"--output\"" },
        { { "analyze", "missing.wav" }, 3, "no such file: missing.wav" },
        { { "analyze", "quiet-room.wav", "--set", "range=99" }, 2, "range=99: outside the range" },
    };
    for (const auto& [args, exitCode, message] : refusals)
    {
        const auto result = PallixCommand::run (folder, args);
        EXPECT_EQ (result.exitCode, exitCode) << args[0] << " " << args[1] << "\n" << result.output;
        EXPECT_TRUE (result.output.contains (message)) << result.output;
    }
    EXPECT_FALSE (file ("s.wav").exists());
    EXPECT_FALSE (file ("k.wav").exists());
}
} // namespace
