/*
 * Drives the pallix command-line tool through PallixCommand inside the temporary folder that
 * RenderFolder provides, and checks the files and text it leaves behind. Most tests follow one
 * path: write input audio with writeAudioFile, run a command, read the result with readAudioFile,
 * and compare it with the gate processor rendered in this process through renderInProcess and
 * largestDifference. The cases cover formats, presets and --set overrides, listings, the version,
 * sidechain keys, refusals that must leave the folder untouched, batch folders, and stopping on
 * signals or a closed pipe.
 */
#include "cli/PallixCommand.h"
#include "cli/RenderFixtures.h"

#include "gate/GateProcessor.h"

namespace
{
using Args = std::vector<std::string>;

// One format to round-trip through the tool, with the largest sample difference allowed against
// the in-process render.
struct FormatCase
{
    const char* name;
    const char* fileName;
    int channels;
    double sampleRate;
    int bits;
    float tolerance; // one step of the format's resolution
};

// Runs once per FormatCase, with the temporary folder and file helpers from RenderFolder.
class RenderMatchesTheProcessor : public RenderFolder, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P (RenderMatchesTheProcessor, SampleForSampleWithTheLatencyRemovedAndTheLengthKept)
{
    const auto& format = GetParam();
    // The file is read back on the next line and that copy is the reference, because 16- and
    // 24-bit quantisation makes the stored samples differ from the generated ones.
    ASSERT_TRUE (writeAudioFile (file (format.fileName), burstsAndNoise (format.channels, format.sampleRate, 2.3), format.sampleRate,
                                 format.bits));
    const auto input = readAudioFile (file (format.fileName));

