/*
 * Tests the Knob control over a real gate processor, so every edit goes through the processor's
 * undo manager and gesture tracking. The areas covered are drag thresholds and speeds, wheel notch
 * counting and step functions, keys, resets, typed and pasted values, and the text entry.
 * Accessibility, layout, painting through a KnobPainter with shared shadows and a kept layer,
 * value easing, and the auto-release link are tested too. GateKnob bundles a processor, a
 * GestureCounter listening to it and a knob; members initialise in declaration order, so the
 * processor exists before the other two and outlives them. Helpers build mouse events by hand and
 * pass them straight to the knob's handlers.
 */
#include "editor/EditorTestSupport.h"
#include "gate/AutoReleaseRule.h"
#include "gate/GateParameters.h"
#include "gate/GateProcessor.h"
#include "strake/editor/AutoReleaseLink.h"
#include "strake/editor/Knob.h"
#include "strake/editor/KnobPainter.h"
#include "strake/processor/Params.h"
#include "strake/umbra/PearlKnobPainter.h"
#include "strake/umbra/ShadowCache.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace strake;

namespace
{
// Counts the host gestures the processor sees.
struct GestureCounter : juce::AudioProcessorListener
{
    // Registers in the constructor and unregisters in the destructor, so the counter must be
    // destroyed before the processor it listens to.
    explicit GestureCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Only gesture begins and ends are counted; value changes are ignored.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }

    juce::AudioProcessor& processor;
    int begins = 0, ends = 0;
};

// A gate knob as the plates build it, over the real processor so undo goes through its gesture tracking.
struct GateKnob
{
    explicit GateKnob (const char* id = gate::ids::threshold, const char* caption = "Thresh")
        : knob (parameter (id), &processor.getUndoManager(), caption)
    {
        knob.setBounds (0, 0, 60, 86);
        // Clears anything that construction recorded, so each test starts with nothing to undo.
        processor.getUndoManager().clearUndoHistory();
    }

    juce::RangedAudioParameter& parameter (const char* id)
    {
        return *processor.getParameterTree().getParameter (id);
    }

    // A starting value the undo history does not hold; set as a gesture so the processor records it.
    void setNormalisedQuietly (float normalised)
    {
        auto& p = knob.getParameter();
        p.beginChangeGesture();
        p.setValueNotifyingHost (normalised);
        p.endChangeGesture();
        // The history and the counters are cleared after the gesture, so the test starts from this
        // value with nothing to undo and no gestures counted.
        processor.getUndoManager().clearUndoHistory();
        gestures.begins = gestures.ends = 0;
    }

    // Undoes everything; returns how many steps there were.
    int undoAll()
    {
        auto& undo = processor.getUndoManager();
        int steps = 0;
        // The cap of 100 keeps the loop from running forever if undo never empties. The count
        // shows how many steps one edit made.
        while (undo.canUndo() && steps < 100)
        {
            undo.undo();
            ++steps;
        }
        return steps;
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        knob.mouseDown (mouseEventFor (knob, at, mods, clicks));
    }

    void dragTo (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        auto e = mouseEventFor (knob, at, mods);
        knob.mouseDrag (e.withNewPosition (at));
    }

    void release (juce::Point<float> at)
    {
        knob.mouseUp (mouseEventFor (knob, at));
    }

    void wheel (float deltaY, juce::ModifierKeys mods = {})
    {
        // Only a vertical delta is sent, and the reversed, smooth and inertial flags are all
        // false.
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        knob.mouseWheelMove (mouseEventFor (knob, { 30.0f, 40.0f }, mods), details);
    }

    gate::GateProcessor processor;
    GestureCounter gestures { processor };
    Knob knob;
};

// Mouse events carry the press position along with the current one, as JUCE's do.
juce::MouseEvent dragEvent (juce::Component& c, juce::Point<float> down, juce::Point<float> now, juce::ModifierKeys mods)
{
    const auto t = juce::Time::getCurrentTime();
    // The press position is passed as the mouse-down position and the current one as the event
    // position, so the knob can measure how far the pointer has moved since the press.
    return { juce::Desktop::getInstance().getMainMouseSource(), now, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, t, down, t, 1, false };
}

const juce::Point<float> grip { 30.0f, 40.0f };
const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto leftWithShift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

void drag (GateKnob& k, float dx, float dy, juce::ModifierKeys mods = leftButton)
{
    // Offsets are measured from the grip point, where each drag's press happens.
    k.knob.mouseDrag (dragEvent (k.knob, grip, grip.translated (dx, dy), mods));
}

} // namespace

