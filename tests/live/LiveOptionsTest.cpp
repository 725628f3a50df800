/*
 * Checks the live command's option parsing and its state preset files. Each options test builds
 * arguments through parse and reads config files that scratchFile writes to a shared temporary
 * folder, then checks either the parsed LiveOptions or the substring of the returned Problem's
 * message. The state file tests set parameters on one GateProcessor, write them with saveStateFile
 * and read them into another with loadStateFile or loadWindowChoices. Results are variants or
 * optionals: a Problem, or a present optional, means refusal.
 */
#include "cli/live/LiveOptions.h"
#include "cli/live/StateFile.h"

#include "strake/processor/PluginState.h"

#include <gtest/gtest.h>

namespace
{
// Creates the folder on each call and overwrites any file of the same name, so reused names across
// tests or runs start from the given text; files are left in place afterwards.
juce::File scratchFile (const juce::String& name, const juce::String& text)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pallix-live-options").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

// Inserts the subcommand word at index 0, as a real command line has it, so each test lists only
// the options.
std::variant<pallix::LiveOptions, pallix::Problem> parse (juce::StringArray arguments)
{
    arguments.insert (0, "live");
    return pallix::LiveOptions::parse (arguments);
}
} // namespace

TEST (LiveOptions, ReadsTheCommandLineAndTheConfigFileBeneathIt)
{
    // The text exercises a comment line, a blank line, a quoted value and a set line with spaces
    // around it, which must be skipped, unquoted and trimmed.
    const auto config = scratchFile ("live.conf", "# the gate on the USB mic\n"
                                                  "source = alsa_input.usb-mic\n\n"
                                                  "preset = \"Podcast Room Noise\"\n"
                                                  "set = threshold=-45\n"
                                                  "  set = hold=80  \n");
    // Mixes the two-token form of --set with the --learn=3 single-token form.
    auto parsed = parse ({ "--config", config.getFullPathName(), "--set", "threshold=-50", "--learn=3" });
    ASSERT_TRUE (std::holds_alternative<pallix::LiveOptions> (parsed)) << std::get<pallix::Problem> (parsed).message;
    const auto& options = std::get<pallix::LiveOptions> (parsed);
    EXPECT_EQ (options.source, "alsa_input.usb-mic");
    EXPECT_EQ (options.preset, "Podcast Room Noise");
    EXPECT_EQ (options.learnSeconds, 3);
    // Later values win when applied in order: the command line's threshold comes last.
    ASSERT_EQ (options.overrides.size(), 3u);
    // The three entries are threshold=-45 and hold=80 from the config, then threshold=-50 from the
    // command line; the duplicate id is kept, not merged.
    EXPECT_EQ (options.overrides.back().first, "threshold");
    EXPECT_EQ (options.overrides.back().second, "-50");

    // A state file named in the config is found beside it, one on the command line replaces it, and a
    // preset beside it says where to start while the state file still keeps the settings.
    const auto withState = scratchFile ("state.conf", "preset = Init\nstate = mine.strakepreset\n");
    auto fromConfig = parse ({ "--config", withState.getFullPathName() });
    ASSERT_TRUE (std::holds_alternative<pallix::LiveOptions> (fromConfig)) << std::get<pallix::Problem> (fromConfig).message;
    EXPECT_EQ (std::get<pallix::LiveOptions> (fromConfig).preset, "Init");
    // The relative name in the config resolves against the config file's own folder, not the
    // working directory.
    EXPECT_EQ (std::get<pallix::LiveOptions> (fromConfig).stateFile(), withState.getSiblingFile ("mine.strakepreset"));
    auto replaced = parse ({ "--config", withState.getFullPathName(), "--state", "/tmp/other.strakepreset", "--editor" });
    ASSERT_TRUE (std::holds_alternative<pallix::LiveOptions> (replaced)) << std::get<pallix::Problem> (replaced).message;
    // The command line's --state replaces the config's state entry.
    EXPECT_EQ (std::get<pallix::LiveOptions> (replaced).stateFile(), juce::File ("/tmp/other.strakepreset"));
    EXPECT_TRUE (std::get<pallix::LiveOptions> (replaced).editor);

    // Without --state, the file under the user's config folder.
    EXPECT_EQ (std::get<pallix::LiveOptions> (parse ({})).stateFile(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("pallix/live.strakepreset"));
}

TEST (LiveOptions, RefusesWhatItCannotUse)
{
    // Each case pairs arguments with a substring that the Problem's message must contain, so
    // wording around it may change.
    const struct
    {
        juce::StringArray arguments;
        const char* message;
    } cases[] = {
        { { "input.wav" }, "options only" },
        { { "--output", "x" }, "unknown option \"--output\"" },
        { { "--source" }, "--source needs a value" },
        { { "--source", " " }, "not an empty one" },
        { { "--learn", "0" }, "from 1 to 60" },
        { { "--learn", "two" }, "from 1 to 60" },
        { { "--set", "threshold" }, "ID=VALUE" },
        { { "--set", "threshold=auto" }, "--learn" },
        { { "--config", scratchFile ("window.conf", "editor = yes\n").getFullPathName() }, "unknown key \"editor\"" },
        { { "--config", "/nonexistent/live.conf" }, "no config file" },
        { { "--config", scratchFile ("bad.conf", "source alsa\n").getFullPathName() }, "line 1: expected KEY = VALUE" },
        { { "--config", scratchFile ("odd.conf", "\noutput = x\n").getFullPathName() }, "line 2: unknown key \"output\"" },
    };
    for (const auto& [arguments, message] : cases)
    {
        auto parsed = parse (arguments);
        ASSERT_TRUE (std::holds_alternative<pallix::Problem> (parsed)) << arguments.joinIntoString (" ");
        EXPECT_TRUE (std::get<pallix::Problem> (parsed).message.contains (message))
            << arguments.joinIntoString (" ") << ": " << std::get<pallix::Problem> (parsed).message;
    }
}

TEST (LiveStateFile, LoadsAPresetFileAndRefusesOthers)
{
    gate::GateProcessor processor;
    auto& tree = processor.getParameterTree();
    auto* threshold = tree.getParameter ("threshold");
    // Starting from -20 dB shows that the load, not the default, produced the -47 checked below.
    threshold->setValueNotifyingHost (threshold->convertTo0to1 (-20.0f));

    // The plugin attribute carries this processor's own product identifier, which the refused case
    // below contrasts with another name.
    const auto preset = scratchFile ("mine.strakepreset", "<SNAPSHOT plugin=\"" + processor.getProductIdentifier()
                                                               + "\"><PARAM id=\"threshold\" value=\"-47\"/></SNAPSHOT>");
    // An empty optional means the load succeeded.
    EXPECT_FALSE (pallix::loadStateFile (processor, preset).has_value());
    EXPECT_NEAR (threshold->convertFrom0to1 (threshold->getValue()), -47.0f, 0.01f);

    const struct
    {
        juce::File file;
        const char* message;
    } refused[] = {
        { juce::File ("/nonexistent/a.strakepreset"), "no preset file" },
        { scratchFile ("text.strakepreset", "not xml"), "is not a preset file" },
        { scratchFile ("other.strakepreset", "<SNAPSHOT plugin=\"SomethingElse\"/>"), "a preset of \"SomethingElse\"" },
    };
    for (const auto& [file, message] : refused)
    {
        const auto problem = pallix::loadStateFile (processor, file);
        ASSERT_TRUE (problem.has_value()) << file.getFullPathName();
        EXPECT_TRUE (problem->message.contains (message)) << problem->message;
    }
}

TEST (LiveStateFile, SavesWholeFilesThatLoadBack)
{
    gate::GateProcessor saved;
    auto* threshold = saved.getParameterTree().getParameter ("threshold");
    threshold->setValueNotifyingHost (threshold->convertTo0to1 (-52.5f));
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pallix-live-state");
    // Deleting first makes the save create the missing folders and keeps leftovers from earlier
    // runs out of the file count.
    folder.deleteRecursively();
    // Its folder is made; writing again replaces the file and leaves no temporary beside it.
    const auto file = folder.getChildFile ("pallix/live.strakepreset");
    ASSERT_TRUE (pallix::saveStateFile (saved, file));
    ASSERT_TRUE (pallix::saveStateFile (saved, file));
    // One entry after two saves: the file alone, with no temporary left beside it.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    gate::GateProcessor loaded;
    ASSERT_FALSE (pallix::loadStateFile (loaded, file).has_value());
    auto* restored = loaded.getParameterTree().getParameter ("threshold");
    EXPECT_NEAR (restored->convertFrom0to1 (restored->getValue()), -52.5f, 0.01f);
    folder.deleteRecursively();
}

// The window's interface size and colour come back on the next start, a start from a named
// preset too, which takes the settings from the preset and the window from the file.
TEST (LiveStateFile, KeepsTheWindowsSizeAndColour)
{
    gate::GateProcessor saved;
    saved.setUiScale (1.75f);
    saved.getParameterTree().state.setProperty (strake::ids::umbraFinish, 0, nullptr);
    auto* threshold = saved.getParameterTree().getParameter ("threshold");
    threshold->setValueNotifyingHost (threshold->convertTo0to1 (-52.5f));
    // The empty file is replaced by the save.
    const auto file = scratchFile ("window.strakepreset", {});
    ASSERT_TRUE (pallix::saveStateFile (saved, file));

    gate::GateProcessor restarted;
    ASSERT_FALSE (pallix::loadStateFile (restarted, file).has_value());
    EXPECT_FLOAT_EQ (restarted.getUiScale(), 1.75f);
    EXPECT_EQ ((int) restarted.getParameterTree().state[strake::ids::umbraFinish], 0);

    gate::GateProcessor fromPreset;
    auto* presetThreshold = fromPreset.getParameterTree().getParameter ("threshold");
    const auto presetValue = presetThreshold->getValue();
    // Only the interface scale and colour are taken from the file; the threshold's normalised
    // value stays as the processor made it.
    pallix::loadWindowChoices (fromPreset, file);
    EXPECT_FLOAT_EQ (fromPreset.getUiScale(), 1.75f);
    EXPECT_EQ (presetThreshold->getValue(), presetValue);

    // What an edited file holds there that is no size or colour is left out.
    gate::GateProcessor edited;
    // Neither value is usable: a negative scale and a non-numeric finish.
    pallix::loadWindowChoices (edited, scratchFile ("edited.strakepreset", "<SNAPSHOT uiScale=\"-2\" umbraFinish=\"purple\"/>"));
    // The refused scale leaves 1.0, and the finish property is never added to the tree.
    EXPECT_FLOAT_EQ (edited.getUiScale(), 1.0f);
    EXPECT_FALSE (edited.getParameterTree().state.hasProperty (strake::ids::umbraFinish));
}
