/*
 * Unit tests for ToggleChip and IconButton that call their mouse, key and accessibility entry
 * points directly and check the resulting state, callbacks and parameter values. A free chip has
 * no parameter: it keeps its own on flag and reports changes through onToggle. A chip built
 * through BoundChip reads and writes the product's bypass parameter and uses the product's undo
 * manager. The light and hover members are eased animations whose target jumps at once and whose
 * current value moves only through advanceAnimation.
 */
#include "editor/EditorTestSupport.h"
#include "strake/editor/IconButton.h"
#include "strake/editor/ToggleChip.h"

#include <gtest/gtest.h>

using namespace strake;

namespace
{
// Members initialise in declaration order, so product exists before bypass is looked up and before
// chip captures both.
struct BoundChip
{
    BoundChip()
    {
        chip.setBounds (0, 0, 96, 22);
    }

    TestProduct product;
    // The cast result is dereferenced, so the bypass parameter has to be a RangedAudioParameter.
    juce::RangedAudioParameter& bypass = *dynamic_cast<juce::RangedAudioParameter*> (product.getBypassParameter());
    ToggleChip chip { "Bypass", &bypass, &product.getUndoManager() };
};

const juce::KeyPress plainReturn { juce::KeyPress::returnKey };
// A modified Return, used to check that only a plain Return is consumed.
const juce::KeyPress ctrlReturn { juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0 };
} // namespace

TEST (ToggleChip, FreeChipTogglesAndReportsTheNewState)
{
    ToggleChip chip ("Delta", nullptr, nullptr);
    chip.setBounds (0, 0, 84, 22);
    std::vector<bool> reported;
    chip.onToggle = [&] (bool on) { reported.push_back (on); };

    // A release at (10, 10), inside the 84×22 bounds, toggles the chip on. The light target jumps
    // to 1 while its current value stays 0 until advanceAnimation runs.
    chip.mouseUp (mouseEventFor (chip, { 10.0f, 10.0f }));
    EXPECT_TRUE (chip.on);
    EXPECT_EQ (chip.light.target, 1.0f);
    EXPECT_EQ (chip.light.current, 0.0f);

    EXPECT_TRUE (chip.keyPressed (plainReturn));
    EXPECT_FALSE (chip.on);
    EXPECT_EQ (reported, (std::vector<bool> { true, false }));

    // x = 90 lies beyond the 84-pixel width, so this release must not toggle.
    chip.mouseUp (mouseEventFor (chip, { 90.0f, 10.0f }));
    EXPECT_FALSE (chip.on) << "released outside the chip";
    EXPECT_FALSE (chip.keyPressed (ctrlReturn));
}

TEST (ToggleChip, AltClickRunsTheAltActionInsteadOfToggling)
{
    ToggleChip chip ("Bypass", nullptr, nullptr);
    chip.setBounds (0, 0, 96, 22);
    int altClicks = 0;
    chip.onAltClick = [&] { ++altClicks; };

    // With onAltClick set, an alt-release calls the hook and leaves the chip off.
    chip.mouseUp (mouseEventFor (chip, { 10.0f, 10.0f }, juce::ModifierKeys::altModifier));
    EXPECT_EQ (altClicks, 1);
    EXPECT_FALSE (chip.on);

    // Clearing the hook makes the same alt-release fall back to an ordinary toggle.
    chip.onAltClick = nullptr;
    chip.mouseUp (mouseEventFor (chip, { 10.0f, 10.0f }, juce::ModifierKeys::altModifier));
    EXPECT_TRUE (chip.on);
}

TEST (ToggleChip, BoundChipFollowsAndSetsItsParameter)
{
    BoundChip b;
    // The chip follows the parameter without any click: 0.7 reads as on and 0.3 as off, so the
    // threshold lies between the two.
    b.bypass.setValueNotifyingHost (0.7f);
    EXPECT_TRUE (b.chip.on);
    EXPECT_EQ (b.chip.light.target, 1.0f);
    b.bypass.setValueNotifyingHost (0.3f);
    EXPECT_FALSE (b.chip.on);

    // toggle() writes the normalised extremes, 1 then 0, rather than flipping the earlier 0.3.
    b.chip.toggle();
    EXPECT_EQ (b.bypass.getValue(), 1.0f);
    EXPECT_TRUE (b.chip.on);
    b.chip.toggle();
    EXPECT_EQ (b.bypass.getValue(), 0.0f);
}

TEST (ToggleChip, ChipBoundToAnOnParameterStartsLit)
{
    TestProduct product;
    auto& bypass = *dynamic_cast<juce::RangedAudioParameter*> (product.getBypassParameter());
    // Set before the chip exists, so the constructor itself must read the parameter.
    bypass.setValueNotifyingHost (1.0f);
    ToggleChip chip ("Bypass", &bypass, nullptr);
    EXPECT_TRUE (chip.on);
    // The light starts fully lit instead of easing up from 0.
    EXPECT_EQ (chip.light.current, 1.0f);
}