TEST (Knob, DragStartsOnTheThirdPixel)
{
    GateKnob k;
    k.setNormalisedQuietly (0.5f);
    k.press (grip);
    // A 2-pixel move is not yet a drag. Releasing leaves the value alone, with no gesture and
    // nothing to undo.
    drag (k, 0.0f, -2.0f);
    EXPECT_FALSE (k.knob.isDragging());
    k.release (grip.translated (0.0f, -2.0f));
    EXPECT_EQ (k.knob.getNormalised(), 0.5f);
    EXPECT_EQ (k.gestures.begins, 0);
    EXPECT_FALSE (k.processor.getUndoManager().canUndo());

    k.press (grip);
    drag (k, 0.0f, -2.0f);
    drag (k, 0.0f, -3.0f);
    EXPECT_TRUE (k.knob.isDragging());
    EXPECT_EQ (k.knob.getNormalised(), 0.5f) << "the drag counts from where it started";
    drag (k, 0.0f, -25.0f);
    // The distance counts from the 3-pixel point where the drag began: 25 − 3 = 22 pixels, and 22
    // / 220 = 0.1, so 0.5 becomes 0.6.
    EXPECT_NEAR (k.knob.getNormalised(), 0.6f, 1e-4f);
    k.release (grip.translated (0.0f, -25.0f));
    EXPECT_FALSE (k.knob.isDragging());
    EXPECT_EQ (k.gestures.begins, 1);
    EXPECT_EQ (k.gestures.ends, 1);
}

TEST (Knob, DragCoversTheRangeIn220PixelsUpOr880Right)
{
    struct Case
    {
        float dx, dy;
        juce::ModifierKeys mods;
    };
    for (const auto& c : { Case { 0.0f, -220.0f, leftButton }, Case { 880.0f, 0.0f, leftButton },
                           Case { 0.0f, -2200.0f, leftWithShift } })
    {
        GateKnob k;
        k.setNormalisedQuietly (0.0f);
        k.press (grip, c.mods);
        // A 3-pixel move down starts the drag without changing the value, because it is already 0.
        // Later offsets add 3 to dy so that only the intended movement counts.
        drag (k, 0.0f, 3.0f, c.mods);
        // 99% of the distance, for example 217.8 of 220 pixels up, gives 0.99. The full distance
        // clamps at 1.0, and moving halfway back gives 0.5, so the value tracks position rather
        // than accumulating.
        drag (k, c.dx * 0.99f, 3.0f + c.dy * 0.99f, c.mods);
        EXPECT_NEAR (k.knob.getNormalised(), 0.99f, 1e-3f) << c.dx << " " << c.dy;
        drag (k, c.dx, 3.0f + c.dy, c.mods);
        EXPECT_NEAR (k.knob.getNormalised(), 1.0f, 1e-5f) << c.dx << " " << c.dy;
        drag (k, c.dx * 0.5f, 3.0f + c.dy * 0.5f, c.mods);
        EXPECT_NEAR (k.knob.getNormalised(), 0.5f, 1e-3f) << "moving back decreases";
        k.release (grip);
    }
}

TEST (Knob, ShiftDuringADragReanchorsWithoutAJump)
{
    GateKnob k;
    k.setNormalisedQuietly (0.0f);
    k.press (grip);
    drag (k, 0.0f, -3.0f);
    drag (k, 0.0f, -113.0f);
    const auto before = k.knob.getNormalised();
    // 113 − 3 = 110 pixels, and 110 / 220 = 0.5.
    EXPECT_NEAR (before, 0.5f, 1e-4f);

    drag (k, 0.0f, -113.0f, leftWithShift);
    EXPECT_NEAR (k.knob.getNormalised(), before, 1e-5f);
    drag (k, 0.0f, -135.0f, leftWithShift);
    // 22 more pixels with shift give 22 / 2200 = 0.01.
    EXPECT_NEAR (k.knob.getNormalised(), before + 0.01f, 1e-4f) << "fine: a tenth as fast";

    const auto fine = k.knob.getNormalised();
    drag (k, 0.0f, -135.0f);
    EXPECT_NEAR (k.knob.getNormalised(), fine, 1e-5f);
    drag (k, 0.0f, -157.0f);
    // Releasing shift re-anchors without a jump too. Then 22 pixels at normal speed add 0.1.
    EXPECT_NEAR (k.knob.getNormalised(), fine + 0.1f, 1e-4f);
    k.release (grip);
    // Both speed changes stay inside one gesture, so the drag is one undo step.
    EXPECT_EQ (k.undoAll(), 1);
    EXPECT_EQ (k.knob.getNormalised(), 0.0f);
}

TEST (Knob, WheelNotchesAreOneStepEachAndFractionsAccumulate)
{
    GateKnob k; // threshold, -40 dB, steps of 1 dB
    const auto notch = wheel::platformNotch();
    const auto text = [&k] { return k.knob.getParameter().getCurrentValueAsText(); };
    k.wheel (notch);
    EXPECT_EQ (text(), "-39.0 dB") << "the first notch of the platform's wheel moves one step";
    k.wheel (notch);
    k.wheel (notch);
    EXPECT_EQ (text(), "-37.0 dB");

    k.wheel (0.4f * notch);
    k.wheel (0.4f * notch);
    // Two notches of 0.4 sum to 0.8 and do not step. The third brings the sum to 1.2, which steps
    // once and leaves 0.2 carried.
    EXPECT_EQ (text(), "-37.0 dB");
    k.wheel (0.4f * notch);
    EXPECT_EQ (text(), "-36.0 dB");

    k.wheel (-0.4f * notch);
    EXPECT_EQ (text(), "-36.0 dB") << "a reversal drops the carried fraction";
    k.wheel (-0.8f * notch);
    // The first −0.4 starts again from zero instead of cancelling the carried 0.2. Adding −0.8
    // reaches −1.2, which steps down once.
    EXPECT_EQ (text(), "-37.0 dB");

    k.wheel (notch * 3.0f, juce::ModifierKeys::shiftModifier);
    // Three fine notches move 0.2 dB each, so −37 + 0.6 = −36.4.
    EXPECT_EQ (text(), "-36.4 dB") << "fine: a fifth of the step per notch";
}

