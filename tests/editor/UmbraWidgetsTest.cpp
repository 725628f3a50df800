/*
 * Tests for SegmentSwitch, GlassDropdown and PearlKey, and for the finish menu; most of the widget
 * tests are bound to a real gate processor's parameters. SwitchAttachment and ChoiceAttachment
 * connect a widget to a parameter and an undo manager. GestureRecorder counts the gesture begins
 * and ends and the undo steps each user action leaves. Changes made without a gesture, such as
 * automation, must only move the widget. Popup menus are exercised without showing them, by
 * walking their items with choose and isTicked. The finish menu tests check the value stored in
 * the state tree and that the write waits for the supplied tree lock.
 */
#include "editor/EditorTestSupport.h"
#include "gate/GateProcessor.h"
#include "strake/editor/Help.h"
#include "strake/processor/PluginState.h"
#include "strake/umbra/FinishMenu.h"
#include "strake/umbra/PearlKey.h"
#include "strake/umbra/WidgetAttachments.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace strake;
using namespace strake::umbra;

namespace
{
// Builds a key press with no text character.
juce::KeyPress press (int code, juce::ModifierKeys mods = {})
{
    return juce::KeyPress (code, mods, 0);
}

// Counts the host gestures on one parameter and the undo steps they leave behind.
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    // Clearing the history here makes undoSteps count only the steps made after the recorder
    // exists.
    GestureRecorder (juce::RangedAudioParameter& p, juce::UndoManager& u) : parameter (p), undo (u)
    {
        parameter.addListener (this);
        undo.clearUndoHistory();
    }
    // Unregisters so the parameter never calls a destroyed recorder.
    ~GestureRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    // Picks the counter by reference: begins for a starting gesture, ends otherwise.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    // One description per undo transaction left in the manager's history.
    int undoSteps() const { return undo.getUndoDescriptions().size(); }

    juce::RangedAudioParameter& parameter;
    juce::UndoManager& undo;
    int begins = 0, ends = 0;
};

// undo is declared after processor, so it binds to an already constructed processor.
struct Gate
{
    gate::GateProcessor processor;
    juce::UndoManager& undo = processor.getUndoManager();

    template <typename Parameter>
    Parameter& parameter (const juce::String& id)
    {
        // The cast result is dereferenced, so id must exist and be of type Parameter.
        return *dynamic_cast<Parameter*> (processor.getParameterTree().getParameter (id));
    }
};

// Runs the action of the menu item named `name`, searching submenus too.
bool choose (const juce::PopupMenu& menu, const juce::String& name)
{
    // The second iterator argument makes it descend into submenus. Only the first item with a
    // matching name and an action runs, and false means no such item was found.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == name && it.getItem().action)
        {
            it.getItem().action();
            return true;
        }
    return false;
}

// Returns the tick of the first item with that name, or false when none matches.
bool isTicked (const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == name)
            return it.getItem().isTicked;
    return false;
}

juce::String valueText (juce::AccessibilityHandler& handler)
{
    auto* value = handler.getValueInterface();
    // A placeholder instead of an empty result makes a missing interface show up in the failure
    // message.
    return value != nullptr ? value->getCurrentValueAsString() : "<no value interface>";
}
} // namespace