TEST (ToggleChip, LightEasesWithItsTimeConstant)
{
    ToggleChip chip ("Delta", nullptr, nullptr);
    chip.setOn (true);
    // The first call has no earlier time to measure from, and the expectation counts it as one 60
    // Hz frame of 1000/60 ms on a 70 ms time constant: 1 − e^(−16.67/70) ≈ 0.212. It returns true
    // while something is still moving.
    EXPECT_TRUE (chip.advanceAnimation (10.0));
    EXPECT_NEAR (chip.light.current, 1.0f - std::exp (-1000.0f / 60.0f / 70.0f), 1e-5f);
    // 50 ms later the total eased time is 16.67 + 50 = 66.67 ms, so current ≈ 1 − e^(−0.952) ≈
    // 0.614. The hover value stays put because its target is still 0.
    chip.advanceAnimation (10.05);
    EXPECT_NEAR (chip.light.current, 1.0f - std::exp (-(1000.0f / 60.0f + 50.0f) / 70.0f), 1e-4f);
    EXPECT_FALSE (chip.hover.current > 0.0f);

    // Time going backwards moves nothing; a long gap is capped at 0.1 s.
    const auto before = chip.light.current;
    // 9.0 is earlier than the last call at 10.05.
    chip.advanceAnimation (9.0);
    EXPECT_EQ (chip.light.current, before);
}

TEST (ToggleChip, DisabledChipIgnoresInput)
{
    ToggleChip chip ("Delta", nullptr, nullptr);
    chip.setBounds (0, 0, 84, 22);
    chip.hover.target = 1.0f;
    // Disabling drops the hover target to 0.
    chip.setEnabled (false);
    EXPECT_EQ (chip.hover.target, 0.0f);

    // On a disabled chip, enter, release and Return change neither hover nor on, and Return is not
    // consumed.
    chip.mouseEnter (mouseEventFor (chip, { 5.0f, 5.0f }));
    chip.mouseUp (mouseEventFor (chip, { 5.0f, 5.0f }));
    EXPECT_FALSE (chip.keyPressed (plainReturn));
    EXPECT_EQ (chip.hover.target, 0.0f);
    EXPECT_FALSE (chip.on);
}

TEST (ToggleChip, AccessibilityPressesAndReportsChecked)
{
    ToggleChip chip ("Delta", nullptr, nullptr);
    // The handler reads the chip live, so isChecked sees the state after the press without
    // recreating the handler.
    const auto handler = chip.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_EQ (handler->getTitle(), "Delta");
    EXPECT_TRUE (handler->getCurrentState().isFocusable()) << "checkable adds to the default state";
    EXPECT_TRUE (handler->getCurrentState().isCheckable());
    EXPECT_FALSE (handler->getCurrentState().isChecked());
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (chip.on);
    EXPECT_TRUE (handler->getCurrentState().isChecked());
}

TEST (ToggleChip, MatchChipTitleFollowsItsLabel)
{
    TestProduct product;
    TestEditor editor (product);
    auto& match = editor.getMatchChip();
    EXPECT_EQ (match.getTitle(), "Match");

    // Turning match on makes syncChips change the chip's label, and the title follows the shown
    // label; turning it off restores "Match".
    product.setMatch (true);
    editor.syncChips();
    EXPECT_NE (match.label, "Match");
    EXPECT_EQ (match.getTitle(), match.label);
    product.setMatch (false);
    editor.syncChips();
    EXPECT_EQ (match.getTitle(), "Match");
}

TEST (IconButton, RunsOnlyWhenReleasedInsideAndAvailable)
{
    int clicks = 0;
    // The title keeps only the text before the colon.
    IconButton button (juce::Path(), "Save: store the current settings as a user preset");
    button.setBounds (0, 0, 28, 28);
    button.onClick = [&] { ++clicks; };
    EXPECT_EQ (button.getTitle(), "Save");

    // mouseDown sets down. The release at x = 40, outside the 28-pixel width, clears it without
    // clicking.
    button.mouseDown (mouseEventFor (button, { 5.0f, 5.0f }));
    EXPECT_TRUE (button.down);
    button.mouseUp (mouseEventFor (button, { 40.0f, 5.0f }));
    EXPECT_FALSE (button.down);
    EXPECT_EQ (clicks, 0);

    // A release alone is enough to click. (27, 27) is the last pixel inside, and x = 28 is already
    // outside.
    button.mouseUp (mouseEventFor (button, { 27.0f, 27.0f }));
    EXPECT_EQ (clicks, 1);
    button.mouseUp (mouseEventFor (button, { 28.0f, 27.0f }));
    EXPECT_EQ (clicks, 1) << "right edge is outside";

    // An unavailable button ignores clicks and swallows a plain Return without running onClick;
    // ctrl+Return is still not consumed.
    button.available = false;
    button.mouseUp (mouseEventFor (button, { 5.0f, 5.0f }));
    EXPECT_TRUE (button.keyPressed (plainReturn)) << "Return is consumed even when unavailable";
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (button.keyPressed (ctrlReturn));
}