// Each platform's notch as JUCE reports it, and the fractions smooth devices send.
TEST (WheelNotches, CountWholeNotchesOfEachPlatformsWheel)
{
    const auto details = [] (float dx, float dy, bool reversed = false) {
        juce::MouseWheelDetails d {};
        d.deltaX = dx;
        d.deltaY = dy;
        d.isReversed = reversed;
        return d;
    };

    // These are the two platform notch sizes checked at the end: Linux's and Windows'.
    for (const auto notch : { 50.0f / 256.0f, 0.234375f })
    {
        SCOPED_TRACE (notch);
        wheel::NotchCounter counter (notch);
        EXPECT_EQ (counter.take (details (0.0f, notch)), 1);
        EXPECT_EQ (counter.take (details (0.0f, -notch)), -1);
        EXPECT_EQ (counter.take (details (0.0f, 3.0f * notch)), 3);
        // The horizontal delta is read only because there is no vertical one.
        EXPECT_EQ (counter.take (details (notch, 0.0f)), 1) << "a sideways wheel counts when there is no vertical delta";
        EXPECT_EQ (counter.take (details (0.0f, notch, true)), -1) << "reversed scrolling";
        EXPECT_EQ (counter.take (details (0.0f, 0.0f)), 0);

        wheel::NotchCounter smooth (notch);
        auto total = 0;
        for (int i = 0; i < 10; ++i)
            total += smooth.take (details (0.0f, 0.1f * notch));
        // Ten deltas of 0.1 notch may sum to slightly less than one notch in floating point, yet
        // they still count as one.
        EXPECT_EQ (total, 1) << "ten tenths make one notch despite rounding";
        for (int i = 0; i < 7; ++i)
            total += smooth.take (details (0.0f, -0.15f * notch));
        // Seven deltas of −0.15 make −1.05: one notch back, with 0.05 carried.
        EXPECT_EQ (total, 0) << "one notch back after the reversal, with 0.05 carried";
    }

#if JUCE_LINUX
    EXPECT_FLOAT_EQ (wheel::platformNotch(), 50.0f / 256.0f);
#elif JUCE_WINDOWS
    EXPECT_FLOAT_EQ (wheel::platformNotch(), 0.234375f);
#endif
}

