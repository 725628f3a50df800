/*
 * Drives PallixCommand::run with a temp folder and an argument list, as the command line would,
 * and checks its help text. The first test reads the verbs off the `pallix help` listing. It then
 * asks each verb for its page as `VERB --help` and as `help VERB`, and requires exit code 0, the
 * same text both ways, a screen-sized layout and every listed option in the manual page. The
 * second test puts --help after other arguments and checks that the page wins and that nothing is
 * written to a fresh folder.
 */
#include "cli/PallixCommand.h"

#include <gtest/gtest.h>

namespace
{
juce::File scratchFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

juce::StringArray linesOf (const juce::String& text)
{
    // Trailing whitespace is trimmed first so that a final newline does not add an empty line to
    // the count.
    return juce::StringArray::fromLines (text.trimEnd());
}

// Help is read on a terminal: a screen's worth of lines, none wider than the help has always been.
void expectFitsAScreen (const juce::String& text, const juce::String& what)
{
    const auto lines = linesOf (text);
    EXPECT_LE (lines.size(), 50) << what << "\n" << text;
    for (const auto& line : lines)
        EXPECT_LE (line.length(), 108) << what << ": " << line;
}

// The verbs as `pallix help` lists them: the word after "pallix " in each usage line.
juce::StringArray verbsListedBy (const juce::String& overview)
{
    juce::StringArray verbs;
    for (const auto& line : linesOf (overview))
        if (line.startsWith ("  pallix "))
        {
            const auto usage = line.fromFirstOccurrenceOf ("pallix ", false, false);
            // From "  pallix render IN" this keeps "render", and a trailing comma on the word is
            // dropped.
            verbs.add (usage.upToFirstOccurrenceOf (" ", false, false).trimCharactersAtEnd (","));
        }
    return verbs;
}

// The spellings of the options a verb's help lists, as "  -o, --output PATH   text" shows them.
juce::StringArray optionsListedBy (const juce::String& verbHelp)
{
    juce::StringArray names;
    for (const auto& line : linesOf (verbHelp))
        if (line.startsWith ("  -"))
        {
            // The label ends at the first double space, so "-o, --output PATH   text" gives "-o,
            // --output PATH". That splits into -o, --output and PATH, and only the two words
            // starting with a dash are kept.
            const auto label = line.trim().upToFirstOccurrenceOf ("  ", false, false);
            for (const auto& word : juce::StringArray::fromTokens (label, ", ", {}))
                if (word.startsWith ("-"))
                    names.add (word);
        }
    return names;
}

TEST (PallixHelp, EveryVerbAnswersHelpWithItsOwnPageAndTheManualListsItsOptions)
{
    const auto overview = PallixCommand::run (scratchFolder(), { "help" });
    ASSERT_EQ (overview.exitCode, 0) << overview.output;
    expectFitsAScreen (overview.output, "pallix help");
    const auto verbs = verbsListedBy (overview.output);
    EXPECT_EQ (verbs, juce::StringArray ({ "render", "analyze", "live", "presets", "params", "help", "--version" }));

    const auto manual = juce::File (PALLIX_MANUAL).loadFileAsString();
    ASSERT_TRUE (manual.isNotEmpty()) << PALLIX_MANUAL;
    for (const auto& verb : verbs)
    {
        const auto page = PallixCommand::run (scratchFolder(), { verb.toStdString(), "--help" });
        EXPECT_EQ (page.exitCode, 0) << verb << "\n" << page.output;
        EXPECT_TRUE (page.output.startsWith ("Usage: pallix " + verb)) << page.output;
        expectFitsAScreen (page.output, verb + " --help");
        EXPECT_EQ (PallixCommand::run (scratchFolder(), { "help", verb.toStdString() }).output, page.output) << verb;

        // The manual is troff source, so --output must appear bold with each hyphen escaped, as
        // \fB\-\-output\fR.
        for (const auto& option : optionsListedBy (page.output))
            EXPECT_TRUE (manual.contains ("\\fB" + option.replace ("-", "\\-") + "\\fR")) << verb << " " << option;
    }
    // The pages are read as they are laid out.
    const auto renderOptions = optionsListedBy (PallixCommand::run (scratchFolder(), { "render", "--help" }).output);
    // If the parser found no options, the manual check above would pass with nothing checked;
    // these known render options show that it really reads the pages.
    for (const auto* option : { "--output", "-j", "--no-dither" })
        EXPECT_TRUE (renderOptions.contains (option)) << renderOptions.joinIntoString (" ");
}

TEST (PallixHelp, HelpAmongOtherArgumentsShowsTheVerbsPageAndDoesNothingElse)
{
    // A fresh empty folder, so the child count at the end shows that no verb created its output,
    // or any other file, before answering with help.
    const auto folder = scratchFolder().getNonexistentChildFile ("pallix-help", {}, false);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    for (const auto& args : std::vector<std::vector<std::string>> { { "render", "missing.wav", "-o", "out/", "--help" },
                                                                     { "live", "--source", "nowhere", "--help" },
                                                                     { "presets", "--help" } })
    {
        const auto result = PallixCommand::run (folder, args);
        EXPECT_EQ (result.exitCode, 0) << args[0] << "\n" << result.output;
        EXPECT_TRUE (result.output.startsWith ("Usage: pallix " + juce::String (args[0]))) << result.output;
    }
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    folder.deleteRecursively();
}
} // namespace
