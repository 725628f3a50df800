/*
 * Exercises the gate's history screen against a processor prepared at 44.1 kHz. It covers
 * rendering with and without audio, the hover readout and cursor, which line a pointer targets,
 * and how drags, double clicks and wheel notches edit threshold and hysteresis as gestures and
 * undo steps. It also checks the threshold and close text tags, and tests ScreenGeometry's mapping
 * and ColumnRing's scroll pacing on their own. The fixture lays the screen out as the editor does
 * and clears undo history. frame() refreshes at a clock that advances 1/60 s per call.
 */
#include "support/ProcessorHarness.h"
#include "editor/HeaderTestSupport.h"
#include "gate/editor/ColumnRing.h"
#include "GateRig.h"
#include "gate/editor/GateScreen.h"
#include "gate/editor/ScreenGeometry.h"
#include "strake/editor/Help.h"

#include <gtest/gtest.h>

using gate::GateScreen;

namespace
{
// The screen as the editor places it: 716 x 536 with the plot area at (22, 10, 682, 180).
struct Screen : ::testing::Test
{
    Screen()
    {
        // Undo history is cleared once preparing is done, so undoSteps counts only the edits each
        // test makes.
        rig.prepare();
        screen.setBounds (0, 0, 716, 536);
        screen.setPlotArea ({ 22, 10, 682, 180 });
        undo.clearUndoHistory();
    }

    // right is the x of the newest column, 44 px in from the plot's right edge. step splits the
    // 594 px between the margins into 479 gaps, about 1.240 px each.
    static constexpr float plotX = 22.0f, plotY = 10.0f, width = 682.0f, height = 180.0f, right = width - 44.0f;
    static constexpr float step = (width - 88.0f) / 479.0f;
    // Mirrors the geometry for this plot size so tests can aim at lines. 0 dB sits at y 36, and
    // each dB drops 116 / 66 ≈ 1.758 px, which puts -66 dB at y 152.
    static float yFor (float db) { return 36.0f - db / 66.0f * (height - 64.0f); }

    // A pointer position given in plot coordinates.
    static juce::Point<float> at (float x, float y) { return { x + plotX, y + plotY }; }

    float value (const char* id)
    {
        auto& parameter = *rig.processor.getParameterTree().getParameter (id);
        // Reads back through the normalised value, so it shows any snapping the range applies.
        return parameter.convertFrom0to1 (parameter.getValue());
    }

    // A host edit: a gesture of its own, so the processor records it into the state tree too
    // (a plain set reaches the tree only on the parameter tree's timer). Clears the undo history.
    void hostSets (const char* id, float plainValue)
    {
        auto& parameter = *rig.processor.getParameterTree().getParameter (id);
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
        parameter.endChangeGesture();
        undo.clearUndoHistory();
    }

    void frame()
    {
        screen.refresh (clock);
        // The refresh uses the current clock before advancing it, so a test that moves the clock
        // itself controls the next frame's time.
        clock += 1.0 / 60.0;
    }

    void hover (juce::Point<float> p) { screen.mouseMove (mouseEventFor (screen, p)); }

    void drag (juce::Point<float> from, float dy, juce::ModifierKeys mods = {})
    {
        // Press, one move, release, all with the same modifiers, so one drag is one gesture. dy is
        // in pixels, and negative values move up.
        screen.mouseDown (mouseEventFor (screen, from, mods));
        screen.mouseDrag (mouseEventFor (screen, from.translated (0.0f, dy), mods));
        screen.mouseUp (mouseEventFor (screen, from.translated (0.0f, dy), mods));
    }

    void wheel (float deltaY, juce::ModifierKeys mods = {})
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        // Always aimed at plot point (300, 60), well above the default lines. The wheel tests show
        // the threshold moving wherever the pointer is.
        screen.mouseWheelMove (mouseEventFor (screen, at (300.0f, 60.0f), mods), details);
    }

    // The tests expect this to undo every step and return how many there were.
    int undoSteps() { return harness::undoAll (undo); }