TEST (WheelSteps, LinearListAndTime)
{
    struct Case
    {
        const char* name;
        wheel::StepFunction step;
        float from;
        int direction;
        float expected;
    };
    // Each step goes to the next grid point or list entry in its direction. A list stops at its
    // ends. The time steps depend on the value: 1 below 20, 2 from 20 upward, and 100 at 1000.
    // That is why 20 down gives 19.
    const Case cases[] = {
        { "linear up from a hair below", wheel::linear (1.0f), 2.9995f, 1, 3.0f },
        { "linear up from the grid", wheel::linear (1.0f), 3.0f, 1, 4.0f },
        { "linear down from just above the grid lands on it", wheel::linear (0.5f), 3.0004f, -1, 3.0f },
        { "linear down from the grid", wheel::linear (0.5f), 3.0f, -1, 2.5f },
        { "list up past the tolerance", wheel::list ({ 1.0f, 2.0f, 4.0f }), 2.001f, 1, 4.0f },
        { "list down from the bottom", wheel::list ({ 1.0f, 2.0f, 4.0f }), 1.0f, -1, 1.0f },
        { "list up from the top", wheel::list ({ 1.0f, 2.0f, 4.0f }), 4.0f, 1, 4.0f },
        { "time 18 ms up", wheel::time(), 18.0f, 1, 19.0f },
        { "time 18 ms down", wheel::time(), 18.0f, -1, 17.0f },
        { "time 20 ms up", wheel::time(), 20.0f, 1, 22.0f },
        { "time 20 ms down", wheel::time(), 20.0f, -1, 19.0f },
        { "time 1 s up", wheel::time(), 1000.0f, 1, 1100.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.step (c.from, c.direction, false), c.expected, 1e-4f) << c.name;

    // A fine step is a fifth of the normal one: 3 becomes 3.2 with a linear step of 1, and 18
    // becomes 18.2 on the time scale.
    EXPECT_NEAR (wheel::linear (1.0f) (3.0f, 1, true), 3.2f, 1e-5f);
    EXPECT_NEAR (wheel::time() (18.0f, 1, true), 18.2f, 1e-4f);
}

TEST (WheelSteps, DefaultForFollowsTheParameterText)
{
    gate::GateProcessor processor;
    auto& tree = processor.getParameterTree();
    const auto stepFrom = [&] (const char* id, float plain, int direction) {
        auto* p = tree.getParameter (id);
        return wheel::defaultFor (*p) (plain, direction, false);
    };
    EXPECT_FLOAT_EQ (stepFrom (gate::ids::threshold, -40.0f, 1), -39.0f);
    EXPECT_FLOAT_EQ (stepFrom (gate::ids::hysteresis, 4.0f, 1), 5.0f);
    EXPECT_FLOAT_EQ (stepFrom (gate::ids::release, 150.0f, 1), 160.0f);
    EXPECT_FLOAT_EQ (stepFrom (gate::ids::mix, 50.0f, -1), 45.0f);
    EXPECT_FLOAT_EQ (stepFrom (gate::ids::style, 1.0f, 1), 2.0f);
    // A parameter whose text shows Hz gets an empty step function, which converts to false.
    EXPECT_FALSE (wheel::defaultFor (*tree.getParameter (gate::ids::scLowCut))) << "Hz has no wheel step";

    // A ratio range ending at 10 walks the musical ratios and stops at its end.
    auto ratio = params::ratio ("r", "Ratio", 1.0f, 10.0f, 2.0f);
    const auto ratioStep = wheel::defaultFor (*ratio);
    std::vector<float> walked { 1.0f };
    for (int i = 0; i < 7; ++i)
        walked.push_back (ratioStep (walked.back(), 1, false));
    // The walk goes through 1, 2, 3, 4, 6, 8, 10 and then stays at 10, the range's end.
    EXPECT_EQ (walked, (std::vector<float> { 1, 2, 3, 4, 6, 8, 10, 10 }));
    // With a range end of 5, which falls between 4 and 6, 5 is added as a stop, so stepping up
    // from 4 gives 5.
    EXPECT_FLOAT_EQ (wheel::defaultFor (*params::ratio ("r", "Ratio", 1.0f, 5.0f, 2.0f)) (4.0f, 1, false), 5.0f)
        << "an end between the entries is appended";

    // A time parameter that stores seconds but shows milliseconds steps in milliseconds.
    juce::AudioParameterFloat seconds (
        juce::ParameterID { "t", 1 }, "Time", juce::NormalisableRange<float> (0.0f, 2.0f), 0.1f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction ([] (float v, int) {
            return juce::String (v * 1000.0f, 0) + " ms";
        }));
    // The step is taken in the shown milliseconds and converted back: 18 ms becomes 19 ms, and so
    // 0.018 becomes 0.019.
    EXPECT_NEAR (wheel::defaultFor (seconds) (0.018f, 1, false), 0.019f, 1e-6f);
}

TEST (Knob, KeysMoveByTheirSteps)
{
    struct Case
    {
        juce::KeyPress key;
        float expected;
    };
    // In normalised units, the arrows move 0.02 and shift with an arrow moves 0.005. Page keys
    // move 0.1, Home and End jump to the ends, and Delete resets to the default, 0.5.
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::upKey), 0.52f },
        { juce::KeyPress (juce::KeyPress::rightKey), 0.52f },
        { juce::KeyPress (juce::KeyPress::downKey), 0.48f },
        { juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0), 0.495f },
        { juce::KeyPress (juce::KeyPress::pageUpKey), 0.6f },
        { juce::KeyPress (juce::KeyPress::pageDownKey), 0.4f },
        { juce::KeyPress (juce::KeyPress::endKey), 1.0f },
        { juce::KeyPress (juce::KeyPress::homeKey), 0.0f },
        { juce::KeyPress (juce::KeyPress::deleteKey), 0.5f },
    };
    for (const auto& c : cases)
    {
        GateKnob k;
        // Delete starts from 0.9 so that its reset to 0.5 is a visible change.
        k.setNormalisedQuietly (c.key.getKeyCode() == juce::KeyPress::deleteKey ? 0.9f : 0.5f);
        EXPECT_TRUE (k.knob.keyPressed (c.key)) << c.key.getTextDescription();
        EXPECT_NEAR (k.knob.getNormalised(), c.expected, 1e-5f) << c.key.getTextDescription();
        EXPECT_EQ (k.gestures.begins, 1);
        // Each key press is exactly one gesture and one undo step.
        EXPECT_EQ (k.undoAll(), 1) << c.key.getTextDescription();
    }

    GateKnob k;
    // Keys the knob does not use return false, and a disabled knob takes no keys at all.
    EXPECT_FALSE (k.knob.keyPressed (juce::KeyPress ('a')));
    k.knob.setEnabled (false);
    EXPECT_FALSE (k.knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
}

