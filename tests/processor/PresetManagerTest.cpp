/*
 * Tests the gate's preset manager with GoogleTest: stepping, saving, renaming, deleting,
 * favourites, search, row building, the edited mark, hostile files and undo. Each test gets an
 * empty user folder and a freshly built processor, so only the factory presets exist and there is
 * no Default file. Factory entries take indices 0 to 10 in their listed order, and user entries
 * follow them. Tests that replace `gate` midway do so to make a new instance read files already
 * written to disk. The statefiles helpers edit and read parameters by id in displayed units and
 * save or restore host state blobs.
 */
#include "gate/GateProcessor.h"
#include "support/StateFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace statefiles;

namespace
{
// Number of factory entries; stepping back from index 0 lands on factoryCount - 1, and the first
// user entry sits at this index.
constexpr int factoryCount = 11;

struct Presets : ::testing::Test
{
    // The folder is emptied before the processor is built because construction reads favourites
    // and any Default preset from it, as the start-up tests below show.
    void SetUp() override
    {
        startWithEmptyUserFolder();
        gate = std::make_unique<gate::GateProcessor>();
    }

    // The processor goes first and the folder is emptied after it, so no file written by this test
    // survives into the next.
    void TearDown() override
    {
        gate.reset();
        startWithEmptyUserFolder();
    }

    strake::PresetManager& presets() { return gate->getPresetManager(); }
    juce::AudioProcessorValueTreeState& state() { return gate->getParameterTree(); }
    // Reads a parameter in displayed units, such as dB for threshold, not its normalised 0..1
    // value.
    float value (const char* id) { return plainValue (state(), id); }

    // Linear search for the first entry matching both name and origin; the origin flag matters
    // because a user preset may share a factory name. Returns -1 when nothing matches.
    int indexOf (const juce::String& name, bool factory)
    {
        const auto& entries = presets().getEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name && entries[i].isFactory == factory)
                return (int) i;
        return -1;
    }

    // User presets live in the Presets subfolder with a .strakepreset extension; the name is used
    // as given, so callers pass the already cleaned name.
    juce::File presetFile (const juce::String& name)
    {
        return userFolder().getChildFile ("Presets").getChildFile (name + ".strakepreset");
    }

    void writePreset (const juce::String& name, const juce::String& text)
    {
        // The Presets folder may not exist yet in an empty user folder, and replaceWithText needs
        // the parent to exist.
        presetFile (name).getParentDirectory().createDirectory();
        ASSERT_TRUE (presetFile (name).replaceWithText (text));
    }

    // Replacing this with a new instance is how tests make the manager reread the favourites,
    // preset and Default files.
    std::unique_ptr<gate::GateProcessor> gate;
};
} // namespace

TEST_F (Presets, SteppingWrapsAroundFromEitherEnd)
{
    // A fresh instance with no Default file has no current preset.
    ASSERT_EQ (presets().getCurrentIndex(), -1);
    presets().step (1);
    EXPECT_EQ (presets().getCurrentIndex(), 0);
    presets().step (-1);
    EXPECT_EQ (presets().getCurrentIndex(), factoryCount - 1);
    EXPECT_EQ (presets().currentPresetName(), "Keyed Trance Chop");
    presets().step (1);
    EXPECT_EQ (presets().getCurrentIndex(), 0);

    // Init carries no index, so stepping back from it lands on the last entry, here factory index
    // 10.
    presets().loadInit();
    presets().step (-1);
    EXPECT_EQ (presets().getCurrentIndex(), factoryCount - 1);

    // Saving makes the new user entry current at index 11, the last entry, so stepping forward
    // wraps to 0.
    ASSERT_TRUE (presets().saveUserPreset ("Zed", {}));
    presets().step (1);
    EXPECT_EQ (presets().getCurrentIndex(), 0); // from the user entry at the end
}

TEST_F (Presets, AUserPresetNamedLikeAFactoryOne)
{
    // The user copy is saved with threshold -12, while the factory preset of that name has -30.
    edit (state(), "threshold", -12.0f);
    ASSERT_TRUE (presets().saveUserPreset ("Tight Kick", {}));
    const auto userIndex = indexOf ("Tight Kick", false);
    EXPECT_EQ (presets().getCurrentIndex(), userIndex); // the last match
    EXPECT_TRUE (presets().isModified());               // compared with the factory values (first match)

    // revert also resolves the name to its first match, so it loads the factory values and moves
    // the index to the factory entry.
    presets().revert();
    EXPECT_EQ (presets().getCurrentIndex(), indexOf ("Tight Kick", true));
    EXPECT_FLOAT_EQ (value ("threshold"), -30.0f);
    EXPECT_FALSE (presets().isModified());
}