    // Scale 1.0, so snapshot pixels match the component coordinates that brightness offsets into.
    juce::Image render() { return screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f); }

    // Mean brightness (0 … 255) of a plot-coordinate region of a rendered screen.
    static float brightness (const juce::Image& image, juce::Rectangle<int> plotRegion)
    {
        double sum = 0.0;
        for (int y = plotRegion.getY(); y < plotRegion.getBottom(); ++y)
            for (int x = plotRegion.getX(); x < plotRegion.getRight(); ++x)
                sum += image.getPixelAt (x + (int) plotX, y + (int) plotY).getBrightness() * 255.0;
        // Summed in double over every pixel, with each pixel scaled so white is 255, then divided
        // by the region's area.
        return (float) (sum / (plotRegion.getWidth() * plotRegion.getHeight()));
    }

    // Members initialise in declaration order, so rig exists before screen, undo and the two
    // parameter references take rig.processor.
    GateRig rig { 44100.0, 512 };
    GateScreen screen { rig.processor };
    juce::UndoManager& undo = rig.processor.getUndoManager();
    juce::RangedAudioParameter& threshold = *rig.processor.getParameterTree().getParameter ("threshold");
    juce::RangedAudioParameter& hysteresis = *rig.processor.getParameterTree().getParameter ("hysteresis");
    double clock = 1.0;
};
} // namespace

TEST_F (Screen, WithNoAudioTheHistoryLiesFlatAtMinus80AndClosedStretchesAreShaded)
{
    frame();
    const auto classic = render();

    // The output line runs flat at -80 dB, near the bottom; nothing is drawn above it.
    const auto yFlat = (int) yFor (-80.0f);
    // yFor(-80) is 36 + 80 × 116 / 66 ≈ 176.6, and the int cast truncates it to 176.
    EXPECT_EQ (yFlat, 176);
    for (const auto x : { 60, 300, 620 })
    {
        // Brightness above 150 on the flat line and below 40 at y 150 and y 13 means only the line
        // is lit there.
        EXPECT_GT (brightness (classic, { x, yFlat, 1, 1 }), 150.0f) << x;
        EXPECT_LT (brightness (classic, { x, 150, 1, 1 }), 40.0f) << x;
        EXPECT_LT (brightness (classic, { x, 13, 1, 1 }), 40.0f) << "lamp strip unlit at " << x;
    }

    // State bytes of 0 mean closed: Classic shades the band between y 26 and H - 24, Ducker nothing.
    rig.set ("style", 2.0f);
    frame();
    const auto ducker = render();
    const juce::Rectangle<int> band { 250, 30, 350, 40 }, belowBand { 250, 158, 350, 14 };
    // Classic dims the shaded band to about 0.6 of Ducker's unshaded one, give or take 0.12. Below
    // the band the two must agree within 2%.
    EXPECT_NEAR (brightness (classic, band) / brightness (ducker, band), 0.6f, 0.12f);
    EXPECT_NEAR (brightness (classic, belowBand) / brightness (ducker, belowBand), 1.0f, 0.02f);

    // The mode word over the lamp strip changes with the background.
    int changed = 0;
    // The region x 8…47, y 6…21 in plot coordinates holds the mode word, and more than 40 pixels
    // must differ.
    for (int y = 6; y < 22; ++y)
        for (int x = 8; x < 48; ++x)
            changed += classic.getPixelAt (x + (int) plotX, y + (int) plotY) != ducker.getPixelAt (x + (int) plotX, y + (int) plotY);
    EXPECT_GT (changed, 40);
}

