/*
 * Checks the preset browser panel built over a GateProcessor's PresetManager. Each test starts
 * with an empty user folder and a fresh processor. open() builds the browser with hooks that count
 * closes and record the folder asked to be shown. Tests drive it through the search box's key
 * handling, clicks on the list's row components and the actions menu. They read back rows, the
 * highlighted entry and the manager's state. deliverMessages is called before rows are read again
 * after the manager changes.
 */
#include "editor/HeaderTestSupport.h"
#include "gate/GateProcessor.h"
#include "strake/editor/PresetBrowser.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace strake;
using namespace statefiles;

namespace
{
// Collects item ids in menu order, skipping separators, so comparisons check both which actions
// appear and their order.
std::vector<int> actionIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        if (! items.getItem().isSeparator)
            ids.push_back (items.getItem().itemID);
    return ids;
}

// Returns the text of the first item with that id, or an empty string when none has it.
juce::String actionText (const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        if (items.getItem().itemID == id)
            return items.getItem().text;
    return {};
}

struct Browser : ::testing::Test
{
    void SetUp() override
    {
        // The folder is emptied before the processor exists, so its manager starts without
        // presets, favourites or a default left by an earlier test.
        startWithEmptyUserFolder();
        gate = std::make_unique<gate::GateProcessor>();
    }

    void TearDown() override
    {
        // The browser holds a reference to the processor, so it goes first.
        browser.reset();
        gate.reset();
        startWithEmptyUserFolder();
    }

    PresetManager& presets() { return gate->getPresetManager(); }

    void saveUserPresets (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            ASSERT_TRUE (presets().saveUserPreset (name, {}));
        // Going back to Init leaves nothing loaded (name "Default", index -1), which the tests
        // assume at start.
        presets().loadInit();
    }

    // Looks up the manager's entry index by exact name, or -1 when no entry has that name.
    int entryNamed (const juce::String& name) const
    {
        const auto& entries = gate->getPresetManager().getEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name)
                return (int) i;
        return -1;
    }

    PresetBrowser& open()
    {
        // Replaces any earlier browser. The 400 x 430 bounds are the size the layout test checks.
        browser = std::make_unique<PresetBrowser> (*gate, anchor);
        browser->setBounds (0, 0, 400, 430);
        browser->onClose = [this] { ++closes; };
        browser->openFolder = [this] (const juce::File& folder) { opened = folder; };
        return *browser;
    }

    void search (const juce::String& text)
    {
        // Setting the text without notification means rows only change when refresh is called.
        browser->getSearchBox().setText (text, false);
        browser->refresh();
    }

    std::vector<juce::String> rowTexts() const
    {
        std::vector<juce::String> texts;
        for (const auto& row : browser->getRows())
            texts.push_back ((row.isHeader ? "# " : "") + row.text);
        return texts;
    }

    juce::String highlightedName() const
    {
        const auto entry = browser->getHighlightedEntry();
        // "-" stands for no highlight (-1).
        return entry < 0 ? juce::String ("-") : gate->getPresetManager().getEntries()[(size_t) entry].name;
    }

    // Presses a mouse button on a list row, `fromRight` pixels left of its right edge when given.
    void clickRow (int row, float fromRight = -1.0f)
    {
        auto& list = browser->getList();
        auto* rowComponent = rowComponentOf (list, row);
        ASSERT_NE (rowComponent, nullptr);
        // x = 40 falls on the row's name and loads. fromRight = 24 lands on the star near the
        // right edge.
        const auto x = fromRight < 0.0f ? 40.0f : (float) rowComponent->getWidth() - fromRight;
        // A press and a release are both sent, as in a real click.
        rowComponent->mouseDown (mouseEventFor (*rowComponent, { x, 14.0f }));
        rowComponent->mouseUp (mouseEventFor (*rowComponent, { x, 14.0f }));
    }

    // Held by pointer so each SetUp makes a fresh processor and TearDown can drop it in order.
    std::unique_ptr<gate::GateProcessor> gate;
    juce::Component anchor;
    std::unique_ptr<PresetBrowser> browser;
    int closes = 0;
    juce::File opened;
};
} // namespace