TEST_F (Presets, SavedNamesAreTrimmedAndCleaned)
{
    // Trimming gives "Lead : Vox / Dry"; dropping ':' and '/' but keeping the spaces around them
    // leaves the double spaces in "Lead  Vox  Dry", used for both the entry and the file name.
    ASSERT_TRUE (presets().saveUserPreset ("  Lead : Vox / Dry  ", {}));
    EXPECT_EQ (presets().currentPresetName(), "Lead  Vox  Dry");
    EXPECT_TRUE (presetFile ("Lead  Vox  Dry").existsAsFile());
    EXPECT_EQ (presets().getEntries()[(size_t) presets().getCurrentIndex()].name, "Lead  Vox  Dry");
}

TEST_F (Presets, TypedNamesNeverLeaveThePresetsFolder)
{
    // The documents folder may appear with the first save; anything else new at home escaped.
    userFolder().getChildFile ("Presets").createDirectory();
    // Counting what sits directly in the home folder before and after catches a file or folder
    // created there when a name such as "~" or "~/x" is expanded.
    const auto home = juce::File ("~");
    const auto before = home.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no).size();

    // `saved` is the expected return of saveUserPreset; the three refused names are blank or left
    // empty once '/', ':' and '\' are removed.
    const struct
    {
        juce::String name;
        bool saved;
    } cases[] = {
        { "../x", true },   { "a/b", true },          { "..", true },           { ".", true },
        { "", false },      { "   ", false },         { "/:\\", false },        { "~", true },
        { "~/x", true },    { "..\\..\\x", true },    { "C:\\Windows\\x", true }, { juce::String::repeatedString ("n", 300), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (presets().saveUserPreset (c.name, {}), c.saved) << c.name;

    const auto presetsFolder = userFolder().getChildFile ("Presets");
    // Walks everything under the user folder's parent recursively; any file outside Presets would
    // mean a name reached another folder.
    for (const auto& file : userFolder().getParentDirectory().findChildFiles (juce::File::findFiles, true, "*"))
        EXPECT_TRUE (file.isAChildOf (presetsFolder)) << file.getFullPathName();
    // 13 is the length of ".strakepreset", so each stored name, including the 300-letter one, is
    // at most 128 characters.
    for (const auto& file : presetsFolder.findChildFiles (juce::File::findFiles, false, "*"))
        EXPECT_LE (file.getFileName().length(), 128 + 13) << file.getFullPathName();

    EXPECT_EQ (home.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no).size(), before);
    // Nine cases expect a save and each adds its own entry: 11 + 9 = 20.
    EXPECT_EQ (presets().getEntries().size(), (size_t) factoryCount + 9);

    // Renames take the same path.
    const auto user = indexOf ("..x", false);
    // "../x" was stored as "..x": the slash is dropped and the dots stay.
    ASSERT_GE (user, 0);
    // " / " cleans to nothing, so it is refused like a blank name.
    EXPECT_FALSE (presets().renameUserPreset (user, " / "));
    // Both slashes are dropped, giving "....escaped", a plain file inside Presets.
    EXPECT_TRUE (presets().renameUserPreset (user, "../../escaped"));
    EXPECT_TRUE (presetFile ("....escaped").existsAsFile());
}

TEST_F (Presets, SavedFileFormat)
{
    edit (state(), "mix", 50.0f);
    ASSERT_TRUE (presets().saveUserPreset ("Half", {}));
    ASSERT_TRUE (presets().saveUserPreset ("Described", "Room tone"));

    // The raw text is checked because parsing would hide the exact declaration, the CRLF line
    // breaks and the root attribute order.
    const auto text = presetFile ("Half").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SNAPSHOT plugin=\"Gate\" formatVersion=\"1\" savedBy=\"1.0.12\">\r\n"))
        << text;
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // One child per stored parameter, threshold first; bypass is not among them.
    EXPECT_EQ (xml->getNumChildElements(), 16);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("id"), "threshold");
    // Values are stored in displayed units (50), not normalised.
    EXPECT_EQ (xml->getChildByAttribute ("id", "mix")->getDoubleAttribute ("value"), 50.0);
    EXPECT_EQ (xml->getChildByAttribute ("id", "bypass"), nullptr);

    EXPECT_EQ (juce::parseXML (presetFile ("Described"))->getStringAttribute ("description"), "Room tone");
    EXPECT_EQ (presets().getEntries()[(size_t) indexOf ("Described", false)].description, "Room tone");
    // Every user entry is put in the "User" category, whatever was typed.
    EXPECT_EQ (presets().getEntries()[(size_t) indexOf ("Described", false)].category, "User");
}