TEST (Knob, EveryEditIsOneGestureAndOneUndoStep)
{
    struct Case
    {
        const char* name;
        std::function<void (GateKnob&)> edit;
    };
    // Every way of changing the value must produce exactly one begin, one end and one undo step
    // that brings back 0.3.
    const Case cases[] = {
        { "drag", [] (GateKnob& k) { k.press (grip); drag (k, 0, -3); drag (k, 0, -40); drag (k, 0, -80); k.release (grip); } },
        { "wheel turn of three notches", [] (GateKnob& k) { k.wheel (wheel::platformNotch() * 3.0f); } },
        { "key", [] (GateKnob& k) { k.knob.keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey)); } },
        { "ctrl-click reset", [] (GateKnob& k) { k.press (grip, juce::ModifierKeys::ctrlModifier); } },
        { "alt-click reset", [] (GateKnob& k) { k.press (grip, juce::ModifierKeys::altModifier); } },
        { "typed value", [] (GateKnob& k) { EXPECT_TRUE (k.knob.applyTypedValue ("-12 dB")); } },
        { "menu reset", [] (GateKnob& k) { k.knob.handleMenuResult (1); } },
        { "accessibility value", [] (GateKnob& k) { k.knob.createAccessibilityHandler()->getValueInterface()->setValue (0.25); } },
    };
    for (const auto& c : cases)
    {
        GateKnob k;
        k.setNormalisedQuietly (0.3f);
        c.edit (k);
        EXPECT_NE (k.knob.getNormalised(), 0.3f) << c.name;
        EXPECT_EQ (k.gestures.begins, 1) << c.name;
        EXPECT_EQ (k.gestures.ends, 1) << c.name;
        EXPECT_EQ (k.undoAll(), 1) << c.name;
        EXPECT_NEAR (k.knob.getNormalised(), 0.3f, 1e-6f) << c.name;
    }
}

TEST (Knob, ResetUsesTheDefaultValueFunctionWhenSet)
{
    GateKnob k;
    k.setNormalisedQuietly (0.9f);
    k.press (grip, juce::ModifierKeys::ctrlModifier);
    // Ctrl-click resets to the parameter's default, −40 dB, and does not start a drag.
    EXPECT_EQ (k.knob.getParameter().getCurrentValueAsText(), "-40.0 dB");
    EXPECT_FALSE (k.knob.isDragging());

    // When defaultValue is set, its plain value becomes the reset target: −20 dB here, reached
    // with Backspace.
    k.knob.defaultValue = [] { return -20.0f; };
    k.knob.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (k.knob.getParameter().getCurrentValueAsText(), "-20.0 dB");

    const auto menu = k.knob.createMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    std::vector<juce::String> texts;
    while (items.next())
        texts.push_back (items.getItem().text);
    // The parameter's name comes first as a heading, and the empty entry is a separator.
    EXPECT_EQ (texts, (std::vector<juce::String> { "Threshold", "Reset", "Enter value...", "", "Copy value", "Paste value" }));
}

TEST (Knob, ValueFilterMapsAndClampsProposals)
{
    GateKnob k;
    k.setNormalisedQuietly (0.5f);
    float seenCurrent = -1.0f;
    // The filter receives the proposed and the current normalised values, and whatever it returns
    // is clamped to 0 to 1.
    k.knob.valueFilter = [&] (float proposed, float current) {
        seenCurrent = current;
        return proposed * 3.0f;
    };
    k.knob.setNormalised (0.2f);
    EXPECT_EQ (seenCurrent, 0.5f);
    EXPECT_NEAR (k.knob.getNormalised(), 0.6f, 1e-6f);
    k.knob.setNormalised (0.9f);
    // 0.9 × 3 = 2.7, which is clamped to 1.0.
    EXPECT_EQ (k.knob.getNormalised(), 1.0f);
}

TEST (Knob, TypedTextWithoutANumberIsIgnored)
{
    GateKnob k;
    EXPECT_FALSE (k.knob.applyTypedValue ("abc"));
    EXPECT_FALSE (k.knob.applyTypedValue ("   "));
    EXPECT_EQ (k.knob.getParameter().getCurrentValueAsText(), "-40.0 dB");
    // Text with no number changes nothing and opens no gesture.
    EXPECT_EQ (k.gestures.begins, 0);

    EXPECT_TRUE (k.knob.applyTypedValue ("-inf"));
    EXPECT_EQ (k.knob.getNormalised(), k.knob.getParameter().getValueForText ("-inf"));
    // Surrounding spaces are ignored.
    EXPECT_TRUE (k.knob.applyTypedValue (" -18.5 "));
    EXPECT_EQ (k.knob.getParameter().getCurrentValueAsText(), "-18.5 dB");

    k.knob.setEnabled (false);
    EXPECT_FALSE (k.knob.applyTypedValue ("-10"));
}

