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
    enum class Says
    {
        clean,   // a suggestion, no warning
        warning, // a suggestion with a warning
        refusal  // no suggestion
    };
    const struct
    {
        const char* name;
        float floorDb, activityDb;
        Says says;
        float lowCutHz; // suggested for the floor; 0: none
    } cases[] = {
        // One take (peaks at -12 dBFS) over floors made at an exact RMS level.
        { "grid-white-75", -75.0f, -27.9f, Says::clean, 0.0f },
        { "grid-white-55", -55.0f, -27.9f, Says::clean, 0.0f },
        { "grid-white-40", -39.8f, -27.5f, Says::warning, 0.0f },
        { "grid-rumble-70", -70.3f, -27.9f, Says::clean, 0.0f },
        { "grid-hum-50", -50.0f, -27.9f, Says::warning, 200.0f },
        // Other voices and levels, no room tone before the first word.
        { "speech-pink-45", -45.0f, -22.0f, Says::warning, 0.0f },
        { "speech-fan-35", -34.5f, -30.0f, Says::refusal, 0.0f },
        { "drums-bleed-35", -56.4f, -15.0f, Says::clean, 0.0f },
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
        EXPECT_NEAR ((double) row["separationDb"], (double) row["activityDb"] - (double) row["floorDb"], 0.02);
        EXPECT_EQ ((double) row["lowCutHz"], expected.lowCutHz) << juce::JSON::toString (row);

        const auto& suggestion = row["suggestion"];
        switch (expected.says)
        {
            case Says::clean:
                ASSERT_TRUE (suggestion.isObject()) << row["noSuggestion"].toString();
                EXPECT_TRUE (suggestion["warning"].isVoid()) << suggestion["warning"].toString();
                break;
            case Says::warning:
                ASSERT_TRUE (suggestion.isObject()) << row["noSuggestion"].toString();
                EXPECT_TRUE (suggestion["warning"].toString().contains ("apart")) << suggestion["warning"].toString();
                break;
            case Says::refusal:
                EXPECT_TRUE (suggestion.isVoid());
                EXPECT_TRUE (row["noSuggestion"].toString().contains ("dBFS")) << row["noSuggestion"].toString();
                break;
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

// A hum floor: analyze names the low cut that parts it; render uses it only when asked.
TEST_F (AnalyzeCorpus, AKeyLowCutForHumOnlyWhenAskedFor)
{
    generate ({ "grid-hum-45" });
    const auto plain = analyze ({ "grid-hum-45.wav" });
    const auto cut = analyze ({ "grid-hum-45.wav", "--set", "scLowCut=auto" });
    ASSERT_TRUE (cut[0]["suggestion"].isObject()) << juce::JSON::toString (cut);
    const auto lowCut = (double) cut[0]["suggestion"]["lowCutHz"];
    EXPECT_EQ (lowCut, (double) plain[0]["lowCutHz"]);
    EXPECT_TRUE (plain[0]["suggestion"].isVoid() || plain[0]["suggestion"]["lowCutHz"].isVoid());
    // Through the low cut the hum lies further under the activity.
    EXPECT_GT ((double) cut[0]["separationDb"], (double) plain[0]["separationDb"] + 6.0);

    const auto withCut = PallixCommand::run (folder, { "render", "grid-hum-45.wav", "-o", "cut.wav", "--set", "threshold=auto",
                                                        "--set", "scLowCut=auto" });
    ASSERT_EQ (withCut.exitCode, 0) << withCut.output;
    EXPECT_TRUE (withCut.output.contains ("key low cut " + juce::String (lowCut, 0) + " Hz)")) << withCut.output;

    const auto without = PallixCommand::run (folder, { "render", "grid-hum-45.wav", "-o", "plain.wav", "--set", "threshold=auto" });
    EXPECT_FALSE (without.output.contains ("key low cut")) << without.output;

    const auto alone = PallixCommand::run (folder, { "render", "grid-hum-45.wav", "-o", "alone.wav", "--set", "scLowCut=auto" });
    EXPECT_EQ (alone.exitCode, 2);
    EXPECT_TRUE (alone.output.contains ("scLowCut=auto comes with threshold=auto")) << alone.output;
}
} // namespace