TEST_F (Presets, RenamingAFavouriteKeepsItsPlace)
{
    ASSERT_TRUE (presets().saveUserPreset ("Mine", {}));
    ASSERT_TRUE (presets().saveUserPreset ("Other", {}));
    // Stars are set in the order factory 3, user "Mine", factory 4, and the file keeps that order.
    presets().setFavourite (3, true);
    presets().setFavourite (indexOf ("Mine", false), true);
    presets().setFavourite (4, true);
    presets().loadPreset (indexOf ("Mine", false));

    // Refused because another user preset already has that name.
    EXPECT_FALSE (presets().renameUserPreset (indexOf ("Mine", false), "Other"));
    // Index 2 is a factory entry, and factory entries cannot be renamed.
    EXPECT_FALSE (presets().renameUserPreset (2, "Factory rename"));
    // An index past the end returns false.
    EXPECT_FALSE (presets().renameUserPreset (99, "Nowhere"));
    ASSERT_TRUE (presets().renameUserPreset (indexOf ("Mine", false), "Yours"));

    EXPECT_EQ (presets().currentPresetName(), "Yours");
    EXPECT_TRUE (presets().isFavourite (indexOf ("Yours", false)));
    // One line per favourite, "F:" for factory and "U:" for user entries, each ending in CRLF; the
    // renamed entry keeps its middle place.
    EXPECT_EQ (userFolder().getChildFile ("Favourites.txt").loadFileAsString(),
               "F:Snare Gate\r\nU:Yours\r\nF:Tom Cleaner\r\n");
    EXPECT_FALSE (presetFile ("Mine").exists());

    // The star follows the name the file is saved under, not the one typed.
    for (const auto& [typed, cleaned] : { std::pair<juce::String, juce::String> { " Kick/Snare ", "KickSnare" },
                                          { "Lead: Vox ", "Lead Vox" } })
    {
        // The loaded preset stays current through each rename, so the current index keeps pointing
        // at it.
        const auto favourite = presets().getCurrentIndex();
        ASSERT_TRUE (presets().renameUserPreset (favourite, typed)) << typed;
        EXPECT_EQ (presets().currentPresetName(), cleaned);
        EXPECT_TRUE (presets().isFavourite (indexOf (cleaned, false))) << typed;
        EXPECT_EQ (userFolder().getChildFile ("Favourites.txt").loadFileAsString(),
                   "F:Snare Gate\r\nU:" + cleaned + "\r\nF:Tom Cleaner\r\n");
    }
}

TEST_F (Presets, DeletingTheLoadedPresetKeepsItsName)
{
    ASSERT_TRUE (presets().saveUserPreset ("Gone", {}));
    const auto index = indexOf ("Gone", false);
    presets().setFavourite (index, true);
    presets().loadPreset (index);

    // Index 0 is a factory entry and cannot be deleted.
    EXPECT_FALSE (presets().deleteUserPreset (0));
    ASSERT_TRUE (presets().deleteUserPreset (index));
    EXPECT_EQ (presets().currentPresetName(), "Gone");
    // The name stays on display, but with its entry gone there is no index.
    EXPECT_EQ (presets().getCurrentIndex(), -1);
    EXPECT_EQ (indexOf ("Gone", false), -1);
    // The favourite goes with the entry, leaving only a line break in the file.
    EXPECT_EQ (userFolder().getChildFile ("Favourites.txt").loadFileAsString(), "\r\n");
    // The file is moved to the per-user trash folder used on Linux, not erased.
    EXPECT_TRUE (juce::File ("~/.local/share/Trash/files").findChildFiles (juce::File::findFiles, false, "Gone*").size() > 0);
}

TEST_F (Presets, EditedMarkAgainstInitUsesItsThreshold)
{
    presets().loadInit();
    EXPECT_FALSE (presets().isModified());

    auto* threshold = state().getParameter ("threshold");
    // Normalised value; the offsets below are in that 0..1 scale.
    const auto start = threshold->getValue();
    threshold->setValueNotifyingHost (start + 0.0004f);
    // A difference of 0.0004 still counts as unchanged and 0.0006 as changed, so the tolerance
    // lies between them.
    EXPECT_FALSE (presets().isModified());
    threshold->setValueNotifyingHost (start + 0.0006f);
    EXPECT_TRUE (presets().isModified());

    threshold->setValueNotifyingHost (start);
    // Bypass is left out of the comparison, so turning it on does not mark the state as edited.
    gate->getBypassParameter()->setValueNotifyingHost (1.0f);
    EXPECT_FALSE (presets().isModified());
}