TEST (Knob, TextEntryCommitsOnReturnAndClosesLater)
{
    GateKnob k;
    k.knob.showTextEntry();
    auto* entry = k.knob.getTextEntry();
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getText(), "-40.0 dB");
    EXPECT_EQ (entry->getHighlightedRegion().getLength(), entry->getTotalNumChars());
    // Only the entry's 60 by 20 size comes from the rectangle; withCentre moves it onto the centre
    // of the value text.
    EXPECT_EQ (entry->getBounds(), juce::Rectangle<int> (0, 67, 60, 20).withCentre (k.knob.getValueBounds().getCentre()));
    EXPECT_EQ (entry->getTitle(), "Thresh");
    // While the entry is open, the watcher is registered to catch clicks outside it.
    EXPECT_TRUE (k.knob.getOutsideClickWatcher().isRegistered());

    entry->setText ("-6");
    entry->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    deliverMessages();
    EXPECT_EQ (k.knob.getParameter().getCurrentValueAsText(), "-6.0 dB");
    // The entry closes after the queued messages are delivered, and the watcher is removed along
    // with it.
    EXPECT_EQ (k.knob.getTextEntry(), nullptr);
    EXPECT_FALSE (k.knob.getOutsideClickWatcher().isRegistered());

    // Return on the knob itself opens the entry again.
    k.knob.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_NE (k.knob.getTextEntry(), nullptr);
    k.knob.getTextEntry()->setText ("-3");
    k.knob.getTextEntry()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    deliverMessages();
    EXPECT_EQ (k.knob.getTextEntry(), nullptr);
    EXPECT_EQ (k.knob.getParameter().getCurrentValueAsText(), "-6.0 dB") << "escape does not commit";
}

TEST (Knob, ClickOutsideClosesTheEntry)
{
    GateKnob k;
    juce::Component elsewhere;
    elsewhere.setBounds (0, 0, 100, 100);
    // Without a window manager there are no desktop windows, so the watcher is handed the clicks
    // the desktop would forward to it.
    const auto clickOn = [&k] (juce::Component& target) {
        // Passes the watcher the press that the desktop would have forwarded, with its position
        // taken from the target component.
        k.knob.getOutsideClickWatcher().mouseDown (mouseEventFor (target, { 2.0f, 2.0f }));
        deliverMessages();
    };

    k.knob.mouseDoubleClick (mouseEventFor (k.knob, grip, {}, 2));
    ASSERT_NE (k.knob.getTextEntry(), nullptr);
    clickOn (*k.knob.getTextEntry());
    EXPECT_NE (k.knob.getTextEntry(), nullptr) << "a click inside the entry keeps it";

    clickOn (elsewhere);
    EXPECT_EQ (k.knob.getTextEntry(), nullptr);
    EXPECT_FALSE (k.knob.getOutsideClickWatcher().isRegistered());
    // Closing the entry by clicking outside does not commit what it holds.
    EXPECT_EQ (k.knob.getParameter().getCurrentValueAsText(), "-40.0 dB");

    k.knob.showTextEntry();
    k.knob.setEnabled (false);
    deliverMessages();
    EXPECT_EQ (k.knob.getTextEntry(), nullptr) << "disabling closes the entry";

    k.knob.setEnabled (true);
    k.knob.mouseDoubleClick (mouseEventFor (k.knob, grip, juce::ModifierKeys::ctrlModifier, 2));
    // Ctrl on a double-click means reset, so no entry opens.
    EXPECT_EQ (k.knob.getTextEntry(), nullptr) << "ctrl double-click is a reset, not an entry";
}

TEST (Knob, PasteNeedsAShortTextWithADigit)
{
    EXPECT_TRUE (Knob::isPasteable ("  -12.5 dB  "));
    // Leading and trailing spaces are allowed. The limit is 23 characters, and the text must
    // contain a digit.
    EXPECT_TRUE (Knob::isPasteable (juce::String::repeatedString ("1", 23)));
    EXPECT_FALSE (Knob::isPasteable (juce::String::repeatedString ("1", 24)));
    EXPECT_FALSE (Knob::isPasteable ("Auto"));

    GateKnob k;
    const auto pasteEnabled = [&] {
        const auto menu = k.knob.createMenu();
        juce::PopupMenu::MenuItemIterator items (menu);
        // Menu item 4 is paste, and it is enabled only for pasteable clipboard text. Item 3 copies
        // the current value text.
        while (items.next())
            if (items.getItem().itemID == 4)
                return items.getItem().isEnabled;
        return false;
    };
    // Writes to the real system clipboard.
    juce::SystemClipboard::copyTextToClipboard ("-12 dB");
    EXPECT_TRUE (pasteEnabled());
    k.knob.handleMenuResult (4);
    EXPECT_EQ (k.knob.getParameter().getCurrentValueAsText(), "-12.0 dB");

    juce::SystemClipboard::copyTextToClipboard (juce::String::repeatedString ("9", 24));
    EXPECT_FALSE (pasteEnabled());

    k.knob.handleMenuResult (3);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "-12.0 dB");
}