TEST_F (Browser, NoMatchLeavesOnlyTheHeaderAndReturnOnlyCloses)
{
    auto& b = open();
    // No preset name contains "zzzz".
    search ("zzzz");
    EXPECT_EQ (rowTexts(), (std::vector<juce::String> { "# No presets match" }));
    EXPECT_EQ (b.getHighlightedEntry(), -1);

    for (auto key : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::pageDownKey })
        EXPECT_TRUE (b.getSearchBox().keyPressed (juce::KeyPress (key)));
    EXPECT_EQ (b.getHighlightedEntry(), -1);

    // Return with nothing highlighted closes without loading, so Init stays current.
    EXPECT_TRUE (b.getSearchBox().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (presets().currentPresetName(), "Default");
    EXPECT_EQ (presets().getCurrentIndex(), -1);
}

TEST_F (Browser, FilterPutsFavouritesFirstUnderACountHeader)
{
    saveUserPresets ({ "Zeta One", "Zeta Two", "Zeta Three" });
    presets().setFavourite (entryNamed ("Zeta Three"), true);
    open();

    search ("zeta");
    // The favourite comes first, the others follow. The header counts the matches and uses the
    // singular for one.
    EXPECT_EQ (rowTexts(), (std::vector<juce::String> { "# 3 presets", "Zeta Three", "Zeta One", "Zeta Two" }));
    // Matching ignores case, extra spaces and word order: "two ZETA" finds "Zeta Two".
    search ("  two ZETA ");
    EXPECT_EQ (rowTexts(), (std::vector<juce::String> { "# 1 preset", "Zeta Two" }));
}

TEST_F (Browser, EmptyFilterListsAFavouriteInBothSections)
{
    saveUserPresets ({ "Mine" });
    presets().setFavourite (entryNamed ("Mine"), true);
    presets().setFavourite (entryNamed ("Snare Gate"), true);
    open();

    const auto texts = rowTexts();
    ASSERT_GE (texts.size(), 4u);
    // With no filter, a Favourites section heads the list and each favourite appears again in its
    // own section. The user section comes last, so "Mine" ends the list.
    EXPECT_EQ (std::vector<juce::String> (texts.begin(), texts.begin() + 3), (std::vector<juce::String> { "# Favourites", "Snare Gate", "Mine" }));
    EXPECT_EQ (std::count (texts.begin(), texts.end(), "Snare Gate"), 2);
    EXPECT_EQ (std::count (texts.begin(), texts.end(), "Mine"), 2);
    EXPECT_EQ (texts.back(), "Mine");
    EXPECT_EQ (texts[texts.size() - 2], "# User");
}

TEST_F (Browser, ArrowAndPageKeysMoveTheHighlightWithoutWrapping)
{
    auto& b = open();
    auto& box = b.getSearchBox();
    const auto keyTo = [&] (int key) {
        box.keyPressed (juce::KeyPress (key));
        return highlightedName();
    };

    // With nothing loaded, the first preset row is highlighted.
    EXPECT_EQ (highlightedName(), "Podcast Room Noise") << "nothing loaded: the first row";
    // Up from the first row stays there, as down from the last does below.
    EXPECT_EQ (keyTo (juce::KeyPress::upKey), "Podcast Room Noise");
    EXPECT_EQ (keyTo (juce::KeyPress::downKey), "Vocal Breaths");
    // Rows go by section: "Voice-over Duck" is third, under Vocals.
    EXPECT_EQ (keyTo (juce::KeyPress::pageDownKey), "Kick Ducks Bass");
    EXPECT_EQ (keyTo (juce::KeyPress::pageDownKey), "Keyed Trance Chop");
    EXPECT_EQ (keyTo (juce::KeyPress::downKey), "Keyed Trance Chop");
    EXPECT_EQ (keyTo (juce::KeyPress::pageUpKey), "Voice-over Duck");
    EXPECT_EQ (keyTo (juce::KeyPress::pageUpKey), "Podcast Room Noise");
    EXPECT_EQ (closes, 0);

    // Typing narrows the list; the loaded preset is highlighted when it is listed.
    presets().loadPreset (entryNamed ("Tom Cleaner"));
    // Lets the load reach the browser before the search rebuilds its rows.
    deliverMessages();
    search ("drums");
    EXPECT_EQ (highlightedName(), "Tom Cleaner");
    box.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // Down moves to the next drums row and Return loads it. That closes the panel once.
    box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (presets().currentPresetName(), "Hi-Hat Cleaner");
    EXPECT_EQ (closes, 1);
}