TEST_F (Screen, ReadoutShowsNowAtTheRightEdgeAndLevelsFurtherBack)
{
    // One pixel inside the newest column reads as NOW. With no audio yet, both levels show -inf
    // and the gain shows 0.0 DB.
    hover (at (right - 1.0f, 60.0f));
    frame();
    EXPECT_EQ (screen.getReadoutText(), juce::String::fromUTF8 ("NOW    IN -inf    OUT -inf    GAIN 0.0 DB"));

    // Three seconds of a square wave at -6 dBFS, the gate wide open over it.
    juce::AudioBuffer<float> square (2, 3 * 44100);
    // ±0.5 is about -6.02 dBFS, with the sign flipping every 220 samples.
    for (int i = 0; i < square.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            square.setSample (c, i, (i / 220) % 2 == 0 ? 0.5f : -0.5f);
    rig.run (square);
    // 30 frames is half a second of scrolling, after which the lag must be exactly zero.
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ (screen.getDisplayLag(), 0.0) << "the scroll caught up with the data";

    // 180 columns back reads as 1.5 s, so each column here stands for 1/120 s.
    hover (at (right - 180.0f * step, 60.0f));
    frame();
    EXPECT_EQ (screen.getReadoutText(), juce::String::fromUTF8 ("\xe2\x88\x92" "1.5 S    IN \xe2\x88\x92" "6.0    OUT \xe2\x88\x92" "6.0    GAIN 0.0 DB"));

    // Leaving the screen, here at plot y 200, must clear the readout.
    screen.mouseExit (mouseEventFor (screen, at (right, 200.0f)));
    EXPECT_TRUE (screen.getReadoutText().isEmpty());
}

namespace
{
// Counts paint calls, so a test can tell a repaint actually happened rather than just being asked
// for.
struct PaintCountingScreen : GateScreen
{
    using GateScreen::GateScreen;
    void paint (juce::Graphics& g) override
    {
        ++paints;
        GateScreen::paint (g);
    }
    int paints = 0;
};
} // namespace

// Host stopped or bypassed: no columns arrive and nothing scrolls, yet hovering must show the readout.
TEST_F (Screen, TheReadoutIsPaintedWithNoAudioArriving)
{
    // Painting only happens for a component on a real desktop, so without a display the test
    // cannot run.
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display to see what gets painted";

    PaintCountingScreen shown (rig.processor);
    shown.setBounds (0, 0, 716, 536);
    shown.setPlotArea ({ 22, 10, 682, 180 });
    // Only the hover below reaches it: the display's real pointer, moved by tests beside this
    // one, would end the hover and clear the readout.
    shown.setInterceptsMouseClicks (false, false);
    OnDesktop window (shown);
    // Lets the window's first paints finish, so the reset below counts only the paints that follow
    // the hover.
    runMessagesFor (200);
    shown.paints = 0;

    shown.mouseMove (mouseEventFor (shown, at (300.0f, 60.0f)));
    // Same clock as before, so no time passes and nothing scrolls. Only the hover can cause the
    // repaint.
    shown.refresh (clock);
    EXPECT_TRUE (runMessagesUntil ([&] { return shown.paints > 0; })) << "the new readout was never painted";
    EXPECT_FALSE (shown.getReadoutText().isEmpty());
}

// Switching Style changes the mode word only; the cached glass behind it stays as it was.
TEST_F (Screen, SwitchingToDuckerKeepsTheCachedGlass)
{
    const auto classic = render();
    // The pointer is kept so the check below compares identity: rebuilding the layer, even with
    // equal pixels, fails it.
    const auto* glass = screen.getGlassLayer().getPixelData();
    ASSERT_NE (glass, nullptr);

    // Style 2 is the Ducker choice.
    rig.set ("style", 2.0f);
    frame();
    const auto ducker = render();
    EXPECT_EQ (screen.getGlassLayer().getPixelData(), glass) << "the glass was rebuilt for one word";

    int changed = 0;
    for (int y = 6; y < 22; ++y)
        for (int x = 8; x < 48; ++x)
            changed += classic.getPixelAt (x + (int) plotX, y + (int) plotY) != ducker.getPixelAt (x + (int) plotX, y + (int) plotY);
    EXPECT_GT (changed, 40) << "the word changed";
}

TEST_F (Screen, HoveringALineShowsNoReadoutButTheResizeCursorAndItsHelp)
{
    // At y 60 the pointer is far from both lines, so it reads the history: readout shown, normal
    // cursor, history help.
    hover (at (300.0f, 60.0f));
    frame();
    EXPECT_FALSE (screen.getReadoutText().isEmpty());
    EXPECT_TRUE (screen.getMouseCursor() == juce::MouseCursor::NormalCursor);
    EXPECT_TRUE (strake::findHelp (&screen).startsWith ("History: "));

    // Two pixels below the threshold line is within grabbing reach. The readout gives way to the
    // resize cursor and the line's help.
    hover (at (300.0f, yFor (-40.0f) + 2.0f));
    frame();
    EXPECT_TRUE (screen.getReadoutText().isEmpty());
    EXPECT_TRUE (screen.getMouseCursor() == juce::MouseCursor::UpDownResizeCursor);
    EXPECT_TRUE (strake::findHelp (&screen).startsWith ("Threshold: the gate opens above this line."));

    // At default settings the close line lies at threshold minus hysteresis: -40 - 4 = -44 dB.
    hover (at (300.0f, yFor (-44.0f)));
    EXPECT_TRUE (strake::findHelp (&screen).startsWith ("Close: the gate closes below this line"));
}

TEST_F (Screen, DraggingTheThresholdFollowsThePointerOnTheDbScaleAsOneUndoStep)
{
    struct Case
    {
        juce::ModifierKeys mods;
        float expected;
    };
    // 10 px up is 10 × 66 / 116 ≈ 5.69 dB, giving about -34.31. With shift the same 10 px moves
    // 1.5 px' worth, a rate of 0.15.
    const Case cases[] = { { {}, -40.0f + 10.0f * 66.0f / 116.0f }, { juce::ModifierKeys::shiftModifier, -40.0f + 1.5f * 66.0f / 116.0f } };
    for (const auto& c : cases)
    {
        GestureCounter gestures (threshold);
        drag (at (300.0f, yFor (-40.0f)), -10.0f, c.mods);
        EXPECT_NEAR (value ("threshold"), c.expected, 1e-3f);
        // Hysteresis is untouched, so the close line travels with the threshold.
        EXPECT_NEAR (value ("hysteresis"), 4.0f, 1e-6f);
        EXPECT_EQ (gestures.begun, 1);
        EXPECT_EQ (gestures.ended, 1);
        // A single undo step brings the threshold back to -40. That also resets it before the next
        // case.
        EXPECT_EQ (undoSteps(), 1);
        EXPECT_NEAR (value ("threshold"), -40.0f, 1e-4f);
    }
    EXPECT_NEAR (-40.0f + 10.0f * 66.0f / 116.0f, -34.31f, 0.01f);
}

TEST_F (Screen, DraggingPastALimitAndBackLeavesTheLimitAtOnce)
{
    const auto start = at (300.0f, yFor (-40.0f));
    screen.mouseDown (mouseEventFor (screen, start));
    // 200 px up overshoots 0 dB, and the value clamps at the top of the range.
    screen.mouseDrag (mouseEventFor (screen, start.translated (0.0f, -200.0f)));
    EXPECT_FLOAT_EQ (value ("threshold"), 0.0f);
    screen.mouseDrag (mouseEventFor (screen, start.translated (0.0f, -190.0f)));
    screen.mouseUp (mouseEventFor (screen, start.translated (0.0f, -190.0f)));
    // 10 px back from the clamp moves down from 0 at once: -10 × 66 / 116 ≈ -5.69. The pointer's
    // position 190 px up, ≈ +68 dB, is not what counts.
    EXPECT_NEAR (value ("threshold"), -10.0f * 66.0f / 116.0f, 1e-3f);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (Screen, ClosingTheScreenMidDragEndsTheGesture)
{
    // The screen is destroyed inside the scope while dragging the close line. Its teardown must
    // end the gesture and leave exactly one undo step.
    GestureCounter gestures (hysteresis);
    {
        GateScreen closing (rig.processor);
        closing.setBounds (screen.getBounds());
        closing.setPlotArea (screen.getPlotArea());
        closing.mouseDown (mouseEventFor (closing, at (300.0f, yFor (-44.0f))));
        closing.mouseDrag (mouseEventFor (closing, at (300.0f, yFor (-44.0f) - 4.0f)));
    }
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (Screen, DraggingTheCloseLineUpShrinksOnlyTheHysteresis)
{
    GestureCounter thresholdGestures (threshold), hysteresisGestures (hysteresis);
    // 5 px up on the close line: hysteresis 4 - 5 × 66 / 116 ≈ 1.155, with no threshold gesture at
    // all.
    drag (at (300.0f, yFor (-44.0f)), -5.0f);
    EXPECT_NEAR (value ("hysteresis"), 4.0f - 5.0f * 66.0f / 116.0f, 1e-3f);
    EXPECT_NEAR (value ("threshold"), -40.0f, 1e-6f);
    EXPECT_EQ (thresholdGestures.begun, 0);
    EXPECT_EQ (hysteresisGestures.begun, 1);
    EXPECT_EQ (hysteresisGestures.ended, 1);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (Screen, DoubleClickSetsTheLinesDefaultAsOneGesture)
{
    // Host edits clear the undo history, so only the double clicks are counted below.
    hostSets ("threshold", -20.0f);
    hostSets ("hysteresis", 10.0f);
    GestureCounter thresholdGestures (threshold), hysteresisGestures (hysteresis);

    // Plot y 120 is about -47.8 dB, far from the lines at -20 and -30. Nothing changes and no
    // gesture starts.
    screen.mouseDoubleClick (mouseEventFor (screen, at (300.0f, 120.0f), {}, 2)); // empty history
    EXPECT_NEAR (value ("threshold"), -20.0f, 1e-4f);
    EXPECT_EQ (thresholdGestures.begun + hysteresisGestures.begun, 0);

    // yFor(-30) is the close line (-20 - 10). Its default resets hysteresis to 4 and leaves the
    // threshold alone.
    screen.mouseDoubleClick (mouseEventFor (screen, at (300.0f, yFor (-30.0f)), {}, 2));
    EXPECT_NEAR (value ("hysteresis"), 4.0f, 1e-4f);
    EXPECT_NEAR (value ("threshold"), -20.0f, 1e-4f);

    // The bead sits near the right edge, and a double click 3 px below its line resets the
    // threshold to -40.
    screen.mouseDoubleClick (mouseEventFor (screen, at (width - 16.0f, yFor (-20.0f) + 3.0f), {}, 2)); // the bead
    EXPECT_NEAR (value ("threshold"), -40.0f, 1e-4f);

    EXPECT_EQ (thresholdGestures.begun, 1);
    EXPECT_EQ (thresholdGestures.ended, 1);
    EXPECT_EQ (hysteresisGestures.begun, 1);
    // Two undo steps: one for each double click that changed a value.
    EXPECT_EQ (undoSteps(), 2);
}

TEST_F (Screen, TheNearerLineWinsAndTheThresholdOnATie)
{
    // 2 dB of hysteresis is 2 × 116 / 66 ≈ 3.5 px between the lines.
    rig.set ("hysteresis", 2.0f); // lines 3.5 px apart
    const auto yT = yFor (-40.0f), yC = yFor (-42.0f);
    struct Case
    {
        juce::Point<float> point;
        GateScreen::Target expected;
    };
    // The close line is taken 5.9 px below it, and nothing is taken 6.1 px above the threshold,
    // which puts the reach between those. x 40 lies left of the 44 px margin. yC - 0.5 is nearer
    // the close line than the threshold, about 3 px away.
    const Case cases[] = {
        { { 300.0f, yT - 1.0f }, GateScreen::thresholdLine },
        { { 300.0f, yC + 1.0f }, GateScreen::closeLine },
        { { 300.0f, yC - 0.5f }, GateScreen::closeLine },
        { { 300.0f, yC + 5.9f }, GateScreen::closeLine },
        { { 300.0f, yT - 6.1f }, GateScreen::none },
        { { width - 16.0f, yT + 5.0f }, GateScreen::thresholdLine }, // the bead
        { { width - 30.0f, yC }, GateScreen::thresholdLine },        // the close line stops short of the bead
        { { 40.0f, yT }, GateScreen::none },
    };
    for (const auto& c : cases)
        EXPECT_EQ (screen.targetAt (c.point), c.expected) << c.point.toString();

    rig.set ("hysteresis", 0.0f); // both lines on one y: a tie
    // At equal distance the threshold wins.
    EXPECT_EQ (screen.targetAt ({ 300.0f, yT + 2.0f }), GateScreen::thresholdLine);

    rig.set ("hysteresis", 2.0f);
    // The press lands on the close line, and the drag keeps that target. Moving up shrinks
    // hysteresis while the threshold stays put.
    screen.mouseDown (mouseEventFor (screen, at (300.0f, yC + 1.0f)));
    screen.mouseDrag (mouseEventFor (screen, at (300.0f, yC)));
    screen.mouseUp (mouseEventFor (screen, at (300.0f, yC)));
    EXPECT_NEAR (value ("threshold"), -40.0f, 1e-6f) << "the press took the close line";
    EXPECT_LT (value ("hysteresis"), 2.0f);
}

TEST_F (Screen, WheelNotchesStepTheThresholdOnTheDbGrid)
{
    // The platform's own notch, as its windowing code reports it (50/256 from X11).
    const auto notch = strake::wheel::platformNotch();
    hostSets ("threshold", -40.0f);
    wheel (notch);
    // One notch moves a whole dB on the grid.
    EXPECT_NEAR (value ("threshold"), -39.0f, 1e-4f) << "the first notch already moves it";

    // From -40.3 the first notch snaps to -40, then -39, then -38. Each notch is its own gesture
    // and undo step.
    hostSets ("threshold", -40.3f);
    GestureCounter gestures (threshold);
    for (int i = 0; i < 3; ++i)
        wheel (notch);
    EXPECT_NEAR (value ("threshold"), -38.0f, 1e-4f);
    EXPECT_EQ (gestures.begun, 3);
    EXPECT_EQ (gestures.ended, 3);
    EXPECT_EQ (undoSteps(), 3);

    hostSets ("threshold", -40.3f);
    wheel (notch, juce::ModifierKeys::shiftModifier);
    // With shift the grid is 0.1 dB, so -40.3 goes to -40.2.
    EXPECT_NEAR (value ("threshold"), -40.2f, 1e-4f);

    hostSets ("threshold", -40.3f);
    // Half notches are carried until they make a whole one.
    wheel (0.5f * notch);
    EXPECT_NEAR (value ("threshold"), -40.3f, 1e-4f) << "half a notch moves nothing yet";
    wheel (0.5f * notch);
    EXPECT_NEAR (value ("threshold"), -40.0f, 1e-4f);
    wheel (0.5f * notch);
    wheel (-notch); // turning back drops the carried half: one whole step down
    EXPECT_NEAR (value ("threshold"), -41.0f, 1e-4f);
    // Two steps: the completed half-notch pair, and the reversed notch.
    EXPECT_EQ (undoSteps(), 2);

    hostSets ("threshold", -0.5f);
    wheel (4 * notch);
    // Four notches from -0.5 would pass 0, so the value stops at the range's top.
    EXPECT_FLOAT_EQ (value ("threshold"), 0.0f) << "clamped to the range";
}

TEST (GateScreenTags, ThresholdAndCloseTexts)
{
    // minus is the sign the tags print before negative values.
    const auto minus = juce::String::fromUTF8 ("\xe2\x88\x92");
    struct Case
    {
        float threshold, hysteresis;
        juce::String thresholdTag, closeTag;
    };
    // The close tag shows threshold minus hysteresis. The cases show it rounded to half a dB, with
    // a trailing .0 dropped and no sign on 0: -44.3 gives 44, -44.5 gives 44.5, -6.04 gives 6.
    const Case cases[] = {
        { -0.02f, 4.0f, "THRESHOLD  0.0 dB", "CLOSE " + minus + "4" },
        { -40.0f, 4.0f, "THRESHOLD  " + minus + "40.0 dB", "CLOSE " + minus + "44" },
        { -40.0f, 4.5f, "THRESHOLD  " + minus + "40.0 dB", "CLOSE " + minus + "44.5" },
        { -40.3f, 4.0f, "THRESHOLD  " + minus + "40.3 dB", "CLOSE " + minus + "44" },
        { -0.02f, 0.0f, "THRESHOLD  0.0 dB", "CLOSE 0" },
        { -3.0f, 3.04f, "THRESHOLD  " + minus + "3.0 dB", "CLOSE " + minus + "6" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (GateScreen::thresholdTag (c.threshold), c.thresholdTag);
        EXPECT_EQ (GateScreen::closeTag (c.threshold, c.hysteresis), c.closeTag);
    }
}

TEST (ScreenGeometry, EveryPositionHasItsInverseAndTheHistoryStaysBetweenTheMargins)
{
    const gate::ScreenGeometry geometry { 682.0f, 180.0f, GateScreen::historyLength };
    EXPECT_FLOAT_EQ (geometry.yFor (0.0f), 36.0f);
    // -66 dB sits 28 px above the bottom.
    EXPECT_FLOAT_EQ (geometry.yFor (-66.0f), 180.0f - 28.0f);
    for (const auto db : { 6.0f, 0.0f, -12.5f, -40.0f, -66.0f, -80.0f })
        EXPECT_NEAR (geometry.dbAt (geometry.yFor (db)), db, 1e-4f) << db;
    for (const auto y : { 0.0f, 36.0f, 99.5f, 180.0f })
        EXPECT_NEAR (geometry.yFor (geometry.dbAt (y)), y, 1e-4f) << y;

    EXPECT_FLOAT_EQ (geometry.xFor (0.0), 682.0f - 44.0f);
    EXPECT_NEAR (geometry.xFor (GateScreen::historyLength - 1), 44.0f, 1e-4f) << "the oldest column at the left margin";
    for (const auto columns : { 0.0, 0.25, 17.0, 240.5, 479.0 })
        EXPECT_NEAR (geometry.columnsAt (geometry.xFor (columns)), columns, 1e-3) << columns;
    // Columns outside the history clamp to the margins on either side.
    EXPECT_EQ (geometry.xFor (-3.0), geometry.right()) << "a column ahead of the newest stays at the right margin";
    EXPECT_EQ (geometry.xFor (600.0), geometry.left());

    // Margins take 88 px across and 64 px down, so room needs at least one pixel more in each
    // direction.
    EXPECT_FALSE ((gate::ScreenGeometry { 88.0f, 180.0f, GateScreen::historyLength }.hasRoom()));
    EXPECT_FALSE ((gate::ScreenGeometry { 682.0f, 64.0f, GateScreen::historyLength }.hasRoom()));
    EXPECT_TRUE ((gate::ScreenGeometry { 89.0f, 65.0f, GateScreen::historyLength }.hasRoom()));
}

TEST (ColumnRing, LagsAtMost48ColumnsAndTrimsItsSpeedTowardATwoColumnLag)
{
    // 530 entries, each starting at 0.
    gate::ColumnRing<std::uint8_t> ring (530, 0);
    for (int i = 0; i < 1000; ++i)
        ring.push ((std::uint8_t) (i % 2));
    EXPECT_EQ (ring.newest (0), 1);
    EXPECT_EQ (ring.newest (1), 0);
    // Asking beyond the ring's capacity returns the oldest entry, index 529.
    EXPECT_EQ (ring.newest (5000), ring.newest (529)) << "older than the ring gives the oldest";

    EXPECT_TRUE (ring.scroll (1.0 / 60.0));
    // After 1000 pushes a single scroll jumps to the 48-column cap.
    EXPECT_DOUBLE_EQ (ring.lag(), 48.0) << "a burst jumps the scroll";

    // Caught up and starved for a second: the smallest lag was 0, so the scroll slows.
    for (int i = 0; i < 70; ++i)
        ring.scroll (1.0 / 60.0);
    EXPECT_DOUBLE_EQ (ring.lag(), 0.0);
    // With the smallest lag at 0 against a two-column target, speed drops by 2 / 120, to about
    // 0.98333.
    EXPECT_NEAR (ring.getSpeed(), 1.0 - 2.0 / 120.0, 1e-9);

    // A feed that stays far ahead speeds it up, to at most 1.1 times real time.
    for (int frame = 0; frame < 120; ++frame)
    {
        // Each frame keeps what has been received 40 columns ahead of the scroll position.
        while (ring.getReceived() < ring.getPosition() + 40.0)
            ring.push (0);
        ring.scroll (1.0 / 60.0);
    }
    // The speed tops out at exactly 1.1.
    EXPECT_NEAR (ring.getSpeed(), 1.1, 1e-9);
    EXPECT_FALSE (ring.scroll (0.0)) << "no time, no movement";
}

TEST_F (Screen, AStalledClockCountsAsATenthOfASecond)
{
    juce::AudioBuffer<float> quiet (2, 44100);
    quiet.clear();
    // One second of silence arrives as a burst, so the first frame's lag is the 48-column cap.
    rig.run (quiet);
    frame();
    const auto lagAfterBurst = screen.getDisplayLag();
    EXPECT_DOUBLE_EQ (lagAfterBurst, 48.0);

    // A 5 s jump counts as 0.1 s, which is 12 columns at 120 per second, scaled by the scroll
    // speed.
    clock += 5.0;
    frame();
    EXPECT_NEAR (screen.getDisplayLag(), lagAfterBurst - 12.0 * screen.getScrollSpeed(), 1e-6);

    // A clock that goes back leaves the lag where it was.
    clock -= 2.0; // a clock that runs backwards moves nothing
    frame();
    EXPECT_NEAR (screen.getDisplayLag(), lagAfterBurst - 12.0 * screen.getScrollSpeed(), 1e-6);
}