TEST (SegmentSwitch, OneSegmentKeyTogglesAndWritesItsParameter)
{
    Gate product;
    auto& listen = product.parameter<juce::RangedAudioParameter> ("listen");
    SegmentSwitch key ({ "Listen" }, "SC Listen");
    key.setBounds (0, 0, 40, 20);
    SwitchAttachment attachment (key, listen, &product.undo);
    GestureRecorder gestures (listen, product.undo);
    // A one-segment switch uses index −1 for off and 0 for on.
    EXPECT_EQ (key.index, -1);

    // A click anywhere on the single key toggles it, writing 1 and then 0.
    key.mouseDown (mouseEventFor (key, { 30.0f, 10.0f }));
    EXPECT_EQ (key.index, 0);
    EXPECT_EQ (listen.getValue(), 1.0f);
    key.mouseDown (mouseEventFor (key, { 30.0f, 10.0f }));
    EXPECT_EQ (key.index, -1);
    EXPECT_EQ (listen.getValue(), 0.0f);
    EXPECT_TRUE (key.keyPressed (press (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_EQ (listen.getValue(), 1.0f) << "Return toggles, modifiers or not";

    // Three toggles leave three begin/end pairs and three undo steps.
    EXPECT_EQ (gestures.begins, 3);
    EXPECT_EQ (gestures.ends, 3);
    EXPECT_EQ (gestures.undoSteps(), 3);
    // Undoing the Return restores 0, and the attachment moves the key back to −1 from that
    // parameter change.
    product.undo.undo();
    EXPECT_EQ (listen.getValue(), 0.0f);
    EXPECT_EQ (key.index, -1) << "the key follows the parameter";

    // A single key has nothing to step through, so the arrow keys are not consumed.
    EXPECT_FALSE (key.keyPressed (press (juce::KeyPress::leftKey)));
    EXPECT_FALSE (key.keyPressed (press (juce::KeyPress::rightKey)));
}

TEST (SegmentSwitch, OffOnPairTogglesWhereverItIsClicked)
{
    Gate product;
    auto& externalSc = product.parameter<juce::RangedAudioParameter> ("externalSc");
    SegmentSwitch pair ({ "OFF", "ON" }, "External sidechain");
    pair.setBounds (0, 0, 80, 20);
    SwitchAttachment attachment (pair, externalSc, &product.undo);
    GestureRecorder gestures (externalSc, product.undo);
    // Starts at OFF from the parameter's current value of 0.
    EXPECT_EQ (pair.index, 0);

    // With two segments every click flips the value, even a click on the lit segment.
    pair.mouseDown (mouseEventFor (pair, { 10.0f, 10.0f })); // on the lit "OFF"
    EXPECT_EQ (pair.index, 1);
    EXPECT_EQ (externalSc.getValue(), 1.0f);
    pair.mouseDown (mouseEventFor (pair, { 70.0f, 10.0f })); // on the lit "ON"
    EXPECT_EQ (pair.index, 0);
    EXPECT_EQ (externalSc.getValue(), 0.0f);
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.undoSteps(), 2);

    // A change without a gesture moves the switch, and the attachment writes nothing back, so no
    // gesture starts.
    externalSc.setValueNotifyingHost (1.0f);
    EXPECT_EQ (pair.index, 1) << "automation moves the switch";
    EXPECT_EQ (gestures.begins, 2) << "and is not written back";
}

TEST (SegmentSwitch, OtherLabelsSelectTheClickedSegment)
{
    SegmentSwitch modes ({ "Fast", "Mid", "Slow" }, "Speed");
    modes.setBounds (0, 0, 90, 20);
    std::vector<int> reported;
    // No attachment here; onChange reports each newly selected index.
    modes.onChange = [&] (int i) { reported.push_back (i); };

    // Three 30-pixel segments in 90 pixels: x = 89 selects 2 and x = 45 selects 1. x = 50 lands on
    // the lit segment 1 and reports nothing. x = −4, left of the bounds, clamps to 0.
    modes.mouseDown (mouseEventFor (modes, { 89.0f, 5.0f }));
    modes.mouseDown (mouseEventFor (modes, { 45.0f, 5.0f }));
    modes.mouseDown (mouseEventFor (modes, { 50.0f, 5.0f })); // the lit one: nothing at all
    modes.mouseDown (mouseEventFor (modes, { -4.0f, 5.0f }));
    EXPECT_EQ (reported, (std::vector<int> { 2, 1, 0 }));
    EXPECT_EQ (modes.index, 0);
}

TEST (SegmentSwitch, KeysStepAndStopAtTheEnds)
{
    SegmentSwitch pair ({ "Int", "Ext" }, "Key");
    std::vector<int> reported;
    pair.onChange = [&] (int i) { reported.push_back (i); };

    // Left at index 0 stays at 0 but still calls onChange with 0.
    EXPECT_TRUE (pair.keyPressed (press (juce::KeyPress::leftKey)));
    EXPECT_EQ (pair.index, 0);
    EXPECT_EQ (reported, (std::vector<int> { 0 })) << "the clamp still reports";

    // Right moves to 1 even with ctrl held. The next right clamps at 1 and reports 1 again.
    EXPECT_TRUE (pair.keyPressed (press (juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier)));
    EXPECT_TRUE (pair.keyPressed (press (juce::KeyPress::rightKey)));
    EXPECT_EQ (pair.index, 1);
    // Return steps forward and wraps from the last segment to 0, while up and down are not
    // consumed, giving the reports 0, 1, 1, 0.
    EXPECT_TRUE (pair.keyPressed (press (juce::KeyPress::returnKey)));
    EXPECT_EQ (pair.index, 0) << "Return wraps round";
    EXPECT_FALSE (pair.keyPressed (press (juce::KeyPress::upKey)));
    EXPECT_FALSE (pair.keyPressed (press (juce::KeyPress::downKey)));
    EXPECT_EQ (reported, (std::vector<int> { 0, 1, 1, 0 }));
}

TEST (SegmentSwitch, DisabledSwitchIgnoresEveryoneIncludingItsOwner)
{
    SegmentSwitch modes ({ "A", "B", "C" }, "Mode");
    modes.setBounds (0, 0, 90, 20);
    int calls = 0;
    modes.onChange = [&] (int) { ++calls; };
    modes.setEnabled (false);

    // On a disabled switch, setIndex from code, the right key and an accessibility press all leave
    // index 0 and never call onChange.
    modes.setIndex (2);
    modes.keyPressed (press (juce::KeyPress::rightKey));
    const auto handler = modes.createAccessibilityHandler();
    handler->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (modes.index, 0);
    EXPECT_EQ (calls, 0);
}

TEST (SegmentSwitch, AccessibilityIsAToggleUpToTwoSegmentsAndAListBeyond)
{
    SegmentSwitch key ({ "Listen" }, "SC Listen");
    // With one segment the handler is a checkable toggle, checked once the press sets index 0.
    const auto keyHandler = key.createAccessibilityHandler();
    EXPECT_EQ (keyHandler->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_EQ (keyHandler->getTitle(), "SC Listen");
    EXPECT_TRUE (keyHandler->getCurrentState().isCheckable());
    EXPECT_TRUE (keyHandler->getCurrentState().isFocusable()) << "JUCE's own state is kept";
    EXPECT_FALSE (keyHandler->getCurrentState().isChecked());
    EXPECT_TRUE (keyHandler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (key.index, 0);
    EXPECT_TRUE (keyHandler->getCurrentState().isChecked());

    SegmentSwitch pair ({ "OFF", "ON" }, "External sidechain");
    const auto pairHandler = pair.createAccessibilityHandler();
    EXPECT_EQ (pairHandler->getRole(), juce::AccessibilityRole::toggleButton);
    // A pair is also a toggle, and a press moves it from 0 to 1 and checks it.
    pairHandler->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (pair.index, 1);
    EXPECT_TRUE (pairHandler->getCurrentState().isChecked());

    SegmentSwitch modes ({ "Fast", "Mid", "Slow" }, "Speed");
    const auto modesHandler = modes.createAccessibilityHandler();
    // Three segments become a combo box whose read-only value is the current label.
    EXPECT_EQ (modesHandler->getRole(), juce::AccessibilityRole::comboBox);
    EXPECT_EQ (valueText (*modesHandler), "Fast");
    EXPECT_TRUE (modesHandler->getValueInterface()->isReadOnly());
    // Each press steps to the next label and wraps from Slow back to Fast.
    for (auto expected : { "Mid", "Slow", "Fast" })
    {
        modesHandler->getActions().invoke (juce::AccessibilityActionType::press);
        EXPECT_EQ (valueText (*modesHandler), expected);
    }
}

TEST (GlassDropdown, StyleDropdownStepsThroughTheChoicesWithTheirHelp)
{
    Gate product;
    auto& style = product.parameter<juce::AudioParameterChoice> ("style");
    GlassDropdown dropdown;
    // Only two help strings for three choices. The attachment also gives the dropdown its title.
    ChoiceAttachment attachment (dropdown, style, &product.undo, { "Classic help", "Smooth help" });
    GestureRecorder gestures (style, product.undo);

    EXPECT_EQ (dropdown.getTitle(), "Style");
    EXPECT_EQ (findHelp (&dropdown), "Classic help");
    // splitValueText upper-cases the choice name.
    EXPECT_EQ (splitValueText (dropdown.getText()).number, "CLASSIC");

    // Alt+down still steps one choice, and the help and the description follow the new index.
    EXPECT_TRUE (dropdown.keyPressed (press (juce::KeyPress::downKey, juce::ModifierKeys::altModifier)));
    EXPECT_EQ (style.getIndex(), 1);
    EXPECT_EQ (findHelp (&dropdown), "Smooth help");
    EXPECT_EQ (dropdown.getDescription(), "Smooth help");
    EXPECT_TRUE (dropdown.keyPressed (press (juce::KeyPress::rightKey)));
    EXPECT_EQ (style.getIndex(), 2);
    // Index 2 has no help entry, and the help for index 1 is still returned.
    EXPECT_EQ (findHelp (&dropdown), "Smooth help") << "no help text for the third choice";
    // At the last choice, down is still consumed but changes nothing.
    EXPECT_TRUE (dropdown.keyPressed (press (juce::KeyPress::downKey)));
    EXPECT_EQ (style.getIndex(), 2) << "the last choice stays";
    EXPECT_FALSE (dropdown.keyPressed (press ('a')));

    // Only the two real changes count; the press at the end made no gesture.
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);
    EXPECT_EQ (gestures.undoSteps(), 2);
    // Undo restores index 1, and the text follows it.
    product.undo.undo();
    EXPECT_EQ (style.getIndex(), 1);
    EXPECT_EQ (splitValueText (dropdown.getText()).number, "SMOOTH");

    dropdown.setEnabled (false);
    // A disabled dropdown does not consume keys and leaves the parameter alone.
    EXPECT_FALSE (dropdown.keyPressed (press (juce::KeyPress::upKey)));
    EXPECT_EQ (style.getIndex(), 1);
}

TEST (GlassDropdown, MenuTicksTheChoiceAndEachItemIsOneGesture)
{
    Gate product;
    auto& style = product.parameter<juce::AudioParameterChoice> ("style");
    auto dropdown = std::make_unique<GlassDropdown>();
    ChoiceAttachment attachment (*dropdown, style, &product.undo, {});
    GestureRecorder gestures (style, product.undo);

    juce::PopupMenu menu;
    // The attachment's buildMenu hook fills one item per choice and ticks the current one.
    dropdown->buildMenu (menu);
    EXPECT_EQ (menu.getNumItems(), 3);
    EXPECT_TRUE (isTicked (menu, "Classic"));
    EXPECT_FALSE (isTicked (menu, "Ducker"));

    // Choosing Ducker moves to index 2. Choosing it again still runs the action but adds no
    // gesture or undo step.
    ASSERT_TRUE (choose (menu, "Ducker"));
    EXPECT_EQ (style.getIndex(), 2);
    ASSERT_TRUE (choose (menu, "Ducker"));
    EXPECT_EQ (gestures.begins, 1) << "choosing the current choice is no gesture";
    EXPECT_EQ (gestures.undoSteps(), 1);
}

TEST (GlassDropdown, MenuOutlivingTheDropdownDoesNothing)
{
    Gate product;
    auto& style = product.parameter<juce::AudioParameterChoice> ("style");
    juce::PopupMenu menu;
    {
        // The dropdown and its attachment are destroyed at the end of this block, while the menu
        // keeps its item actions.
        GlassDropdown dropdown;
        ChoiceAttachment attachment (dropdown, style, &product.undo, {});
        dropdown.buildMenu (menu);
    }
    // The action still exists, so choose returns true, but the style must stay at 0.
    EXPECT_TRUE (choose (menu, "Smooth"));
    EXPECT_EQ (style.getIndex(), 0);
}

TEST (GlassDropdown, WithoutHooksKeysAreNotConsumed)
{
    GlassDropdown dropdown;
    // Without hooks the down key is not consumed, but Return is.
    EXPECT_FALSE (dropdown.keyPressed (press (juce::KeyPress::downKey)));
    EXPECT_TRUE (dropdown.keyPressed (press (juce::KeyPress::returnKey))) << "Return opens the (absent) menu";
}

TEST (GlassDropdown, AccessibilityIsAComboBoxThatOpensTheMenu)
{
    GlassDropdown dropdown;
    dropdown.setTitle ("Style");
    int menusBuilt = 0;
    // Only hooks are set; no parameter is involved.
    dropdown.buildMenu = [&] (juce::PopupMenu&) { ++menusBuilt; };
    dropdown.getText = [] { return juce::String ("Smooth"); };

    const auto handler = dropdown.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::comboBox);
    EXPECT_EQ (handler->getTitle(), "Style");
    // The value is getText as returned, without the upper-casing that splitValueText applies.
    EXPECT_EQ (valueText (*handler), "Smooth") << "in its own letter case";
    EXPECT_TRUE (handler->getValueInterface()->isReadOnly());
    // The value interface is read-only, so setting a string leaves the value unchanged.
    handler->getValueInterface()->setValueAsString ("Ducker");
    EXPECT_EQ (valueText (*handler), "Smooth");
    EXPECT_TRUE (handler->getCurrentState().isFocusable());

    // A press builds the menu once, and showMenu is not handled, so it returns false.
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (menusBuilt, 1);
    EXPECT_FALSE (handler->getActions().invoke (juce::AccessibilityActionType::showMenu));
    // Once disabled, a press builds no menu.
    dropdown.setEnabled (false);
    handler->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (menusBuilt, 1);
}

TEST (GlassDropdown, NumberAndUnitSplitOnlyForPlainNumbers)
{
    // Each case holds the input text and the expected number and unit parts after upper-casing.
    const struct
    {
        const char* text;
        const char* number;
        const char* unit;
    } cases[] = {
        { "12.5 ms", "12.5", "MS" },      { "-12 dB", "-12 DB", "" },  { "Smooth", "SMOOTH", "" },
        { " 5 ms", " 5 MS", "" },         { "4 x 2", "4", "X 2" },     { "", "", "" },
        { "1.5k Hz", "1.5K HZ", "" },
    };
    // The table splits only when the text starts with an unsigned number followed by a space, and
    // it splits at that first space, as "4 x 2" shows. A leading minus, a leading space or a
    // suffix on the number such as "1.5k" keeps the whole text in number. Empty text gives two
    // empty parts.
    for (const auto& c : cases)
    {
        const auto split = splitValueText (c.text);
        EXPECT_EQ (split.number, c.number) << c.text;
        EXPECT_EQ (split.unit, c.unit) << c.text;
    }
}

TEST (PearlKey, ReturnWithoutModifiersPresses)
{
    int presses = 0;
    PearlKey key (juce::Path(), "Listen");
    key.onPress = [&] { ++presses; };

    // Only an unmodified Return presses; shift+Return and space are not consumed.
    EXPECT_TRUE (key.keyPressed (press (juce::KeyPress::returnKey)));
    EXPECT_FALSE (key.keyPressed (press (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_FALSE (key.keyPressed (press (juce::KeyPress::spaceKey)));
    // A right-button mouseDown also presses, for two presses in total.
    key.mouseDown (mouseEventFor (key, { 2.0f, 2.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (presses, 2);
}

TEST (PearlKey, AccessibilityIsAButtonOrAToggleByItsHook)
{
    int presses = 0;
    PearlKey plain (juce::Path(), "Learn");
    plain.onPress = [&] { ++presses; };
    // Without an isOn hook the key is a plain button that cannot be checked.
    const auto plainHandler = plain.createAccessibilityHandler();
    EXPECT_EQ (plainHandler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (plainHandler->getTitle(), "Learn");
    EXPECT_FALSE (plainHandler->getCurrentState().isCheckable());
    EXPECT_TRUE (plainHandler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (presses, 1);

    Gate product;
    auto& listen = product.parameter<juce::RangedAudioParameter> ("listen");
    PearlKey toggle (juce::Path(), "Listen");
    // Setting isOn makes the key a checkable toggle, whose checked state is read from the hook
    // each time.
    toggle.isOn = [&] { return listen.getValue() >= 0.5f; };
    // setWithGesture flips listen between 0 and 1 within one gesture.
    toggle.onPress = [&] { setWithGesture (listen, listen.getValue() >= 0.5f ? 0.0f : 1.0f); };
    const auto toggleHandler = toggle.createAccessibilityHandler();
    EXPECT_EQ (toggleHandler->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_TRUE (toggleHandler->getCurrentState().isCheckable());
    EXPECT_FALSE (toggleHandler->getCurrentState().isChecked());
    toggleHandler->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_TRUE (toggleHandler->getCurrentState().isChecked());
}

TEST (FinishMenu, ChoosingBlackStoresZeroAndTicksIt)
{
    // A fresh state tree with no finish stored.
    juce::ValueTree state (ids::state);
    juce::CriticalSection treeLock;
    int changes = 0;
    const auto build = [&] {
        juce::PopupMenu menu;
        addFinishMenu (menu, state, treeLock, [&] { ++changes; });
        return menu;
    };

    auto menu = build();
    // The finish choices sit under a single top-level item titled "Colour".
    ASSERT_EQ (menu.getNumItems(), 1);
    juce::PopupMenu::MenuItemIterator top (menu);
    ASSERT_TRUE (top.next());
    EXPECT_EQ (top.getItem().text, "Colour");
    // With nothing stored, the finish reads as Purple and Purple is ticked.
    EXPECT_TRUE (isTicked (menu, "Purple"));
    EXPECT_FALSE (isTicked (menu, "Black"));
    EXPECT_EQ (storedFinish (state), Finish::Purple);

    // Choosing Black stores the integer 0 and calls the change callback once.
    ASSERT_TRUE (choose (menu, "Black"));
    EXPECT_EQ (state.getProperty (ids::umbraFinish), juce::var (0));
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (storedFinish (state), Finish::Black);
    // Ticks are fixed when the menu is built, so it is rebuilt to see the new tick.
    menu = build();
    EXPECT_TRUE (isTicked (menu, "Black"));
    EXPECT_FALSE (isTicked (menu, "Purple"));

    // An out-of-range 5 reads as Black, and the rebuilt menu ticks Black.
    state.setProperty (ids::umbraFinish, 5, nullptr);
    EXPECT_EQ (storedFinish (state), Finish::Black) << "anything but 1 is black";
    EXPECT_TRUE (isTicked (build(), "Black"));
}

// A host saving or restoring on another thread holds the tree lock; the menu's write waits for it.
TEST (FinishMenu, WritesTheStateOnlyUnderTheTreeLock)
{
    juce::ValueTree state (ids::state);
    juce::CriticalSection treeLock;
    juce::PopupMenu menu;
    addFinishMenu (menu, state, treeLock, {});

    juce::WaitableEvent held;
    std::atomic<bool> hostDone { false };
    // The host thread takes the lock, signals that it holds it, keeps it for 100 ms and sets
    // hostDone before releasing it.
    std::thread host ([&] {
        const juce::ScopedLock sl (treeLock);
        held.signal();
        juce::Thread::sleep (100);
        hostDone = true;
    });
    // Waiting for the signal ensures the lock is held before choose runs.
    held.wait();
    // choose blocks on the lock until the host releases it, so hostDone is already true when it
    // returns.
    ASSERT_TRUE (choose (menu, "Black"));
    EXPECT_TRUE (hostDone) << "the write went ahead while the host held the tree";
    host.join();
    // Reads the stored finish through the overload that takes the lock.
    EXPECT_EQ (storedFinish (state, treeLock), Finish::Black);
}
