/*
 * Tests the A/B compare and undo grouping on a product with three parameters. The fixture binds
 * the processor's parameter tree, its ABCompare and its UndoManager. Each test edits values, moves
 * gestures or switches sides, then checks values, the active side and how many undo steps were
 * recorded.
 */
#include "support/ProcessorHarness.h"
#include "support/StateFiles.h"
#include "support/TestProduct.h"

#include <gtest/gtest.h>

using namespace statefiles;

namespace
{
// A product with three parameters, so joined gestures and partial undo can be told apart.
struct ThreeKnobs : strake::StrakeProcessor
{
    ThreeKnobs() : StrakeProcessor (layout(), "Test", {}, {}) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        // Every knob runs from 0 to 1 and starts at 0.5, so 0.5 in the tests below means a value
        // that has not been touched.
        for (const auto* id : { "a", "b", "c" })
            l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, 0.0f, 1.0f, 0.5f));
        return l;
    }

    // No editor and an empty DSP: these tests exercise only parameter state, A/B and undo.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void prepareDsp (double, int) override {}
    void processDsp (juce::AudioBuffer<float>&, juce::AudioBuffer<float>*) override {}
};

struct Compare : ::testing::Test
{
    ThreeKnobs product;
    // These references are taken from `product` as they are initialised, so `product` must stay
    // declared above them.
    juce::AudioProcessorValueTreeState& state = product.getParameterTree();
    strake::ABCompare& ab = product.getABCompare();
    juce::UndoManager& undo = product.getUndoManager();

    float value (const char* id) { return plainValue (state, id); }
    juce::RangedAudioParameter& knob (const char* id) { return *state.getParameter (id); }

    // The tests read this as the number of steps undone, and afterwards expect every value back at
    // its start.
    int undoSteps() { return harness::undoAll (undo); }
};
} // namespace

// The first switch to B takes A's current values, so "a" stays at 0.2. After that, each side keeps
// its own edits: A's "b" is still the default 0.5.
TEST_F (Compare, FirstVisitToBChangesNothingAndEditsSurviveSwitching)
{
    edit (state, "a", 0.2f);
    ab.switchTo (1);
    EXPECT_EQ (ab.getActive(), 1);
    EXPECT_FLOAT_EQ (value ("a"), 0.2f);

    edit (state, "a", 0.9f);
    edit (state, "b", 0.1f);
    ab.switchTo (0);
    EXPECT_FLOAT_EQ (value ("a"), 0.2f);
    EXPECT_FLOAT_EQ (value ("b"), 0.5f);

    ab.switchTo (1);
    EXPECT_FLOAT_EQ (value ("a"), 0.9f);
    EXPECT_FLOAT_EQ (value ("b"), 0.1f);
}

TEST_F (Compare, CopyThenSwitchChangesNothingButTheSide)
{
    edit (state, "c", 0.3f);
    ab.copyToOther();
    EXPECT_EQ (ab.getActive(), 0);

    edit (state, "c", 0.6f); // A moves on; B keeps the copy
    ab.switchTo (1);
    EXPECT_FLOAT_EQ (value ("c"), 0.3f);
    ab.copyToOther(); // B to A
    ab.switchTo (0);
    EXPECT_FLOAT_EQ (value ("c"), 0.3f);
}

// An index below 0 clamps to A and one above 1 clamps to B. Switching to the side already active
// records no undo step. Bypass is left out of the sides, so it stays at 1 across switches.
TEST_F (Compare, SwitchingClampsIgnoresTheActiveSideAndLeavesBypass)
{
    product.getBypassParameter()->setValueNotifyingHost (1.0f);
    edit (state, "a", 0.7f);
    undo.clearUndoHistory();

    ab.switchTo (0);
    EXPECT_FALSE (undo.canUndo());
    ab.switchTo (-3);
    EXPECT_EQ (ab.getActive(), 0);

    ab.switchTo (9);
    EXPECT_EQ (ab.getActive(), 1);
    edit (state, "a", 0.1f);
    ab.switchTo (0);
    EXPECT_FLOAT_EQ (value ("a"), 0.7f);
    EXPECT_EQ (product.getBypassParameter()->getValue(), 1.0f);
}

