/*
 * Runs the real gate editor, created by the processor and placed on the desktop, through a whole
 * user session. A Pointer drives it through its peer, and keys are sent straight to text editors.
 * The session saves, searches, favourites, renames, steps, reverts, undoes, compares A/B and
 * deletes. Checks cover both the header's state and the files in the user folder. Each test starts
 * and ends with an empty user folder, and teardown takes the editor off the desktop before
 * destroying it and then the processor.
 */
#include "editor/HeaderTestSupport.h"
#include "gate/GateProcessor.h"
#include "strake/editor/HeaderBar.h"

#include <gtest/gtest.h>

using namespace strake;
using namespace statefiles;

namespace
{
juce::File presetFile (const juce::String& name)
{
    // User presets live in the Presets folder of the user folder, named after the preset with a
    // ".strakepreset" extension.
    return userFolder().getChildFile ("Presets").getChildFile (name + ".strakepreset");
}

int rowOf (PresetBrowser& browser, const juce::String& name)
{
    const auto& rows = browser.getRows();
    // Header rows are skipped, so only real preset rows count. The index of the first match is
    // returned, or −1 when the name is absent.
    for (size_t i = 0; i < rows.size(); ++i)
        if (! rows[i].isHeader && rows[i].text == name)
            return (int) i;
    return -1;
}

// The user's session: the real gate editor in a window, driven by pointer and keys.
struct Session : ::testing::Test
{
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "opens windows: needs a display";
        startWithEmptyUserFolder();
        gate = std::make_unique<gate::GateProcessor>();
        // createEditor returns a base-class pointer. The cast is null if the editor is not a
        // StrakeEditor, and then the ASSERT ends SetUp.
        editor.reset (dynamic_cast<StrakeEditor*> (gate->createEditor()));
        ASSERT_NE (editor, nullptr);
        shown = std::make_unique<OnDesktop> (*editor);
        pointer = std::make_unique<Pointer> (*editor);
    }

    void TearDown() override
    {
        // The editor is taken off the desktop while it still exists. It is then destroyed before
        // the processor it was created from.
        shown.reset();
        editor.reset();
        gate.reset();
        forcedSkin().reset();
        startWithEmptyUserFolder();
    }

    HeaderBar& header() { return editor->getHeader(); }

    void click (juce::Component& target)
    {
        pointer->click (target);
        deliverMessages();
    }

    // Answers the open prompt by typing a name and clicking its first button.
    void answerPrompt (const juce::String& name)
    {
        auto* prompt = header().getPrompt();
        ASSERT_NE (prompt, nullptr);
        auto& field = prompt->getEditor();
        // Command-A selects the existing text so that the typed name replaces it. The first
        // TextButton child of the prompt window is then taken as the accept button.
        field.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
        typeInto (field, name);
        juce::Button* accept = nullptr;
        for (auto* child : prompt->getWindow().getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && accept == nullptr)
                accept = button;
        ASSERT_NE (accept, nullptr);
        click (*accept);
        deliverMessages();
    }

    PresetBrowser& openBrowser()
    {
        // Opens the panel only when it is closed, because a click on the field toggles it and
        // would close an open one.
        if (header().getBrowser() == nullptr)
            click (header().getPresetField());
        return *header().getBrowser();
    }

    float threshold() { return gate->getParameterTree().getParameter ("threshold")->getValue(); }

    void dragThreshold (float to)
    {
        auto* parameter = gate->getParameterTree().getParameter ("threshold");
        // The begin/end pair makes the change a single gesture, and so one undo step.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (to);
        parameter->endChangeGesture();
        deliverMessages();
    }

    std::unique_ptr<gate::GateProcessor> gate;
    std::unique_ptr<StrakeEditor> editor;
    std::unique_ptr<OnDesktop> shown;
    std::unique_ptr<Pointer> pointer;
};
} // namespace