TEST_F (Browser, SteppingThroughAFavouriteListedTwiceKeepsGoing)
{
    presets().setFavourite (entryNamed ("Vocal Breaths"), true);
    auto& b = open();
    // -100 is far past the top, so the highlight clamps to the first row, the favourite copy of
    // Vocal Breaths.
    b.moveSelection (-100);
    std::vector<juce::String> visited { highlightedName() };
    for (int i = 0; i < 4; ++i)
    {
        b.moveSelection (1);
        visited.push_back (highlightedName());
    }
    // Stepping goes row by row. The second copy of Vocal Breaths, under its own section, is
    // visited in turn instead of jumping back to the first copy.
    EXPECT_EQ (visited, (std::vector<juce::String> { "Vocal Breaths", "Podcast Room Noise", "Vocal Breaths", "Voice-over Duck", "Tight Kick" }));
}

TEST_F (Browser, StarTogglesTheFavouriteAndTheRestOfTheRowLoads)
{
    auto& b = open();
    const auto snareRow = (int) (std::find_if (b.getRows().begin(), b.getRows().end(),
                                               [] (const BrowserRow& r) { return r.text == "Snare Gate"; }) - b.getRows().begin());
    ASSERT_LT (snareRow, (int) b.getRows().size());
    const auto snare = b.getRows()[(size_t) snareRow].entryIndex;

    clickRow (snareRow, 24.0f);
    EXPECT_TRUE (presets().isFavourite (snare));
    EXPECT_EQ (presets().currentPresetName(), "Default") << "the star does not load";
    // The star writes the favourite into Favourites.txt at once.
    EXPECT_TRUE (userFolder().getChildFile ("Favourites.txt").loadFileAsString().contains ("F:Snare Gate"));
    deliverMessages();

    // After starring, rows 0 and 1 are the new Favourites header and copy. Searching from row 2
    // picks Snare Gate's section copy, so unstarring is done from there.
    const auto row = (int) (std::find_if (b.getRows().begin() + 2, b.getRows().end(),
                                          [&] (const BrowserRow& r) { return r.entryIndex == snare; }) - b.getRows().begin());
    clickRow (row, 24.0f);
    EXPECT_FALSE (presets().isFavourite (snare));
    deliverMessages();

    // With the favourite gone, the rows are back as before, so snareRow again points at Snare
    // Gate.
    clickRow (snareRow);
    EXPECT_EQ (presets().currentPresetName(), "Snare Gate");
    EXPECT_FALSE (presets().isFavourite (snare));
    EXPECT_EQ (b.getHighlightedEntry(), snare);
    EXPECT_EQ (closes, 0) << "the panel stays open";

    clickRow (0);
    EXPECT_EQ (presets().currentPresetName(), "Snare Gate") << "a header row does nothing";
}