TEST_F (Compare, SwitchingIsUndoable)
{
    ab.switchTo (1);
    edit (state, "a", 0.9f);
    ab.switchTo (0);
    ASSERT_FLOAT_EQ (value ("a"), 0.5f);
    undo.undo();
    EXPECT_FLOAT_EQ (value ("a"), 0.9f);
}

// Three edits on B and then one switch back: a single undo brings all three values back to B's.
TEST_F (Compare, ASwitchIsOneUndoStep)
{
    ab.switchTo (1);
    edit (state, "a", 0.9f);
    edit (state, "b", 0.1f);
    edit (state, "c", 0.2f);
    undo.clearUndoHistory();

    ab.switchTo (0);
    ASSERT_FLOAT_EQ (value ("c"), 0.5f);
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_FLOAT_EQ (value ("a"), 0.9f);
    EXPECT_FLOAT_EQ (value ("b"), 0.1f);
    EXPECT_FLOAT_EQ (value ("c"), 0.2f);
}

TEST_F (Compare, OneDragIsOneUndoStep)
{
    knob ("a").beginChangeGesture();
    // The last of the 20 steps sets 0.5 + 0.02 × 20 = 0.9, which the check below expects.
    for (int i = 1; i <= 20; ++i)
        knob ("a").setValueNotifyingHost (0.5f + 0.02f * (float) i);
    knob ("a").endChangeGesture();

    EXPECT_FLOAT_EQ (value ("a"), 0.9f);
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_FLOAT_EQ (value ("a"), 0.5f);
    undo.redo();
    EXPECT_FLOAT_EQ (value ("a"), 0.9f);
}

// "b" begins while "a" is still open, so both land in one step. "c" comes after both have ended,
// so it makes a second step: two undos clear the history.
TEST_F (Compare, GesturesThatOverlapShareOneStep)
{
    knob ("a").beginChangeGesture();
    knob ("a").setValueNotifyingHost (0.1f);
    knob ("b").beginChangeGesture(); // joins the open gesture on "a"
    knob ("b").setValueNotifyingHost (0.2f);
    knob ("a").endChangeGesture();
    knob ("b").setValueNotifyingHost (0.3f);
    knob ("b").endChangeGesture();

    edit (state, "c", 0.9f); // nothing open any more: a step of its own

    undo.undo();
    EXPECT_FLOAT_EQ (value ("c"), 0.5f);
    EXPECT_FLOAT_EQ (value ("b"), 0.3f);
    undo.undo();
    EXPECT_FLOAT_EQ (value ("a"), 0.5f);
    EXPECT_FLOAT_EQ (value ("b"), 0.5f);
    EXPECT_FALSE (undo.canUndo());
}

// A second begin on the same parameter closes the first step and opens another, giving two steps.
TEST_F (Compare, ARepeatedBeginOnTheSameParameterStartsANewStep)
{
    knob ("a").beginChangeGesture();
    knob ("a").setValueNotifyingHost (0.1f);
    knob ("a").beginChangeGesture(); // a control that lost its end
    knob ("a").setValueNotifyingHost (0.2f);
    knob ("a").endChangeGesture();

    EXPECT_EQ (undoSteps(), 2);
    EXPECT_FLOAT_EQ (value ("a"), 0.5f);
}

TEST_F (Compare, ChangesWithoutAGestureAreNotRecordedByTheListener)
{
    knob ("a").setValueNotifyingHost (0.9f);
    EXPECT_FALSE (undo.canUndo());
}

// Restoring a saved state from the host clears both the undo and the redo history.
TEST_F (Compare, NoUndoAfterAHostRestore)
{
    edit (state, "a", 0.9f);
    ab.switchTo (1);
    ASSERT_TRUE (undo.canUndo());
    restore (product, blobOf (product));
    EXPECT_FALSE (undo.canUndo());
    EXPECT_FALSE (undo.canRedo());
}
