#include "cli/PallixCommand.h"
#include "cli/RenderFixtures.h"

// A few files of tools/analyze-corpus.py (espeak-ng speech over known floors, a drum loop),
// written at test time from its fixed seeds and measured by the built pallix: the floor and
// the activity of each are pinned, and what the suggestion says about them.
namespace
{
using Args = std::vector<std::string>;

struct AnalyzeCorpus : RenderFolder
{
    // Writes the named corpus files into the test's folder.
    void generate (const juce::StringArray& names)
    {
        juce::ChildProcess generator;
        ASSERT_TRUE (generator.start (juce::StringArray { PALLIX_CORPUS_PYTHON, PALLIX_CORPUS_SCRIPT, folder.getFullPathName(),
                                                          "--only", names.joinIntoString (",") }));
        const auto output = generator.readAllProcessOutput();
        ASSERT_EQ (generator.getExitCode(), 0u) << output;
    }

    juce::var analyze (const Args& args)
    {
        auto full = Args { "analyze", "--json" };
        full.insert (full.end(), args.begin(), args.end());
        const auto result = PallixCommand::run (folder, full);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return juce::JSON::parse (result.output);
    }
};

TEST_F (AnalyzeCorpus, FloorAndActivityOfKnownSignalsAndWhatIsSuggested)
{
    const struct
    {
        const char* name;
        float floorDb, activityDb;
        const char* says; // "" a suggestion; "warning: ..." one with a warning saying that; else the reason there is none
        float lowCutHz;   // suggested for the floor; 0: none
    } cases[] = {
        // One take (peaks at -12 dBFS): its activity stays put as the floor rises, and the
        // floor reads as made whatever the words.
        { "grid-white-75", -75.0f, -29.0f, "", 0.0f },
        { "grid-white-55", -55.0f, -29.0f, "", 0.0f },
        { "grid-white-40", -39.8f, -28.9f, "warning: floor and activity lie only 10.8 dB apart", 0.0f },
        { "grid-rumble-70", -70.3f, -29.0f, "", 0.0f },
        { "grid-hum-55", -55.0f, -29.0f, "", 400.0f },
        // Other voices, speeds and levels; the first two start with a word, no room tone before it.
        { "speech-white-55", -54.8f, -43.7f, "warning: floor and activity lie only 11.1 dB apart", 0.0f },
        { "speech-pink-75", -75.3f, -34.5f, "", 0.0f },
        { "speech-hum-45", -44.4f, -37.6f, "6.8 dB apart (floor -44.4 dBFS, activity -37.6 dBFS)", 400.0f },
        { "speech-fan-35", -34.5f, -34.6f, "the level is steady", 0.0f },
        { "drums-bleed-35", -56.4f, -13.3f, "", 0.0f },
    };

    juce::StringArray names;
    Args files;
    for (const auto& c : cases)
    {
        names.add (c.name);
        files.push_back (std::string (c.name) + ".wav");
    }
    generate (names);
    const auto report = analyze (files);
    ASSERT_EQ (report.size(), (int) std::size (cases)) << juce::JSON::toString (report);

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& expected = cases[i];
        const auto& row = report[i];
        SCOPED_TRACE (expected.name);
        EXPECT_NEAR ((double) row["floorDb"], expected.floorDb, 0.5);
        EXPECT_NEAR ((double) row["activityDb"], expected.activityDb, 0.5);
        if (! row["separationDb"].isVoid())
            EXPECT_NEAR ((double) row["separationDb"], (double) row["activityDb"] - (double) row["floorDb"], 0.02);
        EXPECT_EQ (row["lowCutHz"].isVoid() ? 0.0 : (double) row["lowCutHz"], expected.lowCutHz);

        const auto& suggestion = row["suggestion"];
        const juce::String says (expected.says);
        if (says.isEmpty() || says.startsWith ("warning: "))
        {
            ASSERT_TRUE (suggestion.isObject()) << row["noSuggestion"].toString();
            if (says.isEmpty())
                EXPECT_TRUE (suggestion["warning"].isVoid()) << suggestion["warning"].toString();
            else
                EXPECT_TRUE (suggestion["warning"].toString().startsWith (says.fromFirstOccurrenceOf (": ", false, false)))
                    << suggestion["warning"].toString();
        }
        else
        {
            EXPECT_TRUE (suggestion.isVoid());
            EXPECT_TRUE (row["noSuggestion"].toString().contains (says)) << row["noSuggestion"].toString();
        }
        // Clear of the floor's loudest peaks by the hysteresis, and under the activity's.
        if (suggestion.isObject())
        {
            const auto closeLine = (double) suggestion["threshold"] - (double) suggestion["hysteresis"];
            EXPECT_GT (closeLine, (double) row["floorPeakDb"]);
            EXPECT_LT ((double) suggestion["threshold"], (double) row["activityPeakDb"]);
        }
    }
}

// A hum floor too close to the words: analyze names the low cut that parts them and
// suggests with it when asked; render uses it only then.
TEST_F (AnalyzeCorpus, AKeyLowCutForHumOnlyWhenAskedFor)
{
    generate ({ "speech-hum-45" });
    const auto plain = analyze ({ "speech-hum-45.wav" });
    const auto cut = analyze ({ "speech-hum-45.wav", "--set", "scLowCut=auto" });
    ASSERT_TRUE (plain[0]["suggestion"].isVoid()) << juce::JSON::toString (plain);
    EXPECT_TRUE (plain[0]["noSuggestion"].toString().contains ("try --set scLowCut=auto")) << juce::JSON::toString (plain);
    ASSERT_TRUE (cut[0]["suggestion"].isObject()) << juce::JSON::toString (cut);
    const auto lowCut = (double) cut[0]["suggestion"]["lowCutHz"];
    EXPECT_EQ (lowCut, (double) plain[0]["lowCutHz"]);
    // Through the low cut the hum lies far under the activity; the range still takes the
    // floor as recorded (-44.4 dBFS) down, to -90 dBFS if the style's range reaches.
    EXPECT_GT ((double) cut[0]["separationDb"], 20.0);
    EXPECT_NEAR ((double) cut[0]["floorDb"], -64.6, 0.5);
    EXPECT_EQ ((double) cut[0]["suggestion"]["range"], 40.0);

    const auto withCut = PallixCommand::run (folder, { "render", "speech-hum-45.wav", "-o", "cut.wav", "--set", "threshold=auto",
                                                        "--set", "scLowCut=auto" });
    ASSERT_EQ (withCut.exitCode, 0) << withCut.output;
    EXPECT_TRUE (withCut.output.contains ("threshold " + juce::String ((double) cut[0]["suggestion"]["threshold"], 1)
                                          + " dB, hysteresis " + juce::String ((double) cut[0]["suggestion"]["hysteresis"], 1)
                                          + " dB, key low cut " + juce::String (lowCut, 0) + " Hz)"))
        << withCut.output;

    const auto without = PallixCommand::run (folder, { "render", "speech-hum-45.wav", "-o", "plain.wav", "--set", "threshold=auto" });
    EXPECT_EQ (without.exitCode, 1) << without.output;
    EXPECT_TRUE (without.output.contains ("threshold=auto has no suggestion")) << without.output;

    const auto alone = PallixCommand::run (folder, { "render", "speech-hum-45.wav", "-o", "alone.wav", "--set", "scLowCut=auto" });
    EXPECT_EQ (alone.exitCode, 2);
    EXPECT_TRUE (alone.output.contains ("scLowCut=auto comes with threshold=auto")) << alone.output;
}
} // namespace