// Starring adds the preset to the Favourites at the top; neither that nor loading it from its
// category may scroll the list away from the row the user clicked.
TEST_F (Browser, StarringOrLoadingKeepsTheClickedRowWhereItWas)
{
    auto& b = open();
    auto& list = b.getList();
    const auto rowHeight = list.getRowHeight();
    const auto lastRow = (int) b.getRows().size() - 1;
    // Starring has to happen on a scrolled list, or an unchanged offset would prove nothing.
    ASSERT_GT (lastRow * rowHeight, list.getHeight()) << "the list must scroll for this to show";
    list.scrollToEnsureRowIsOnscreen (lastRow);
    const auto entry = b.getRows()[(size_t) lastRow].entryIndex;
    // A row's top edge relative to the visible area. If it stays the same while rows are added
    // above, the view position moved to keep it in place.
    const auto offsetOnScreen = [&] (int row) { return row * rowHeight - list.getViewport()->getViewPositionY(); };
    const auto before = offsetOnScreen (lastRow);
    ASSERT_GT (list.getViewport()->getViewPositionY(), 0);

    clickRow (lastRow, 24.0f);
    deliverMessages();
    ASSERT_TRUE (presets().isFavourite (entry));
    // The new Favourites rows go above, so the clicked preset is still the last row.
    const auto listedAgain = (int) b.getRows().size() - 1;
    EXPECT_EQ (b.getRows()[(size_t) listedAgain].entryIndex, entry);
    EXPECT_EQ (offsetOnScreen (listedAgain), before) << "starring scrolled the list";

    clickRow (listedAgain);
    deliverMessages();
    EXPECT_EQ (presets().currentPresetName(), b.getRows()[(size_t) listedAgain].text);
    EXPECT_EQ (offsetOnScreen (listedAgain), before) << "loading a favourite from its category scrolled the list";

    clickRow (listedAgain, 24.0f);
    deliverMessages();
    EXPECT_FALSE (presets().isFavourite (entry));
    EXPECT_EQ (offsetOnScreen ((int) b.getRows().size() - 1), before) << "unstarring scrolled the list";
}

TEST_F (Browser, RevertIsOnlyActiveWhileTheSettingsAreEdited)
{
    presets().loadPreset (entryNamed ("Snare Gate"));
    auto& b = open();
    auto& revert = b.getKey (PresetBrowser::revertKey);
    auto* threshold = gate->getParameterTree().getParameter ("threshold");
    const auto stored = threshold->getValue();

    EXPECT_FALSE (revert.isActive());
    // Moving by 0.2 toward the middle keeps the edited value inside 0..1.
    const auto edited = stored > 0.5f ? stored - 0.2f : stored + 0.2f;
    threshold->setValueNotifyingHost (edited);
    // The edit alone does not activate Revert. Until showModified is called, the key stays dimmed
    // and ignores the click.
    revert.mouseUp (mouseEventFor (revert, { 5.0f, 5.0f }));
    EXPECT_NEAR (threshold->getValue(), edited, 1.0e-3f) << "a dimmed key ignores clicks";

    b.showModified (presets().isModified());
    ASSERT_TRUE (revert.isActive());
    revert.mouseUp (mouseEventFor (revert, { 5.0f, 5.0f }));
    // Revert restores the value stored in the loaded preset.
    EXPECT_NEAR (threshold->getValue(), stored, 1.0e-6f);
    deliverMessages();
    // Once the reload settles, the preset is no longer modified and the key dims again.
    EXPECT_FALSE (revert.isActive());
    EXPECT_EQ (closes, 0);
}

TEST_F (Browser, MoreMenuOffersWhatTheCurrentPresetAllows)
{
    saveUserPresets ({ "Mine" });
    auto& b = open();
    const auto factory = entryNamed ("Snare Gate"), user = entryNamed ("Mine");
    using A = PresetBrowser::Action;

    // With Init loaded (-1), only the default and folder actions apply. A factory preset adds the
    // favourite toggle, and a user preset adds rename and delete too.
    EXPECT_EQ (actionIds (b.buildActionsMenu (-1)), (std::vector<int> { A::useAsDefault, A::showFolder })) << "Init is loaded";
    EXPECT_EQ (actionIds (b.buildActionsMenu (factory)), (std::vector<int> { A::toggleFavourite, A::useAsDefault, A::showFolder }));

    presets().loadPreset (user);
    const auto menu = b.buildActionsMenu (user);
    EXPECT_EQ (actionIds (menu), (std::vector<int> { A::toggleFavourite, A::renamePreset, A::deletePreset, A::useAsDefault, A::showFolder }));
    EXPECT_EQ (actionText (menu, A::toggleFavourite), "Add \"Mine\" to favourites");
    EXPECT_EQ (actionText (menu, A::renamePreset), "Rename \"Mine\"...");
    EXPECT_EQ (actionText (menu, A::deletePreset), "Delete \"Mine\" (to Recycle Bin)");

    b.performAction (A::toggleFavourite, user);
    EXPECT_EQ (actionText (b.buildActionsMenu (user), A::toggleFavourite), "Remove \"Mine\" from favourites");

    // The chosen preset is written as Default.strakepreset in the user folder, and the current
    // name shows "Default". A stored default then adds the reset action.
    b.performAction (A::useAsDefault, user);
    EXPECT_TRUE (userFolder().getChildFile ("Default.strakepreset").existsAsFile());
    EXPECT_EQ (presets().currentPresetName(), "Default");
    EXPECT_EQ (actionIds (b.buildActionsMenu (-1)), (std::vector<int> { A::useAsDefault, A::resetDefault, A::showFolder }));

    b.performAction (A::resetDefault, -1);
    EXPECT_FALSE (userFolder().getChildFile ("Default.strakepreset").exists());
    EXPECT_EQ (closes, 0);
}