TEST_F (Presets, EditedMarkForFactoryDefaultAndUnknownNames)
{
    // Factory index 7 is loaded and becomes the reference for the edited mark.
    presets().loadPreset (7);
    EXPECT_FALSE (presets().isModified());
    edit (state(), "hold", 9.0f);
    EXPECT_TRUE (presets().isModified());

    presets().loadDefault(); // no Default file: every default
    EXPECT_FALSE (presets().isModified());
    edit (state(), "mix", 20.0f);
    EXPECT_TRUE (presets().isModified());
    // Saving the current state as Default makes it the new reference, so the mark clears at once.
    ASSERT_TRUE (presets().saveAsDefault());
    EXPECT_FALSE (presets().isModified());

    // Host state naming a preset that is not in the list.
    restore (*gate, blobFromXml ("<STRAKE_STATE presetName=\"Lost preset\"/>"));
    EXPECT_FALSE (presets().isModified()); // nothing to compare with
}

TEST_F (Presets, SearchMatchesEveryWordInAnyOrderAndCase)
{
    // `expected` holds entry indices in ascending order; a query must match every
    // whitespace-separated word, whatever its case.
    const struct
    {
        const char* query;
        std::vector<int> expected;
    } cases[] = {
        { "kick TIGHT", { 2 } },
        { "drums cleaner", { 4, 5 } },
        { "SIDECHAIN needs", { 8, 9, 10 } },
        { "\"hi-hat mic\"", {} }, // quotes stay part of the token
        { "hi-hat spill", { 5 } },
        { "   ", {} },
        { "zzz kick", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (presets().search (c.query), c.expected) << c.query;
}

TEST_F (Presets, RowsAreSectionedWithFavouritesTwice)
{
    ASSERT_TRUE (presets().saveUserPreset ("Mine", {}));
    // Stars are set on 4 and then 0, yet the Favourites section lists 0 before 4, following entry
    // order.
    presets().setFavourite (4, true);
    presets().setFavourite (0, true);

    std::vector<std::string> texts;
    // A blank filter counts as no query, so every section is built; header rows get a "# " prefix
    // here so the comparison can tell them apart.
    for (const auto& row : presets().buildRows ("  "))
        texts.push_back ((row.isHeader ? "# " : "") + row.text.toStdString());

    // Favourites appear twice: in their own first section and again in their category; User comes
    // last.
    const std::vector<std::string> expected = {
        "# Favourites",     "Podcast Room Noise", "Tom Cleaner",   "# Vocals",          "Podcast Room Noise",
        "Vocal Breaths",    "Voice-over Duck",    "# Drums",       "Tight Kick",        "Snare Gate",
        "Tom Cleaner",      "Hi-Hat Cleaner",     "# Guitar",      "Guitar Noise",      "Metal Chug",
        "# Bass",           "Kick Ducks Bass",    "# Creative",    "Keyed Trance Chop", "# User",
        "Mine",
    };
    EXPECT_EQ (texts, expected);

    // With a query the rows are a count header followed by each match once, with no section
    // headers.
    const auto cleaners = presets().buildRows ("cleaner");
    ASSERT_EQ (cleaners.size(), 3u);
    EXPECT_EQ (cleaners[0].text, "2 presets");
    EXPECT_EQ (cleaners[1].entryIndex, 4); // the favourite first
    EXPECT_EQ (cleaners[2].entryIndex, 5);
    EXPECT_EQ (presets().buildRows ("metal")[0].text, "1 preset");
    EXPECT_EQ (presets().buildRows ("nothing like this")[0].text, "No presets match");
    // When nothing matches, the header is the only row.
    EXPECT_EQ (presets().buildRows ("nothing like this").size(), 1u);
}

TEST_F (Presets, MalformedPresetFilesNeverCrashOrLeakValues)
{
    writePreset ("Not XML", "this is \0 not < xml");
    writePreset ("Odd values", "<SNAPSHOT description=\"odd\"><PARAM id=\"threshold\" value=\"nan\"/>"
                               "<PARAM id=\"range\" value=\"1e300\"/><PARAM id=\"attack\" value=\"-1e300\"/><PARAM id=\"mix\" value=\"words\"/>"
                               "<PARAM id=\"hold\" value=\"10\"/><PARAM id=\"hold\" value=\"20\"/>"
                               "<PARAM id=\"bypass\" value=\"1\"/><PARAM id=\"unknown\" value=\"5\"/>"
                               "<PARAM value=\"3\"/><OTHER id=\"ratio\" value=\"8\"/></SNAPSHOT>");
    // The root tag is not checked, so this file's output of 6 is applied; later files carry other
    // output values, so an output still at 6 shows each of them was rejected.
    writePreset ("Wrong root", "<HELLO><PARAM id=\"output\" value=\"6\"/></HELLO>");
    // Bytes that are not valid UTF-8 inside an attribute.
    const char badUtf8[] = "<SNAPSHOT description=\"\xff\xff\xff\xff\"><PARAM id=\"output\" value=\"-6\"/></SNAPSHOT>";
    // Raw data is written so the bytes reach the file as they are rather than being re-encoded as
    // text.
    presetFile ("Bad text").replaceWithData (badUtf8, sizeof (badUtf8) - 1);
    // A complete document followed by a zero byte and more bytes.
    const char pastZero[] = "<SNAPSHOT><PARAM id=\"output\" value=\"-6\"/></SNAPSHOT>\0\xd3\xd3";
    // sizeof - 1 drops only the array's final terminator, keeping the embedded zero and the bytes
    // after it.
    presetFile ("Past zero").replaceWithData (pastZero, sizeof (pastZero) - 1);
    // Ends in an unfinished character reference.
    writePreset ("Cut reference", "<SNAPSHOT><PARAM id=\"output\" value=\"-6\"/>&#");
    // JUCE's parser would spin forever on this one.
    writePreset ("Endless", "<SNAPSHOT><?x?>text<PARAM id=\"output\" value=\"-9\"/></SNAPSHOT>");
    // The same under roots JUCE's parser takes though no letter starts them (found by fuzzing).
    writePreset ("Endless dashes", "<-->?xml<?n?>.0<PARAM id=\"output\" value=\"-9\"/></-->");
    // A root that opens with a space and a digit.
    writePreset ("Endless digit", "< 1><?n?>.0<PARAM id=\"output\" value=\"-9\"/></1>");
    // JUCE's parser expands this entity without end, while the list is being built.
    writePreset ("Self entity", "<!DOCTYPE r [<!ENTITY a \"&xa;\">]><SNAPSHOT description=\"&a;\"/>");
    // A declared entity supplying both the description and a value; the whole file is rejected
    // rather than expanded.
    writePreset ("Declared", "<!DOCTYPE SNAPSHOT [<!ENTITY v \"-9\">]><SNAPSHOT description=\"&v;\">"
                             "<PARAM id=\"output\" value=\"&v;\"/></SNAPSHOT>");
    // The files were written after the processor was built, so the list must be read again.
    presets().rescan();

    // -10 is set first so a load that changes nothing can be seen.
    edit (state(), "threshold", -10.0f);
    presets().loadPreset (indexOf ("Not XML", false));
    EXPECT_FLOAT_EQ (value ("threshold"), -10.0f); // unreadable: nothing moves
    EXPECT_EQ (presets().currentPresetName(), "Not XML");
    EXPECT_FALSE (presets().isModified()); // never a reference
    EXPECT_EQ (presets().getEntries()[(size_t) indexOf ("Not XML", false)].description, "");

    presets().loadPreset (indexOf ("Odd values", false));
    // "nan" gives -40, the same threshold Init gives below; the huge numbers end at 80 and 0.01.
    EXPECT_FLOAT_EQ (value ("threshold"), -40.0f);
    EXPECT_FLOAT_EQ (value ("range"), 80.0f);
    EXPECT_FLOAT_EQ (value ("attack"), 0.01f);
    EXPECT_FLOAT_EQ (value ("mix"), 0.0f);
    // With the id given twice, the later value is the one applied.
    EXPECT_NEAR (value ("hold"), 20.0f, 0.001f);
    EXPECT_FLOAT_EQ (value ("ratio"), 8.0f); // only "id" and "value" are read, whatever the tag
    // A bypass value stored in a preset is ignored.
    EXPECT_EQ (gate->getBypassParameter()->getValue(), 0.0f);
    for (auto* parameter : gate->getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));

    presets().loadPreset (indexOf ("Wrong root", false));
    EXPECT_FLOAT_EQ (value ("output"), 6.0f);
    presets().loadPreset (indexOf ("Bad text", false));
    EXPECT_FLOAT_EQ (value ("output"), 6.0f);
    presets().loadPreset (indexOf ("Past zero", false));
    EXPECT_FLOAT_EQ (value ("output"), 6.0f);
    presets().loadPreset (indexOf ("Cut reference", false));
    EXPECT_FLOAT_EQ (value ("output"), 6.0f);
    for (const auto* name : { "Endless", "Endless dashes", "Endless digit" })
    {
        presets().loadPreset (indexOf (name, false));
        EXPECT_FLOAT_EQ (value ("output"), 6.0f) << name;
    }
    for (const auto* name : { "Self entity", "Declared" })
    {
        // Unreadable files are still listed, only without a description.
        ASSERT_GE (indexOf (name, false), 0) << name; // still listed
        EXPECT_EQ (presets().getEntries()[(size_t) indexOf (name, false)].description, "") << name;
        presets().loadPreset (indexOf (name, false));
        EXPECT_FLOAT_EQ (value ("output"), 6.0f) << name;
        EXPECT_FALSE (presets().isModified()) << name;
    }
}

TEST_F (Presets, AByteOrderMarkIsAccepted)
{
    // The UTF-8 byte order mark, placed before both the preset's XML declaration and the
    // favourites lines.
    const juce::String mark = juce::CharPointer_UTF8 ("\xef\xbb\xbf");
    writePreset ("Marked", mark + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                  "<SNAPSHOT description=\"marked\"><PARAM id=\"output\" value=\"-9\"/></SNAPSHOT>");
    userFolder().getChildFile ("Favourites.txt").replaceWithText (mark + "F:Snare Gate\r\nF:Metal Chug\r\n");
    // A new instance reads both files at construction.
    gate = std::make_unique<gate::GateProcessor>();

    const auto marked = indexOf ("Marked", false);
    EXPECT_EQ (presets().getEntries()[(size_t) marked].description, "marked");
    presets().loadPreset (marked);
    EXPECT_FLOAT_EQ (value ("output"), -9.0f);
    EXPECT_TRUE (presets().isFavourite (indexOf ("Snare Gate", true)));
    EXPECT_TRUE (presets().isFavourite (indexOf ("Metal Chug", true)));
}

TEST_F (Presets, TwoInstancesKeepEachOthersFavourites)
{
    gate::GateProcessor other;
    // Calls alternate between the two managers: this one stars Snare Gate and later Tom Cleaner,
    // the other stars Metal Chug and then unstars Snare Gate. The file ends with Metal Chug and
    // Tom Cleaner, so each change lands on top of the other instance's earlier ones.
    presets().setFavourite (indexOf ("Snare Gate", true), true);
    other.getPresetManager().setFavourite (indexOf ("Metal Chug", true), true);
    presets().setFavourite (indexOf ("Tom Cleaner", true), true);
    other.getPresetManager().setFavourite (indexOf ("Snare Gate", true), false);

    // Trimming removes the final line break so it does not yield an empty last line.
    const auto lines = juce::StringArray::fromLines (userFolder().getChildFile ("Favourites.txt").loadFileAsString().trim());
    EXPECT_EQ (lines.joinIntoString ("|"), "F:Metal Chug|F:Tom Cleaner");
}

TEST_F (Presets, TheCurrentPresetFollowsAHostRestore)
{
    presets().loadPreset (indexOf ("Metal Chug", true));
    // The blob carries the current preset's name along with the parameter values.
    const auto saved = blobOf (*gate);

    gate = std::make_unique<gate::GateProcessor>();
    // After the restore the index matches the name again, so stepping continues from Metal Chug to
    // the next entry, Kick Ducks Bass.
    restore (*gate, saved);
    EXPECT_EQ (presets().getCurrentIndex(), indexOf ("Metal Chug", true));
    presets().step (1);
    EXPECT_EQ (presets().currentPresetName(), "Kick Ducks Bass");

    // Restored onto an instance that had loaded another preset.
    restore (*gate, saved);
    // The instance is now on Kick Ducks Bass; the restore moves the index back to Metal Chug, so
    // stepping back reaches Guitar Noise.
    presets().step (-1);
    EXPECT_EQ (presets().currentPresetName(), "Guitar Noise");
}

TEST_F (Presets, InitAndDefaultAreNoUserPresetNames)
{
    ASSERT_TRUE (presets().saveUserPreset ("Mine", {}));
    const auto mine = indexOf ("Mine", false);

    // Reserved names are matched after trimming, cleaning and ignoring case: "INIT:" loses its
    // colon and then equals Init.
    for (const auto* name : { "Init", "Default", " default ", "INIT:" })
    {
        EXPECT_TRUE (strake::PresetManager::whyNameIsRefused (name).containsIgnoreCase ("choose another name")) << name;
        EXPECT_FALSE (presets().saveUserPreset (name, {})) << name;
        EXPECT_FALSE (presets().renameUserPreset (mine, name)) << name;
    }
    EXPECT_FALSE (presetFile ("Init").exists());
    EXPECT_FALSE (presetFile ("Default").exists());
    EXPECT_TRUE (presetFile ("Mine").exists());
    // Refused saves and renames leave the current preset as it was.
    EXPECT_EQ (presets().currentPresetName(), "Mine");

    // Only exact matches are reserved; a longer name that starts with one is accepted, and
    // whyNameIsRefused returns an empty string when a name is acceptable.
    EXPECT_EQ (strake::PresetManager::whyNameIsRefused ("Initial"), "");
    // " : " cleans to nothing, which gets the blank-name message rather than the reserved-name
    // one.
    EXPECT_EQ (strake::PresetManager::whyNameIsRefused (" : "), "Type a name for the preset.");
}

TEST_F (Presets, EachLoadIsOneUndoStep)
{
    // Snapshot of every parameter's normalised value, used to compare whole states.
    const auto values = [this]
    {
        std::vector<float> v;
        for (auto* p : gate->getParameters())
            v.push_back (p->getValue());
        return v;
    };

    // Makes Default differ from the Kick Ducks Bass state each round starts from, so loading it
    // changes values.
    ASSERT_TRUE (presets().saveAsDefault()); // every default
    const std::pair<const char*, std::function<void()>> loads[] = {
        { "factory preset", [this] { presets().loadPreset (indexOf ("Metal Chug", true)); } },
        { "init", [this] { presets().loadInit(); } },
        { "default", [this] { presets().loadDefault(); } },
        { "next", [this] { presets().step (1); } },
    };

    for (const auto& [name, load] : loads)
    {
        presets().loadPreset (indexOf ("Kick Ducks Bass", true));
        edit (state(), "mix", 40.0f);
        // Clearing here leaves exactly two steps: the threshold edit, then the load.
        gate->getUndoManager().clearUndoHistory();
        edit (state(), "threshold", -12.0f);
        const auto before = values();

        load();
        ASSERT_NE (values(), before) << name;
        gate->getUndoManager().undo();
        // One undo brings back every value the load changed, so the load was recorded as a single
        // step.
        EXPECT_EQ (values(), before) << name;
        gate->getUndoManager().undo();
        // The second undo returns threshold to -30, its value before the edit; the tolerance
        // covers the round trip through normalised values.
        EXPECT_NEAR (value ("threshold"), -30.0f, 1.0e-4f) << name;
        EXPECT_FALSE (gate->getUndoManager().canUndo()) << name;
    }
}

TEST_F (Presets, MalformedFavouritesFilesAreReadLeniently)
{
    userFolder().createDirectory();
    const auto favourites = userFolder().getChildFile ("Favourites.txt");
    // Lines are split on "\n", "\r\n" and a lone "\r"; blank and whitespace-only lines are
    // skipped, and "U:nope" names no entry, so it is dropped.
    favourites.replaceWithText ("F:Snare Gate\n\n \t \r\nU:nope\rF:Tom Cleaner\r\n   F:Metal Chug");
    gate = std::make_unique<gate::GateProcessor>();

    EXPECT_TRUE (presets().isFavourite (3));
    EXPECT_TRUE (presets().isFavourite (4));
    EXPECT_FALSE (presets().isFavourite (7)); // the blanks belong to the key
    // Out-of-range indices, negative or past the end, read as not favourite, with an empty key.
    EXPECT_FALSE (presets().isFavourite (-1));
    EXPECT_EQ (presets().favouriteKey (99), "");
    // Starring an index past the end is a call that must not fail.
    presets().setFavourite (99, true);

    // Not UTF-8 at all, or a declaration none of ours holds: unreadable, so no favourites.
    const char binary[] = "F:Snare Gate\r\n\xff\xfe\xc3";
    // Invalid bytes make the whole file unreadable, so even the valid first line is lost.
    favourites.replaceWithData (binary, sizeof (binary) - 1);
    gate = std::make_unique<gate::GateProcessor>();
    EXPECT_FALSE (presets().isFavourite (3));
    // A document type declaration makes the whole file unreadable as well.
    favourites.replaceWithText ("<!DOCTYPE r [<!ENTITY a \"&xa;\">]>\r\nF:Snare Gate\r\n");
    gate = std::make_unique<gate::GateProcessor>();
    EXPECT_FALSE (presets().isFavourite (3));
}

TEST_F (Presets, DefaultIsAppliedAtStartWithNothingToUndo)
{
    edit (state(), "threshold", -20.0f);
    edit (state(), "attack", 5.0f);
    // The Default file sits directly in the user folder, not in Presets, and has no description
    // attribute.
    ASSERT_TRUE (presets().saveAsDefault());
    EXPECT_TRUE (presets().hasDefaultPreset());
    const auto defaultText = userFolder().getChildFile ("Default.strakepreset").loadFileAsString();
    EXPECT_FALSE (defaultText.contains ("description"));

    gate = std::make_unique<gate::GateProcessor>();
    EXPECT_FLOAT_EQ (value ("threshold"), -20.0f);
    EXPECT_NEAR (value ("attack"), 5.0f, 0.0001f);
    EXPECT_EQ (presets().currentPresetName(), "Default");
    // The Default is applied while the instance is built, so it leaves nothing on the undo
    // history.
    EXPECT_FALSE (gate->getUndoManager().canUndo());
    // Copying the state forces any pending tree update; the history must still be empty
    // afterwards.
    gate->getParameterTree().copyState(); // the same flush as JUCE's deferred tree sync
    EXPECT_FALSE (gate->getUndoManager().canUndo());

    presets().loadInit();
    EXPECT_FLOAT_EQ (value ("threshold"), -40.0f);
    presets().loadDefault();
    EXPECT_FLOAT_EQ (value ("threshold"), -20.0f);

    // clearDefault reports success even when no file remains to remove.
    ASSERT_TRUE (presets().clearDefault());
    EXPECT_FALSE (presets().hasDefaultPreset());
    EXPECT_TRUE (presets().clearDefault()); // already gone
    presets().revert();                     // "Default" without a file: every default
    EXPECT_FLOAT_EQ (value ("threshold"), -40.0f);
}

TEST_F (Presets, UnreadableDefaultIsIgnoredAtStart)
{
    // Each text must be ignored at start-up: one is not XML, one defines an entity in terms of
    // itself, and one would set threshold to -10 if its entity were expanded.
    const char* texts[] = {
        "<<<",
        "<!DOCTYPE r [<!ENTITY a \"&xa;\">]><SNAPSHOT description=\"&a;\"/>",
        "<!DOCTYPE SNAPSHOT [<!ENTITY t \"-10\">]><SNAPSHOT><PARAM id=\"threshold\" value=\"&t;\"/></SNAPSHOT>",
    };

    for (const auto* text : texts)
    {
        userFolder().createDirectory();
        userFolder().getChildFile ("Default.strakepreset").replaceWithText (text);
        gate = std::make_unique<gate::GateProcessor>();
        // Threshold stays at -40, its Init value, and nothing is put on the undo history.
        EXPECT_FLOAT_EQ (value ("threshold"), -40.0f) << text;
        EXPECT_FALSE (gate->getUndoManager().canUndo()) << text;
        presets().loadDefault();
        EXPECT_FLOAT_EQ (value ("threshold"), -40.0f) << text;
    }
}

namespace
{
// The gate holds no parameters across loads; a product with the two held ones shows the rule.
struct HeldProduct : strake::StrakeProcessor
{
    // One factory preset, named "One", that sets amount to 0.9.
    HeldProduct() : StrakeProcessor (layout(), "Held", { { "One", "", { { "amount", 0.9f } }, "" } }, {}) {}

    // amount is a float from 0 to 1 with default 0.5; autoGain and levelMatch are the held
    // switches, both off by default.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "amount", 1 }, "Amount", 0.0f, 1.0f, 0.5f));
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "autoGain", 1 }, "Auto Gain", false));
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "levelMatch", 1 }, "Level Match", false));
        return l;
    }

    // No editor and empty DSP: only the state handling of the base class is exercised.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void prepareDsp (double, int) override {}
    void processDsp (juce::AudioBuffer<float>&, juce::AudioBuffer<float>*) override {}
};
} // namespace