TEST (Knob, AccessibleAsASliderWithAValue)
{
    GateKnob k;
    const auto handler = k.knob.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ (handler->getTitle(), "Thresh");
    EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::showMenu));
    // The knob offers a menu action but no press action.
    EXPECT_FALSE (handler->getActions().contains (juce::AccessibilityActionType::press));

    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_DOUBLE_EQ (value->getCurrentValue(), 0.5);
    EXPECT_EQ (value->getCurrentValueAsString(), "-40.0 dB");
    EXPECT_EQ (value->getRange().getMinimumValue(), 0.0);
    EXPECT_EQ (value->getRange().getMaximumValue(), 1.0);
    // The value is exposed normalised, from 0 to 1 with an interval of 0.01. −40 dB sits at 0.5.
    EXPECT_EQ (value->getRange().getInterval(), 0.01);
    EXPECT_FALSE (value->isReadOnly());

    // The string is parsed like typed text and applied as one gesture.
    value->setValueAsString ("-10");
    EXPECT_EQ (k.knob.getParameter().getCurrentValueAsText(), "-10.0 dB");
    EXPECT_EQ (k.gestures.begins, 1);
}

TEST (Knob, UmbraLayoutForTheOutputStripAndCompactBox)
{
    ScopedSkin skin (Skin::Umbra);
    GateKnob k;
    k.knob.resized();
    EXPECT_EQ (k.knob.getCaptionBounds(), juce::Rectangle<int> (0, 0, 60, 16));
    EXPECT_EQ (k.knob.getValueBounds(), juce::Rectangle<int> (2, 67, 56, 19));
    // (60 − 47) / 2 = 6.5 centres the dial. It sits between the caption's bottom at 16 and the
    // value's top at 67.
    EXPECT_EQ (k.knob.getDialBounds(), juce::Rectangle<float> (6.5f, 16.0f, 47.0f, 47.0f));

    k.knob.setBounds (0, 0, 100, 130);
    EXPECT_EQ (k.knob.getDialBounds().getWidth(), 64.0f) << "the dial stops growing at 64";

    k.knob.compact = true;
    k.knob.setBounds (0, 0, 74, 23);
    k.knob.resized();
    // A compact knob gives its whole area to the value text and draws no dial.
    EXPECT_EQ (k.knob.getValueBounds(), juce::Rectangle<int> (0, 0, 74, 23));
    EXPECT_TRUE (k.knob.getDialBounds().isEmpty());
}

TEST (Knob, DrawsThroughThePainterItIsHandedUnderThePaintersSkin)
{
    struct RecordingPainter : KnobPainter
    {
        // The painter reports the skin it draws for, and records each knob it is asked to paint.
        Skin skin() const override { return Skin::Umbra; }
        void paint (juce::Graphics&, const Knob& knob) const override { painted.push_back (&knob); }
        mutable std::vector<const Knob*> painted;
    } recorder;

    GateKnob k;
    juce::Image image (juce::Image::ARGB, 60, 86, true);
    juce::Graphics g (image);
    const auto paintUnder = [&] (Skin skin) {
        ScopedSkin scoped (skin);
        k.knob.paintEntireComponent (g, true);
    };
    paintUnder (Skin::Umbra);
    EXPECT_TRUE (recorder.painted.empty()) << "handed no painter, the knob draws its arc dial";

    k.knob.painter = &recorder;
    // The knob uses its painter only while the current skin matches the painter's skin.
    paintUnder (Skin::Studio);
    EXPECT_TRUE (recorder.painted.empty()) << "another skin's knob draws its arc dial";
    k.knob.setEnabled (false);
    paintUnder (Skin::Umbra);
    ASSERT_EQ (recorder.painted.size(), 1u) << "a disabled knob is painted by its painter too";
    EXPECT_EQ (recorder.painted.front(), &k.knob);
}

TEST (Knob, KnobsOfOneSizeShareTheirShadows)
{
    ScopedSkin skin (Skin::Umbra);
    GateKnob first;
    GateKnob second (gate::ids::range, "Range");
    first.knob.painter = second.knob.painter = &umbra::pearlKnobPainter();
    auto& cache = umbra::ShadowCache::instance();
    // The shadow cache is shared by the whole process, so it is emptied first to make the count
    // depend only on this test.
    cache.clear();
    juce::Image image (juce::Image::ARGB, 60, 86, true);
    const auto paint = [&image] (Knob& knob) {
        juce::Graphics g (image);
        knob.paintEntireComponent (g, true);
    };

    paint (first.knob);
    const auto cached = cache.size();
    EXPECT_GT (cached, 0u);
    paint (second.knob);
    // Both knobs are 60 by 86, so the second finds the first knob's shadows already cached.
    EXPECT_EQ (cache.size(), cached) << "the second knob reuses the first one's blurred shadows";
}