TEST_F (Browser, MoreMenuActionsReachTheFilesAndTheOwner)
{
    saveUserPresets ({ "Mine" });
    auto& b = open();
    const auto user = entryNamed ("Mine");
    int renamed = -1;
    b.onRenameRequested = [&] (int entry) { renamed = entry; };

    // With the Presets folder removed, showFolder has to recreate it before handing it to the
    // openFolder hook.
    userFolder().getChildFile ("Presets").deleteRecursively();
    b.performAction (PresetBrowser::showFolder, -1);
    EXPECT_TRUE (userFolder().getChildFile ("Presets").isDirectory());
    EXPECT_EQ (opened, userFolder().getChildFile ("Presets"));

    // Saved again because removing the folder deleted Mine's file.
    saveUserPresets ({ "Mine" });
    b.performAction (PresetBrowser::renamePreset, user);
    // Rename closes the panel and hands the entry to the owner's onRenameRequested.
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (renamed, user);

    // This is the freedesktop trash folder on Linux. Deleting should add exactly one file there.
    const auto trash = juce::File ("~/.local/share/Trash/files");
    const auto trashed = trash.getNumberOfChildFiles (juce::File::findFiles);
    b.performAction (PresetBrowser::deletePreset, user);
    EXPECT_FALSE (userFolder().getChildFile ("Presets").getChildFile ("Mine.strakepreset").exists());
    EXPECT_EQ (trash.getNumberOfChildFiles (juce::File::findFiles), trashed + 1);
    deliverMessages();
    const auto texts = rowTexts();
    EXPECT_EQ (std::count (texts.begin(), texts.end(), "Mine"), 0);
}

TEST_F (Browser, SaveKeyClosesBeforeTheOwnerAsksForAName)
{
    auto& b = open();
    std::vector<juce::String> calls;
    b.onClose = [&] { calls.push_back ("close"); };
    b.onSaveRequested = [&] { calls.push_back ("save"); };
    auto& save = b.getKey (PresetBrowser::saveKey);
    save.mouseUp (mouseEventFor (save, { 5.0f, 5.0f }));
    // The panel closes before the owner is asked for a name.
    EXPECT_EQ (calls, (std::vector<juce::String> { "close", "save" }));

    // Escape in the search box closes the panel too.
    b.getSearchBox().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (calls.back(), "close");
}

TEST_F (Browser, KeysAndListFillThePanel)
{
    auto& b = open();
    // 10 px margins. The search box is 32 tall, and the list runs from 50 to 384, 8 px above the
    // keys.
    EXPECT_EQ (b.getSearchBox().getBounds(), juce::Rectangle<int> (10, 10, 380, 32));
    EXPECT_EQ (b.getList().getBounds(), juce::Rectangle<int> (10, 50, 380, 334));
    // Five 71 px keys with 6 px gaps: 10 + 71 + 6 = 87, and so on. At y 392 and 28 tall they end
    // 10 px above the bottom.
    const int xs[] = { 10, 87, 164, 241, 318 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (b.getKey ((PresetBrowser::KeyIndex) i).getBounds(), juce::Rectangle<int> (xs[i], 392, 71, 28)) << i;
}