TEST_F (Session, PresetsABAndUndoThroughTheHeader)
{
    // Save under a new name: the file appears and the header shows it.
    click (header().getSaveButton());
    // The prompt opened by the save button takes the name. Accepting it writes the file and makes
    // it the current preset.
    answerPrompt ("Night Gate");
    EXPECT_TRUE (presetFile ("Night Gate").existsAsFile());
    EXPECT_EQ (header().getPresetField().name, "Night Gate");
    EXPECT_EQ (header().getPrompt(), nullptr);

    // Find it by search and favourite it with its star; the panel stays open.
    auto& browser = openBrowser();
    typeInto (browser.getSearchBox(), "night");
    ASSERT_EQ (browser.getRows().front().text, "1 preset");
    const auto row = rowOf (browser, "Night Gate");
    auto* rowComponent = rowComponentOf (browser.getList(), row);
    ASSERT_NE (rowComponent, nullptr);
    click (*rowComponent); // loads
    // A click 24 pixels in from the row's right end, 14 pixels down, hits the favourite star.
    // Favourites.txt then records the user preset with a "U:" prefix.
    pointer->click (*rowComponent, { (float) rowComponent->getWidth() - 24.0f, 14.0f });
    deliverMessages();
    EXPECT_TRUE (userFolder().getChildFile ("Favourites.txt").loadFileAsString().contains ("U:Night Gate"));
    ASSERT_EQ (header().getBrowser(), &browser);

    // Rename it from the More menu; the favourite follows the file.
    browser.performAction (PresetBrowser::renamePreset, gate->getPresetManager().getCurrentIndex());
    deliverMessages();
    EXPECT_EQ (header().getBrowser(), nullptr);
    answerPrompt ("Late Gate");
    EXPECT_FALSE (presetFile ("Night Gate").exists());
    EXPECT_TRUE (presetFile ("Late Gate").existsAsFile());
    EXPECT_TRUE (userFolder().getChildFile ("Favourites.txt").loadFileAsString().contains ("U:Late Gate"));
    EXPECT_EQ (header().getPresetField().name, "Late Gate");

    // Step: the user preset is last, so next wraps to the first factory preset and back.
    click (header().getNextButton());
    // "Podcast Room Noise" is the first factory preset, reached by wrapping round from the last
    // entry.
    EXPECT_EQ (header().getPresetField().name, "Podcast Room Noise");
    click (header().getPreviousButton());
    EXPECT_EQ (header().getPresetField().name, "Late Gate");

    // Edit, see the mark, revert from the panel.
    const auto saved = threshold();
    // The target is chosen on the far side of the saved value, so the edit is a real change
    // whichever value was saved.
    dragThreshold (saved > 0.5f ? 0.1f : 0.9f);
    runMessagesFor (350);
    EXPECT_TRUE (header().getPresetField().edited);
    auto& panel = openBrowser();
    ASSERT_TRUE (panel.getKey (PresetBrowser::revertKey).isActive());
    // Revert is only active while the preset is edited. It brings back the saved value and clears
    // the mark.
    click (panel.getKey (PresetBrowser::revertKey));
    EXPECT_NEAR (threshold(), saved, 1.0e-6f);
    EXPECT_FALSE (header().getPresetField().edited);

    // A click outside the panel closes it.
    click (editor->getFooter());
    EXPECT_EQ (header().getBrowser(), nullptr);

    // Undo and redo one knob gesture.
    dragThreshold (0.3f);
    ASSERT_TRUE (header().getUndoButton().available);
    click (header().getUndoButton());
    // Undo returns to the value before this one gesture: the reverted, saved value.
    EXPECT_NEAR (threshold(), saved, 1.0e-6f);
    click (header().getRedoButton());
    EXPECT_NEAR (threshold(), 0.3f, 1.0e-3f);

    // A/B: B starts as a copy of A, keeps its own edit, and A comes back untouched.
    click (header().getChipB());
    EXPECT_TRUE (header().getChipB().on);
    // B begins as a copy of A, so switching does not change the threshold.
    EXPECT_NEAR (threshold(), 0.3f, 1.0e-3f);
    dragThreshold (0.7f);
    click (header().getChipA());
    EXPECT_TRUE (header().getChipA().on);
    EXPECT_NEAR (threshold(), 0.3f, 1.0e-3f);
    click (header().getChipB());
    EXPECT_NEAR (threshold(), 0.7f, 1.0e-3f);

    // Delete from the panel: the file goes to the trash, the name stays in the header.
    auto& last = openBrowser();
    // Loads the last entry, which is the user preset, so that the delete action targets "Late
    // Gate".
    gate->getPresetManager().loadPreset ((int) gate->getPresetManager().getEntries().size() - 1);
    deliverMessages();
    last.performAction (PresetBrowser::deletePreset, gate->getPresetManager().getCurrentIndex());
    deliverMessages();
    EXPECT_FALSE (presetFile ("Late Gate").exists());
    // The Presets folder is left empty, so the file is gone from it.
    EXPECT_EQ (userFolder().getChildFile ("Presets").getNumberOfChildFiles (juce::File::findFiles), 0);
    EXPECT_EQ (header().getPresetField().name, "Late Gate");
    EXPECT_EQ (rowOf (last, "Late Gate"), -1);
}

TEST_F (Session, TypedNamesStayInsideThePresetsFolder)
{
    click (header().getSaveButton());
    // The slashes and the colon are removed from the typed name, so "../../Escape: me" becomes
    // "....Escape me" and is saved inside the Presets folder.
    answerPrompt ("../../Escape: me");
    const auto saved = userFolder().getChildFile ("Presets").findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (saved.size(), 1);
    EXPECT_EQ (saved[0].getFileName(), "....Escape me.strakepreset");
    EXPECT_EQ (header().getPresetField().name, "....Escape me");
    // A recursive search from the user folder's parent finds just one file, so nothing was written
    // outside the Presets folder.
    EXPECT_EQ (userFolder().getParentDirectory().findChildFiles (juce::File::findFiles, true).size(), 1);
}

TEST_F (Session, EveryProductEditorCarriesTheHeaderAboveTheBody)
{
    EXPECT_EQ (header().getParentComponent(), &editor->getContent());
    EXPECT_EQ (header().getBounds(), juce::Rectangle<int> (0, 0, 820, 52));

    const auto menu = header().buildSettingsMenu();
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        if (items.getItem().text == "150%")
            items.getItem().action();
    // 1230 by 930 is the 820 by 620 editor scaled by 1.5. Choosing the size both resizes the
    // editor and stores the scale on the processor.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1230, 930));
    EXPECT_FLOAT_EQ (gate->getUiScale(), 1.5f);
}