// A knob handed the surface under it keeps one layer, and renders it again for anything it shows.
TEST (Knob, KeepsItsLayerUntilAnythingShownChanges)
{
    ScopedSkin skin (Skin::Umbra);
    GateKnob k;
    k.knob.painter = &umbra::pearlKnobPainter();
    auto surface = juce::Colour (0xFF203040);
    juce::int64 version = 1;
    int surfacesPainted = 0;
    // The backdrop pairs a function that paints the surface with a version function. Painting of
    // the surface is counted, and a changed version calls for a new layer.
    k.knob.backdrop = { [&] (juce::Graphics& g) {
                           ++surfacesPainted;
                           g.fillAll (surface);
                       },
                        [&] { return version; } };
    const auto render = [&k] (float scale) { return k.knob.createComponentSnapshot (k.knob.getLocalBounds(), true, scale); };
    // Pixel (1, 1) shows the surface, so the painter leaves that corner uncovered.
    const auto corner = [] (const juce::Image& image) { return image.getPixelAt (1, 1); };

    const auto first = render (2.0f);
    EXPECT_EQ (surfacesPainted, 1);
    EXPECT_EQ (corner (first), surface);
    render (2.0f);
    EXPECT_EQ (surfacesPainted, 1) << "nothing changed, so the layer was copied";

    surface = juce::Colour (0xFF402030);
    ++version;
    EXPECT_EQ (corner (render (2.0f)), surface) << "a new surface shows at once";

    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    // Each of these alone must paint the surface again and change at least one pixel.
    const Change changes[] = {
        { "value", [&k] { k.knob.shownValue.jumpTo (0.9f); } },
        { "hover", [&k] { k.knob.hover.jumpTo (1.0f); } },
        { "enablement", [&k] { k.knob.setEnabled (false); } },
        { "text", [&k] { k.knob.valueTextOverride = [] { return juce::String ("12.5 ms"); }; } },
    };
    for (const auto& change : changes)
    {
        const auto before = render (2.0f);
        const auto painted = surfacesPainted;
        change.apply();
        const auto after = render (2.0f);
        EXPECT_EQ (surfacesPainted, painted + 1) << change.what;
        auto differing = 0;
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
                differing += after.getPixelAt (x, y) != before.getPixelAt (x, y);
        EXPECT_GT (differing, 0) << change.what;
    }

    const auto painted = surfacesPainted;
    // At scale 3 the 60-wide knob renders 180 pixels wide, and the layer is painted again for the
    // new scale.
    EXPECT_EQ (render (3.0f).getWidth(), 180);
    EXPECT_EQ (surfacesPainted, painted + 1) << "a new scale renders the layer again";
}

TEST (Knob, AnimatesTowardsNewValuesButFollowsADragAtOnce)
{
    GateKnob k;
    k.setNormalisedQuietly (0.5f);
    EXPECT_EQ (k.knob.shownValue.current, 0.5f) << "a value from outside eases in";
    k.knob.setNormalised (0.7f);
    EXPECT_EQ (k.knob.shownValue.target, 0.7f);
    EXPECT_EQ (k.knob.shownValue.current, 0.5f);
    EXPECT_TRUE (k.knob.advanceAnimation (5.0));
    // The expected position is one 1000 / 60 ms frame of easing with a 45 ms constant: 0.2 × (1 −
    // e^(−16.67 / 45)) ≈ 0.062, so about 0.562.
    EXPECT_NEAR (k.knob.shownValue.current, 0.5f + 0.2f * (1.0f - std::exp (-1000.0f / 60.0f / 45.0f)), 1e-5f);

    k.press (grip);
    drag (k, 0.0f, -3.0f);
    drag (k, 0.0f, -25.0f);
    // During a drag, the shown value follows the dragged value at once instead of easing.
    EXPECT_EQ (k.knob.shownValue.current, k.knob.getNormalised());
    EXPECT_EQ (k.knob.drag.target, 1.0f);
    k.knob.setEnabled (false);
    EXPECT_FALSE (k.knob.isDragging());
    // Disabling mid-drag ends the drag, drops its highlight target to 0 and closes the gesture.
    EXPECT_EQ (k.knob.drag.target, 0.0f);
    EXPECT_EQ (k.gestures.ends, k.gestures.begins) << "disabling mid-drag ends the gesture";
}

TEST (AutoReleaseLink, BottomOfTheReleaseKnobSelectsAuto)
{
    GateKnob k (gate::ids::release, "Release");
    auto& autoRelease = k.parameter (gate::ids::autoRelease);
    // The link joins the release knob to the separate auto-release parameter, using the rule for
    // when a value selects auto.
    AutoReleaseLink link (k.knob, k.knob.getParameter(), autoRelease, &k.processor.getUndoManager(),
                          gate::autoReleaseRule::selectsAuto);
    EXPECT_EQ (k.knob.valueText(), "150 ms");

    k.knob.keyPressed (juce::KeyPress (juce::KeyPress::homeKey));
    // Home takes the knob to its bottom, which turns auto-release on. The value text and the
    // accessible value then both read "Auto".
    EXPECT_EQ (autoRelease.getValue(), 1.0f);
    EXPECT_EQ (k.knob.valueText(), "Auto");
    EXPECT_EQ (k.knob.createAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "Auto");

    k.knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    // Moving up from the bottom turns auto-release off again.
    EXPECT_EQ (autoRelease.getValue(), 0.0f);
    EXPECT_NE (k.knob.valueText(), "Auto");

    // Each edit, switch included, is one undo step.
    EXPECT_EQ (k.undoAll(), 2);
    EXPECT_EQ (k.knob.valueText(), "150 ms");
    // Undoing both steps brings back 150 ms, with auto-release off.
    EXPECT_EQ (autoRelease.getValue(), 0.0f);
}