    const auto result = PallixCommand::run (folder, { "render", format.fileName, "-o", "out", "--set", "threshold=-30",
                                                      "--set", "lookahead=5", "--set", "range=60",
                                                      "--set", "release=20" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto output = readAudioFile (file ("out").getChildFile (format.fileName));
    // The tool keeps its input's format, so container, bit depth and the float flag must all
    // survive the render.
    EXPECT_EQ (output.formatName, input.formatName);
    EXPECT_EQ (output.bitsPerSample, input.bitsPerSample);
    EXPECT_EQ (output.isFloat, input.isFloat);
    EXPECT_EQ (output.sampleRate, format.sampleRate);
    ASSERT_EQ (output.samples.getNumChannels(), format.channels);
    // Equal length shows that the 5 ms lookahead latency is compensated rather than appended to
    // the file.
    ASSERT_EQ (output.samples.getNumSamples(), input.samples.getNumSamples());

    // The same four values as the --set options above. The names and numbers must agree with those
    // strings or the comparison fails for the wrong reason.
    const auto expected = renderInProcess (input.samples, format.sampleRate,
                                           { { "threshold", -30.0f }, { "lookahead", 5.0f }, { "range", 60.0f },
                                             { "release", 20.0f } });
    // A tolerance of 0 for float WAV demands bit-identical output. The integer formats allow one
    // or one and a half steps of quantisation.
    EXPECT_LE (largestDifference (output.samples, expected), format.tolerance);

    // Not a pass-through: the noise between the bursts sinks by the range (or to the 16-bit
    // floor), and the bursts line up.
    const auto gap = (int) (0.35 * format.sampleRate), span = (int) (0.1 * format.sampleRate);
    // At 48 kHz this measures 4800 samples from sample 16800. The output must sit 50 dB below the
    // input there, which leaves 10 dB of margin under the 60 dB range. The -90 dB bound takes over
    // when the input is quieter: input noise at -45 dB gives max(-95, -90) = -90.
    EXPECT_LT (harness::rmsDb (output.samples, 0, gap, span),
               std::max (harness::rmsDb (input.samples, 0, gap, span) - 50.0f, -90.0f));
    const auto burst = (int) (0.05 * format.sampleRate);
    // At 0.05 s, which is sample 2400 at 48 kHz, the gate must be open and unshifted, so output
    // and input match to 1e-4 plus one format step.
    EXPECT_NEAR (output.samples.getSample (0, burst), input.samples.getSample (0, burst), 1.0e-4f + format.tolerance);
}

// The lambda names each instance after FormatCase::name, for example
// Formats/RenderMatchesTheProcessor/Mono24BitFlac44k.
INSTANTIATE_TEST_SUITE_P (
    Formats, RenderMatchesTheProcessor,
    ::testing::Values (FormatCase { "StereoFloatWav48k", "take.wav", 2, 48000.0, 32, 0.0f },
                       FormatCase { "Mono24BitFlac44k", "take.flac", 1, 44100.0, 24, 1.0f / 8388607.0f },
                       // TPDF dither adds up to a step either way to the rounding's half step.
                       FormatCase { "Stereo16BitWav96k", "take.wav", 2, 96000.0, 16, 1.5f / 32767.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
using RenderPresets = RenderFolder;

TEST_F (RenderPresets, PresetsByNameAndOverridesApplyInOrder)
{
    // A user preset, saved the way the plug-in saves one, into the same temporary home.
    {
        // The rig lives only in this block, so it is gone before the tool runs and reads the
        // preset back.
        GateRig rig;
        rig.set ({ { "style", 0.0f }, { "threshold", -52.0f }, { "range", 30.0f }, { "hold", 200.0f } });
        ASSERT_TRUE (rig.processor.getPresetManager().saveUserPreset ("Quiet Room", {}));
    }

    constexpr double rate = 48000.0;
    ASSERT_TRUE (writeAudioFile (file ("voice.wav"), burstsAndNoise (2, rate, 1.5), rate, 32));
    const auto input = readAudioFile (file ("voice.wav")).samples;

    // The values the test expects the factory preset "Podcast Room Noise" to hold. Rendering with
    // them must match the tool's output exactly.
    const ParameterValues podcast { { "style", 1.0f }, { "threshold", -45.0f }, { "ratio", 2.5f }, { "range", 15.0f },
                                    { "release", 300.0f } };
    auto podcastEdited = podcast;
    // The overrides are appended rather than merged in place. This relies on renderInProcess
    // applying entries in order, so later ones win, which is how --set follows --preset on the
    // command line.
    podcastEdited.insert (podcastEdited.end(), { { "threshold", -30.0f }, { "style", 0.0f }, { "release", 1500.0f } });

    // Each case pairs extra options with the parameter list that must give the same samples. The
    // second case checks that preset names match without regard to case. "style=Classic" is
    // expected to act as 0, and "listen=on" as 1.
    const struct
    {
        Args options;
        ParameterValues values;
    } cases[] = {
        { { "--preset", "Podcast Room Noise" }, podcast },
        { { "--preset", "podcast room noise" }, podcast },
        { { "--preset", "Podcast Room Noise", "--set", "threshold=-30", "--set", "style=Classic", "--set", "release=1500" },
          podcastEdited },
        { { "--preset", "Quiet Room" }, { { "style", 0.0f }, { "threshold", -52.0f }, { "range", 30.0f }, { "hold", 200.0f } } },
        { { "--set", "mix=50", "--set", "style=2", "--set", "listen=on" }, { { "mix", 50.0f }, { "style", 2.0f }, { "listen", 1.0f } } },
    };

    for (const auto& [options, values] : cases)
    {
        // --overwrite is needed because every case writes to the same gated.wav.
        Args args { "render", "voice.wav", "-o", "gated.wav", "--overwrite" };
        args.insert (args.end(), options.begin(), options.end());
        const auto result = PallixCommand::run (folder, args);
        // options[1] is the preset name or the first --set value, which labels the case in failure
        // messages.
        ASSERT_EQ (result.exitCode, 0) << options[1] << "\n" << result.output;

        const auto output = readAudioFile (file ("gated.wav")).samples;
        EXPECT_EQ (largestDifference (output, renderInProcess (input, rate, values)), 0.0f) << options[1];
        // The output must also differ from a default render by more than 1e-3, so an option the
        // tool silently ignored cannot pass.
        EXPECT_GT (largestDifference (output, renderInProcess (input, rate, {})), 1.0e-3f) << options[1];
    }
}

TEST_F (RenderPresets, ListingsShowPresetsWithCategoriesAndParametersWithRanges)
{
    {
        GateRig rig;
        // A saved user preset makes the listing include a "User" category line.
        ASSERT_TRUE (rig.processor.getPresetManager().saveUserPreset ("Listed Preset", {}));
    }

    const auto presets = PallixCommand::run (folder, { "presets" });
    ASSERT_EQ (presets.exitCode, 0) << presets.output;
    const auto presetLines = juce::StringArray::fromLines (presets.output.trim());
    gate::GateProcessor processor;
    // The listing has one header line plus one line per entry that a processor's preset manager
    // reports.
    ASSERT_EQ (presetLines.size(), 1 + (int) processor.getPresetManager().getEntries().size());
    for (const auto& [name, category] : std::vector<std::pair<const char*, const char*>> {
             { "Podcast Room Noise", "Vocals" }, { "Tight Kick", "Drums" }, { "Keyed Trance Chop", "Creative" },
             { "Listed Preset", "User" } })
    {
        auto found = false;
        for (const auto& line : presetLines)
            found = found || (line.startsWith (juce::String (name) + " ") && line.contains (juce::String (" ") + category + " "));
        EXPECT_TRUE (found) << name << "\n" << presets.output;
    }

    const auto params = PallixCommand::run (folder, { "params" });
    ASSERT_EQ (params.exitCode, 0) << params.output;
    const auto paramLines = juce::StringArray::fromLines (params.output.trim());
    EXPECT_EQ (paramLines.size(), 1 + 16) << params.output;
    // Returns the first line that starts with the id and a space, or an empty string when there is
    // none.
    const auto lineFor = [&] (const juce::String& id)
    {
        for (const auto& line : paramLines)
            if (line.startsWith (id + " "))
                return line;
        return juce::String();
    };
    // The threshold line shows the raw range, the displayed range with units, and "-40.0 dB" as
    // its last field.
    EXPECT_TRUE (lineFor ("threshold").contains ("-80 to 0")) << params.output;
    EXPECT_TRUE (lineFor ("threshold").contains ("-80.0 dB to 0.0 dB")) << params.output;
    EXPECT_TRUE (lineFor ("threshold").endsWith ("-40.0 dB")) << params.output;
    EXPECT_TRUE (lineFor ("hold").contains ("0.10 ms to 1.00 s")) << params.output;
    EXPECT_TRUE (lineFor ("style").contains ("Classic, Smooth, Ducker")) << params.output;
    EXPECT_TRUE (lineFor ("style").endsWith ("Classic")) << params.output;
    // Boolean parameters list their choices as "on, off".
    EXPECT_TRUE (lineFor ("externalSc").contains ("on, off")) << params.output;
    EXPECT_TRUE (lineFor ("bypass").isEmpty()) << params.output;
}

using PallixVersion = RenderFolder;

TEST_F (PallixVersion, BothSpellingsPrintTheNameAndTheProjectVersionAndHelpListsThem)
{
    for (const auto* spelling : { "--version", "-V" })
    {
        const auto result = PallixCommand::run (folder, { spelling });
        EXPECT_EQ (result.exitCode, 0) << spelling;
        // String-literal concatenation, so PALLIX_VERSION must expand to a string literal.
        EXPECT_EQ (result.output, "pallix " PALLIX_VERSION "\n") << spelling;
    }

    const auto extra = PallixCommand::run (folder, { "--version", "now" });
    // Extra arguments are a usage error, exit code 2, the same code the refusal cases use for bad
    // options.
    EXPECT_EQ (extra.exitCode, 2) << extra.output;
    EXPECT_TRUE (extra.output.startsWith ("pallix: --version takes no arguments")) << extra.output;

    const auto help = PallixCommand::run (folder, { "help" });
    // The leading newline and two spaces anchor the text at the start of an indented help line.
    EXPECT_TRUE (help.output.contains ("\n  pallix --version, -V ")) << help.output;
}

//==============================================================================
using RenderWithKey = RenderFolder;

TEST_F (RenderWithKey, VoiceOverDuckLowersTheMusicByItsRangeWhileTheVoiceSpeaks)
{
    constexpr double rate = 48000.0;
    const auto length = (int) (10.0 * rate);
    // 10 s of a 440 Hz sine at amplitude 0.25 on one channel.
    const auto music = harness::sine (length, rate, 440.0, 0.25f);
    juce::AudioBuffer<float> voice (1, length);
    voice.clear();
    // The fixed seed makes the voice identical on every run. It is noise only from sample 96000 to
    // 192000, that is 2 s to 4 s, and silence elsewhere.
    juce::Random random (7);
    for (int i = (int) (2.0 * rate); i < (int) (4.0 * rate); ++i)
        voice.setSample (0, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f));
    ASSERT_TRUE (writeAudioFile (file ("music.wav"), music, rate, 32));
    ASSERT_TRUE (writeAudioFile (file ("voice.wav"), voice, rate, 32));

    const auto ducked = PallixCommand::run (folder, { "render", "music.wav", "--key", "voice.wav", "--preset",
                                                      "Voice-over Duck", "-o", "ducked.wav" });
    ASSERT_EQ (ducked.exitCode, 0) << ducked.output;
    const auto output = readAudioFile (file ("ducked.wav")).samples;
    ASSERT_EQ (output.getNumSamples(), length);

    // RMS in dB of channel 0 over half a second starting at `from` seconds.
    const auto levelAt = [&] (const juce::AudioBuffer<float>& b, double from)
    { return harness::rmsDb (b, 0, (int) (from * rate), (int) (0.5 * rate)); };
    // At 0.5 s the voice is silent, so the music must pass within 0.05 dB.
    EXPECT_NEAR (levelAt (output, 0.5) - levelAt (music, 0.5), 0.0f, 0.05f);
    // While the voice speaks the music must drop by the preset's 12 dB range, within 0.3 dB.
    EXPECT_NEAR (levelAt (output, 3.0) - levelAt (music, 3.0), -12.0f, 0.3f);
    // Recovered after the hold and five release time constants.
    EXPECT_NEAR (levelAt (output, 9.4) - levelAt (music, 9.4), 0.0f, 0.05f);
    // The values expected inside "Voice-over Duck". They put full recovery at 4 s + 0.3 s hold + 5
    // × 0.8 s release = 8.3 s, before the 9.4 s window. Rendered with the same voice buffer as
    // key, the output must be bit-identical.
    EXPECT_EQ (largestDifference (output, renderInProcess (music, rate,
                                                           { { "style", 2.0f }, { "threshold", -35.0f }, { "range", 12.0f },
                                                             { "attack", 20.0f }, { "hold", 300.0f }, { "release", 800.0f },
                                                             { "externalSc", 1.0f } },
                                                           &voice)),
               0.0f);

    // Without its key the ducker has nothing to duck to, and says so.
    const auto unkeyed = PallixCommand::run (folder, { "render", "music.wav", "--preset", "Voice-over Duck", "-o", "plain.wav" });
    // A missing key is not an error: the render succeeds, prints a warning, and the music stays at
    // its level while the voice would have spoken.
    ASSERT_EQ (unkeyed.exitCode, 0) << unkeyed.output;
    EXPECT_TRUE (unkeyed.output.contains ("no --key")) << unkeyed.output;
    const auto plain = readAudioFile (file ("plain.wav")).samples;
    EXPECT_NEAR (levelAt (plain, 3.0) - levelAt (music, 3.0), 0.0f, 0.05f);
}

TEST_F (RenderWithKey, AShorterKeyFallsSilentAfterItsEnd)
{
    constexpr double rate = 44100.0;
    const auto music = harness::sine ((int) (3.0 * rate), rate, 300.0, 0.25f);
    // A 1 s stereo key against 3 s of music: a sine advancing 0.05 radians per sample at amplitude
    // 0.5.
    juce::AudioBuffer<float> key (2, (int) (1.0 * rate));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < key.getNumSamples(); ++i)
            key.setSample (c, i, 0.5f * (float) std::sin (0.05 * i));
    ASSERT_TRUE (writeAudioFile (file ("music.wav"), music, rate, 32));
    ASSERT_TRUE (writeAudioFile (file ("key.wav"), key, rate, 32));

    const auto result = PallixCommand::run (folder, { "render", "music.wav", "--key", "key.wav", "--set", "style=Ducker",
                                                      "-o", "out.wav" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The tool warns about the short key but still renders the full 3 s of music.
    EXPECT_TRUE (result.output.contains ("is shorter than")) << result.output;
    const auto output = readAudioFile (file ("out.wav")).samples;
    ASSERT_EQ (output.getNumSamples(), music.getNumSamples());
    // The in-process render gets the same 1 s buffer, so the tool must treat the key past its end
    // exactly as renderInProcess does.
    EXPECT_EQ (largestDifference (output, renderInProcess (music, rate, { { "style", 2.0f }, { "externalSc", 1.0f } }, &key)),
               0.0f);
}

//==============================================================================
using RenderRefusals = RenderFolder;

TEST_F (RenderRefusals, BadInputGetsOneLineAnExitCodeAndNoOutput)
{
    ASSERT_TRUE (writeAudioFile (file ("in.wav"), burstsAndNoise (2, 48000.0, 0.5), 48000.0, 24));
    ASSERT_TRUE (writeAudioFile (file ("key44.wav"), burstsAndNoise (1, 44100.0, 0.5), 44100.0, 16));
    ASSERT_TRUE (writeAudioFile (file ("six.wav"), burstsAndNoise (6, 48000.0, 0.1), 48000.0, 16));
    // A file with a .wav name that holds text, for the "cannot read" case.
    ASSERT_TRUE (file ("broken.wav").replaceWithText ("this is not audio"));
    // A snapshot of in.wav's content, checked after every case to prove the input was never
    // touched.
    const auto original = file ("in.wav").loadFileAsString();

    // Each refusal lists its arguments, its exit code and a fragment of its message. Usage errors
    // exit with 2, and problems with the files themselves exit with 3.
    const struct
    {
        Args args;
        int exitCode;
        const char* message;
    } cases[] = {
        { { "render", "missing.wav", "-o", "out/" }, 3, "no such file: missing.wav" },
        { { "render", "broken.wav", "-o", "out/" }, 3, "cannot read broken.wav" },
        { { "render", "six.wav", "-o", "out/" }, 3, "six.wav has 6 channels" },
        { { "render", "in.wav", "-o", "out/", "--preset", "Nope" }, 2, "unknown preset \"Nope\"" },
        { { "render", "in.wav", "-o", "out/", "--set", "treshold=-40" }, 2, "unknown parameter \"treshold\"" },
        { { "render", "in.wav", "-o", "out/", "--set", "Threshold=-40" }, 2, "did you mean \"threshold\"?" },
        { { "render", "in.wav", "-o", "out/", "--set", "threshold=-90" }, 2, "threshold=-90: outside the range -80 to 0" },
        { { "render", "in.wav", "-o", "out/", "--set", "release=2ms" }, 2, "release=2ms: not a number" },
        { { "render", "in.wav", "-o", "out/", "--set", "style=Fast" }, 2, "use one of Classic, Smooth, Ducker" },
        { { "render", "in.wav", "-o", "out/", "--set", "listen=maybe" }, 2, "use on or off" },
        { { "render", "in.wav", "-o", "out/", "--key", "key44.wav" }, 3, "a key needs its input's sample rate" },
        { { "render", "in.wav", "-o", "out/", "--key", "nokey.wav" }, 3, "no such key file: nokey.wav" },
        { { "render", "in.wav", "-o", "in.wav" }, 3, "in.wav is an input; add --force" },
        { { "render", "in.wav", "-o", "out/in.flac" }, 3, "keeps its input's format" },
        { { "render", "in.wav", "in.wav", "-o", "out/" }, 3, "two inputs would both write" },
        { { "render", "in.wav", "-o", "out/", "--jobs", "0" }, 2, "--jobs needs a whole number" },
        { { "render", "in.wav", "--output" }, 2, "--output needs a value" },
        { { "render", "in.wav" }, 2, "render needs an output" },
        { { "render", "in.wav", "-o", "out/", "--fast" }, 2, "unknown option \"--fast\"" },
        // An unset variable in a script must not turn into the working folder or no preset.
        { { "render", "", "-o", "out/", "--force" }, 2, "an input is an empty name" },
        { { "render", "in.wav", "-o", "" }, 2, "-o needs a value, not an empty one" },
        { { "render", "in.wav", "-o", "out/", "--key", "" }, 2, "--key needs a value, not an empty one" },
        { { "render", "in.wav", "-o", "out/", "--preset=" }, 2, "--preset needs a value, not an empty one" },
        { { "render", "in.wav", "-o", "out/", "--overwrite=yes" }, 2, "--overwrite takes no value" },
        { { "render", "caf\xe9.wav", "-o", "out/" }, 2, "the argument caf\\xE9.wav is not valid UTF-8" },
        { { "mix", "in.wav" }, 2, "unknown command \"mix\"" },
    };

    for (const auto& [args, exitCode, message] : cases)
    {
        const auto result = PallixCommand::run (folder, args);
        juce::String context;
        // Collects the command line and the tool's output so a failing case can be identified.
        for (const auto& arg : args)
            context << arg.c_str() << " ";
        context << "\n" << result.output;
        EXPECT_EQ (result.exitCode, exitCode) << context;
        EXPECT_TRUE (result.output.startsWith ("pallix: ")) << context;
        EXPECT_TRUE (result.output.contains (message)) << context;
        // Each refusal is a single line once trailing whitespace is trimmed.
        EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), 1) << context;
        // No "out" folder may be created, and the folder must still hold exactly the four fixture
        // files, so no partial or temporary file is left.
        EXPECT_FALSE (file ("out").exists()) << context;
        EXPECT_EQ (namesIn (folder), juce::StringArray ({ "broken.wav", "in.wav", "key44.wav", "six.wav" })) << context;
        EXPECT_EQ (file ("in.wav").loadFileAsString(), original) << context;
    }
}

TEST_F (RenderRefusals, ForceRendersAFileInPlace)
{
    constexpr double rate = 48000.0;
    ASSERT_TRUE (writeAudioFile (file ("in.wav"), burstsAndNoise (2, rate, 1.0), rate, 32));
    const auto input = readAudioFile (file ("in.wav")).samples;

    // Without --force the same command is refused with "in.wav is an input".
    const auto result = PallixCommand::run (folder, { "render", "in.wav", "-o", "in.wav", "--force", "--set", "threshold=-20" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // Only in.wav remains, so writing in place leaves no temporary file beside it.
    EXPECT_EQ (namesIn (folder), juce::StringArray ({ "in.wav" }));
    EXPECT_EQ (largestDifference (readAudioFile (file ("in.wav")).samples,
                                  renderInProcess (input, rate, { { "threshold", -20.0f } })),
               0.0f);
}

//==============================================================================
using RenderBatch = RenderFolder;

TEST_F (RenderBatch, AFolderRendersEveryFileWithTheSameSamplesAtOneOrTwoJobs)
{
    const auto inputs = file ("takes");
    ASSERT_TRUE (inputs.createDirectory().wasOk());
    ASSERT_TRUE (writeAudioFile (inputs.getChildFile ("a.wav"), burstsAndNoise (2, 48000.0, 1.7), 48000.0, 32));
    ASSERT_TRUE (writeAudioFile (inputs.getChildFile ("b.flac"), burstsAndNoise (1, 44100.0, 2.1), 44100.0, 24));
    ASSERT_TRUE (writeAudioFile (inputs.getChildFile ("c.wav"), burstsAndNoise (2, 44100.0, 0.9), 44100.0, 16));
    ASSERT_TRUE (writeAudioFile (inputs.getChildFile ("d.aiff"), burstsAndNoise (1, 96000.0, 1.2), 96000.0, 24));
    // A non-audio file in the input folder. The summary's "0 skipped" and the output listing show
    // that it is neither rendered nor counted.
    ASSERT_TRUE (inputs.getChildFile ("notes.txt").replaceWithText ("not audio"));
    const juce::StringArray audioNames { "a.wav", "b.flac", "c.wav", "d.aiff" };

    for (const auto* jobs : { "1", "2" })
    {
        const auto result = PallixCommand::run (folder, { "render", "takes", "-o", std::string ("jobs") + jobs,
                                                          "--preset", "Tight Kick", "--jobs", jobs });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // 5.9 s is 1.7 + 2.1 + 0.9 + 1.2, the summed lengths of the four audio files.
        EXPECT_TRUE (result.output.contains ("4 rendered (0 with warnings), 0 skipped, 0 failed: 5.9 s of audio in"))
            << result.output;
        for (const auto& name : audioNames)
            EXPECT_TRUE (result.output.contains ("takes/" + name + " -> jobs" + jobs + "/" + name)) << result.output;
        // Every output keeps its input's name and extension, .aiff and .flac included.
        EXPECT_EQ (namesIn (file (std::string ("jobs") + jobs)), audioNames);
    }

    for (const auto& name : audioNames)
    {
        const auto input = readAudioFile (inputs.getChildFile (name));
        const auto one = readAudioFile (file ("jobs1").getChildFile (name));
        const auto two = readAudioFile (file ("jobs2").getChildFile (name));
        ASSERT_EQ (one.samples.getNumSamples(), input.samples.getNumSamples()) << name;
        ASSERT_EQ (two.samples.getNumSamples(), input.samples.getNumSamples()) << name;
        // One job and two jobs must give identical samples, and both must differ from the input.
        EXPECT_EQ (largestDifference (one.samples, two.samples), 0.0f) << name;
        EXPECT_GT (largestDifference (one.samples, input.samples), 1.0e-3f) << name;
    }
}

TEST_F (RenderBatch, SignalsAndAClosedPipeLeaveOnlyCompleteOutputsAndTheShellsExitCode)
{
    const auto inputs = file ("takes");
    ASSERT_TRUE (inputs.createDirectory().wasOk());
    ASSERT_TRUE (writeAudioFile (inputs.getChildFile ("1-short.wav"), burstsAndNoise (1, 48000.0, 0.5), 48000.0, 16));
    for (const auto* name : { "2-long.wav", "3-long.wav" })
        ASSERT_TRUE (writeAudioFile (inputs.getChildFile (name), burstsAndNoise (2, 48000.0, 240.0), 48000.0, 16));

    const struct
    {
        const char* out;
        int signal; // 0: no signal, standard output is a pipe nobody reads (| head)
        int exitCode;
        const char* message;
    } cases[] = {
        { "int", SIGINT, 130, "interrupted: 1 of 3 files complete, no partial file left" },
        { "term", SIGTERM, 143, "stopped (SIGTERM): 1 of 3 files complete, no partial file left" },
        { "hup", SIGHUP, 129, "stopped, the terminal closed (SIGHUP): 1 of 3 files complete, no partial file left" },
        { "pipe", 0, 141, "stopped, the output pipe closed: 1 of 3 files complete, no partial file left" },
    };

    for (const auto& [out, signal, exitCode, message] : cases)
    {
        // The third argument is true only in the pipe case, where signal is 0.
        PallixCommand command (folder, { "render", "takes", "-o", out, "--jobs", "1" }, signal == 0);
        const auto firstOutput = file (out).getChildFile ("1-short.wav");
        // Polls every 10 ms, for up to 30 s, until the first output exists. With --jobs 1 the
        // files render in order, so the stop lands on a long file. Because outputs are expected
        // never to be partial, the file's appearance marks it complete.
        for (int waited = 0; signal != 0 && ! firstOutput.existsAsFile() && waited < 30000; waited += 10)
            juce::Thread::sleep (10);
        if (signal != 0)
            command.interrupt (signal);
        // Waits for the tool to exit and collects its exit code and output.
        const auto result = command.finish();

        EXPECT_EQ (result.exitCode, exitCode) << out << "\n" << result.output;
        EXPECT_TRUE (result.output.contains (message)) << out << "\n" << result.output;
        // Hidden files count: a temporary output left behind would show here.
        EXPECT_EQ (namesIn (file (out)), juce::StringArray ({ "1-short.wav" })) << out;
        EXPECT_EQ (readAudioFile (firstOutput).samples.getNumSamples(), 24000) << out;
    }
}
} // namespace