TEST (PresetHeldParameters, LoadsLeaveAutoGainAndLevelMatchAlone)
{
    // A plain test outside the fixture, so it empties the folder itself before building the
    // product.
    startWithEmptyUserFolder();
    HeldProduct product;
    auto& presets = product.getPresetManager();
    auto& state = product.getParameterTree();
    state.getParameter ("autoGain")->setValueNotifyingHost (1.0f);
    state.getParameter ("levelMatch")->setValueNotifyingHost (1.0f);

    // The load applies the preset's amount of 0.9.
    presets.loadPreset (0);
    EXPECT_FLOAT_EQ (plainValue (state, "amount"), 0.9f);
    // Init, Default (with no file) and revert each load a state, yet both switches must still be
    // on afterwards.
    presets.loadInit();
    presets.loadDefault();
    presets.revert();
    EXPECT_EQ (state.getParameter ("autoGain")->getValue(), 1.0f);
    EXPECT_EQ (state.getParameter ("levelMatch")->getValue(), 1.0f);

    // Snapshots do carry them, so A/B switching moves them.
    product.getABCompare().switchTo (1);
    state.getParameter ("autoGain")->setValueNotifyingHost (0.0f);
    product.getABCompare().switchTo (0);
    EXPECT_EQ (state.getParameter ("autoGain")->getValue(), 1.0f);
    // With no favourites and no user presets, the first row is the header of the section holding
    // the single factory preset, named Factory.
    EXPECT_EQ (presets.buildRows ({})[0].text, "Factory");
}
