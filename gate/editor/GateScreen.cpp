/*
 * Draws the glass history of the gate: two rings fed from the processor's screen feed hold
 * per-column input, output and gain levels and a per-column state byte, and paint traces them
 * right to left under the threshold and close lines. The frame callback set up in the constructor
 * calls refresh each frame, which drains both queues, scrolls the level ring and asks for a
 * repaint only when something visible changed. The two parameter attachments copy each new value
 * into thresholdDb and hysteresisDb, so painting and hit testing read those copies, while mouse
 * handlers write back through the attachments. A drag begins its gesture in mouseDown and ends it
 * in mouseUp or the destructor. The static glass layer is cached as an image and rebuilt only when
 * its size, scale or plot area key changes.
 */
#include "gate/editor/GateScreen.h"

#include "gate/GateProcessor.h"
#include "strake/editor/DevicePixels.h"
#include "strake/editor/Drawing.h"
#include "strake/editor/Fonts.h"
#include "strake/editor/Help.h"
#include "strake/editor/Palette.h"
#include "strake/editor/Wheel.h"
#include "strake/umbra/Finish.h"

#include <cmath>
#include <functional>

namespace gate
{
namespace
{
using namespace strake::umbra::colours;

// The readout takes the loudest input and output and the deepest gain over 121 columns, the centre
// column plus 60 on each side.
constexpr int readoutHalfWidth = 60;    // columns each side of the hovered moment

// Indexed by the Target value, so the order must stay none, thresholdLine, closeLine.
const char* const helpTexts[] = {
    "History: input grey, output pearl, OPEN lit while the gate is open. Hover to read it. Drag the dashed threshold or the dotted close line",
    "Threshold: the gate opens above this line. Drag it or its bead, wheel anywhere on the screen = 1 dB, Shift = fine, double-click = default",
    "Close: the gate closes below this line (threshold minus hysteresis). Drag it, Shift = fine, double-click = default. The wheel moves the threshold",
};

// Swaps every hyphen-minus in the string for the Unicode minus sign U+2212, so "-12" renders with
// a true minus.
juce::String withTypographicMinus (const juce::String& number)
{
    return number.replace ("-", juce::String::charToString ((juce::juce_wchar) 0x2212));
}

// One decimal, and never a negative zero.
juce::String oneDecimal (float value)
{
    // -0.04 would otherwise print as "-0.0"; anything within 0.05 of zero is printed from 0.0f.
    return withTypographicMinus (juce::String (std::abs (value) < 0.05f ? 0.0f : value, 1));
}

// Any level within 1 dB of floorDb reads "-inf", so a peak still decaying towards the floor does
// not show a long tail of figures.
juce::String levelText (float db)
{
    // A decaying peak only approaches the floor.
    return db <= floorDb + 1.0f ? juce::String ("-inf") : oneDecimal (db);
}

// The Umbra skin uses the condensed face at the given size; other skins use the UI face 12%
// larger. The text is always pearl at the given alpha.
void drawScreenText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, float size, int weight,
                     float alpha, juce::Justification justification)
{
    g.setFont (strake::palette().skin == strake::Skin::Umbra ? strake::condensedFont (size, weight)
                                                             : strake::uiFont (size * 1.12f, weight));
    g.setColour (pearl.withAlpha (alpha));
    strake::drawShrunkText (g, text, box, justification, false);
}
} // namespace

// Both attachments share the processor's undo manager, and their callbacks only store the value
// and repaint the plot.
GateScreen::GateScreen (GateProcessor& gateProcessor)
    : processor (gateProcessor),
      thresholdParameter (*gateProcessor.getGateParameters().threshold),
      hysteresisParameter (*gateProcessor.getGateParameters().hysteresis),
      thresholdAttachment (thresholdParameter, [this] (float value) { thresholdDb = value; repaintPlot(); },
                           &gateProcessor.getUndoManager()),
      hysteresisAttachment (hysteresisParameter, [this] (float value) { hysteresisDb = value; repaintPlot(); },
                            &gateProcessor.getUndoManager()),
      levelRing (ColumnRing<ScreenColumn>::spare + historyLength + 2, ScreenColumn {}),
      stateRing (ColumnRing<std::uint8_t>::spare + std::max (2, historyLength) + 2, 0)
{
    setOpaque (true);
    // The millisecond counter is converted to seconds, the unit refresh measures its frame time
    // in.
    refreshAttachment.attach (this, [this] { refresh (juce::Time::getMillisecondCounterHiRes() * 0.001); });
    // Runs the callbacks once now, replacing the header's default thresholdDb and hysteresisDb
    // with the parameters' current values.
    thresholdAttachment.sendInitialUpdate();
    hysteresisAttachment.sendInitialUpdate();
    // Recording the current Style here keeps the first refresh from counting it as a change.
    shownDucker = isDucker();
    updateHelp();
}

// An editor closed in the middle of a drag must not leave the host's gesture open.
GateScreen::~GateScreen()
{
    // dragTarget picks the attachment whose gesture mouseDown began.
    if (dragTarget != none)
        (dragTarget == thresholdLine ? thresholdAttachment : hysteresisAttachment).endGesture();
}

void GateScreen::setPlotArea (juce::Rectangle<int> area)
{
    plotArea = area;
    // The geometry is rebuilt from the area's size alone; the area's position is applied later
    // through setOrigin and toPlot.
    geometry = { (float) area.getWidth(), (float) area.getHeight(), historyLength };
    // A whole repaint is needed because plotArea is part of the background key.
    repaint();
}

bool GateScreen::isDucker() const
{
    return processor.getGateParameters().style->getIndex() == (int) Style::ducker;
}

//==============================================================================
void GateScreen::refresh (double timeSeconds)
{
    // The first frame assumes 1/60 s. Later gaps are clamped to 0.1 s, so a 0.5 s stall scrolls as
    // 0.1 s instead of jumping.
    const auto dt = lastFrameTime > 0.0 ? juce::jlimit (0.0, 0.1, timeSeconds - lastFrameTime) : 1.0 / 60.0;
    lastFrameTime = timeSeconds;

    auto& feed = processor.getScreenFeed();
    // At most itemsPerFrame (2048) items per ring per frame; arrived counts only the level columns
    // taken.
    const auto arrived = levelRing.drain (feed.levelQueue, itemsPerFrame);
    stateRing.drain (feed.stateQueue, itemsPerFrame);
    const auto scrolled = levelRing.scroll (dt);

    readoutTimer += dt;
    auto readoutChanged = false;
    // While hovering, the readout is recomputed at most every 0.25 s. mouseMove sets readoutTimer
    // to 1.0 so a new position is read on the very next frame.
    if (hoverX >= 0.0f && readoutTimer >= 0.25)
    {
        auto text = computeReadout (hoverX);
        readoutChanged = text != readoutText;
        readoutText = std::move (text);
        readoutTimer = 0.0;
    }

    // A Style change also switches the mode word and the shading, even with no audio running.
    const auto ducker = isDucker();
    // shownDucker is updated every frame, so a Style change repaints once.
    const auto modeChanged = ducker != shownDucker;
    shownDucker = ducker;

    // With no audio arriving nothing else repaints, yet the hovered readout must still show.
    if (arrived > 0 || scrolled || dragTarget != none || modeChanged || readoutChanged)
        repaintPlot();
}

juce::String GateScreen::computeReadout (float x) const
{
    // columnsAt gives how many columns back from the newest shown the point lies, clamped to the
    // visible history. Adding the ring's lag converts that to columns back from the newest
    // arrived.
    const auto offset = juce::jlimit (0.0, (double) historyLength, geometry.columnsAt (x));
    const auto centre = (int) std::round (levelRing.lag() + offset);

    auto in = floorDb, out = floorDb, gain = 0.0f;
    // The window is cut at column 0 on the newest side only.
    for (int c = std::max (0, centre - readoutHalfWidth); c <= centre + readoutHalfWidth; ++c)
    {
        const auto& column = levelRing.newest (c);
        in = std::max (in, column.inputDb);
        out = std::max (out, column.outputDb);
        // gain starts at 0, so the GAIN figure is the deepest reduction in the window and never
        // reads above 0.
        gain = std::min (gain, column.gainDb);
    }

    // The offset in columns divided by the ring's column rate gives seconds before now. Anything
    // under 0.05 s reads "NOW".
    const auto seconds = offset / ColumnRing<ScreenColumn>::rate;
    const auto time = seconds < 0.05 ? juce::String ("NOW") : withTypographicMinus ("-" + juce::String (seconds, 1)) + " S";
    return time + "    IN " + levelText (in) + "    OUT " + levelText (out) + "    GAIN " + oneDecimal (gain) + " DB";
}

//==============================================================================
GateScreen::Target GateScreen::targetAt (juce::Point<float> p) const
{
    // The close line sits at threshold minus hysteresis; with -40 and 4 it is drawn at -44 dB.
    const auto yT = geometry.yFor (thresholdDb);
    const auto yC = geometry.yFor (thresholdDb - hysteresisDb);

    // The bead is tested first, within 11 px, so it always grabs the threshold even where the
    // close line passes near it.
    if (p.getDistanceFrom ({ geometry.beadX(), yT }) < 11.0f)
        return thresholdLine;

    // The lines take the pointer from a little left of where they start.
    const auto lineStart = geometry.left() - 4.0f;
    // The threshold zone stops at the bead because the dashed line is drawn only up to there. The
    // close line's zone runs to the right edge. Both allow 6 px above and below.
    const auto onThreshold = p.x > lineStart && p.x < geometry.beadX() && std::abs (p.y - yT) < 6.0f;
    const auto onClose = p.x > lineStart && p.x < geometry.right() && std::abs (p.y - yC) < 6.0f;
    // When a small hysteresis puts the lines within 12 px, the line nearer the pointer wins. An
    // exact tie goes to the threshold.
    if (onThreshold && onClose)
        return std::abs (p.y - yC) < std::abs (p.y - yT) ? closeLine : thresholdLine;
    return onThreshold ? thresholdLine : onClose ? closeLine : none;
}

void GateScreen::updateHelp()
{
    // During a drag the dragged line's help stays up, whatever the pointer is over.
    strake::setHelp (*this, helpTexts[dragTarget != none ? dragTarget : hoverTarget]);
}

void GateScreen::mouseMove (const juce::MouseEvent& e)
{
    const auto p = toPlot (e.position);
    const auto target = targetAt (p);
    if (target != hoverTarget)
    {
        hoverTarget = target;
        updateHelp();
        repaintPlot();
    }

    // The readout follows the pointer only inside the history area and not over a line, so it
    // never competes with a line's hover.
    const auto overHistory = target == none && p.x >= geometry.left() && p.x <= geometry.right() && p.y >= 0.0f
                          && p.y <= geometry.getHeight();
    const auto readoutX = overHistory ? p.x : -1.0f;
    // The readout is updated on entering or leaving the history, or after at least 1 px of
    // movement, so tiny jitter does not reset the timer.
    if ((readoutX < 0.0f) != (hoverX < 0.0f) || std::abs (readoutX - hoverX) >= 1.0f)
    {
        hoverX = readoutX;
        readoutTimer = 1.0;
        // refresh only recomputes while hoverX is non-negative, so leaving must clear the text and
        // repaint here.
        if (readoutX < 0.0f)
        {
            readoutText.clear();
            repaintPlot();
        }
    }

    setMouseCursor (target != none ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
}

void GateScreen::mouseExit (const juce::MouseEvent&)
{
    // All hover state is cleared together, so the help, the readout and the line highlights drop
    // at once.
    hoverTarget = none;
    hoverX = -1.0f;
    readoutText.clear();
    updateHelp();
    repaintPlot();
}

void GateScreen::mouseDown (const juce::MouseEvent& e)
{
    // A press away from both lines starts nothing, and no gesture is opened.
    dragTarget = targetAt (toPlot (e.position));
    if (dragTarget == none)
        return;

    // The readout is hidden for the length of the drag.
    hoverX = -1.0f;
    readoutText.clear();
    // Each drag event measures from the previous y, not from the press, so the value moves with
    // the pointer incrementally.
    dragLastY = toPlot (e.position).y;
    // For the close line the value being dragged is the hysteresis, not the close level.
    dragValue = dragTarget == thresholdLine ? thresholdDb : hysteresisDb;
    (dragTarget == thresholdLine ? thresholdAttachment : hysteresisAttachment).beginGesture();
    repaintPlot();
}

void GateScreen::mouseDrag (const juce::MouseEvent& e)
{
    if (dragTarget == none)
        return;

    // Exactly the pointer's movement on the dB scale; Shift for fine moves.
    const auto y = toPlot (e.position).y;
    // The delta is the dB difference between the two pointer heights, so the line follows the
    // pointer exactly. With Shift it is scaled to 15%, so 3 dB of pointer travel moves 0.45 dB.
    auto delta = geometry.dbAt (y) - geometry.dbAt (dragLastY);
    if (e.mods.isShiftDown())
        delta *= 0.15f;
    dragLastY = y;

    // Raising the close line shrinks the hysteresis, hence the subtraction. Threshold -40,
    // hysteresis 4, close at -44: dragging 1 dB up gives hysteresis 3 and close at -43.
    const auto dragsThreshold = dragTarget == thresholdLine;
    const auto& range = (dragsThreshold ? thresholdParameter : hysteresisParameter).range;
    // The clamped value is kept, so moving back from past a limit leaves it at once.
    dragValue = juce::jlimit (range.start, range.end, dragsThreshold ? dragValue + delta : dragValue - delta);
    (dragsThreshold ? thresholdAttachment : hysteresisAttachment).setValueAsPartOfGesture (dragValue);
}

void GateScreen::mouseUp (const juce::MouseEvent&)
{
    // A release without a drag started in mouseDown has no gesture to end.
    if (dragTarget == none)
        return;

    (dragTarget == thresholdLine ? thresholdAttachment : hysteresisAttachment).endGesture();
    // dragTarget is reset only after the gesture ends, since it selects the attachment.
    dragTarget = none;
    updateHelp();
    repaintPlot();
}

void GateScreen::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto target = targetAt (toPlot (e.position));
    if (target == none)
        return;

    // The default is stored normalised, so it is converted back to real units before being set as
    // one complete gesture.
    const juce::RangedAudioParameter& parameter = target == thresholdLine ? thresholdParameter : hysteresisParameter;
    (target == thresholdLine ? thresholdAttachment : hysteresisAttachment)
        .setValueAsCompleteGesture (parameter.convertFrom0to1 (parameter.getDefaultValue()));
}

void GateScreen::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // steps is signed by wheel direction; zero means no whole step to apply.
    const auto steps = wheelNotches.take (wheel);
    if (steps == 0)
        return;

    // The threshold is stepped one unit at a time, with Shift passed to the step function for fine
    // moves. It is clamped after every step, so a long spin stops at the range limit.
    const auto stepFunction = strake::wheel::linear (1.0f);
    const auto& range = thresholdParameter.range;
    auto value = thresholdDb;
    for (int i = 0; i < std::abs (steps); ++i)
        value = juce::jlimit (range.start, range.end, stepFunction (value, steps > 0 ? 1 : -1, e.mods.isShiftDown()));

    // At a limit the value does not change and nothing is sent to the parameter.
    if (value != thresholdDb)
        thresholdAttachment.setValueAsCompleteGesture (value);
}

//==============================================================================
juce::String GateScreen::thresholdTag (float db)
{
    // The threshold tag always shows one decimal.
    return "THRESHOLD  " + oneDecimal (db) + " dB";
}

// Whole dB while the hysteresis is whole, so the usual settings read without a stray ".0".
juce::String GateScreen::closeTag (float db, float hysteresis)
{
    // The close level is computed here from the two values; near zero it is forced to 0 to avoid a
    // negative zero.
    const auto closeDb = std::abs (db - hysteresis) < 0.05f ? 0.0f : db - hysteresis;
    // Threshold -40 with hysteresis 4 reads "CLOSE −44"; with hysteresis 4.5 it reads "CLOSE
    // −44.5".
    const auto whole = std::abs (hysteresis - std::round (hysteresis)) <= 0.05f;
    return "CLOSE " + (whole ? withTypographicMinus (juce::String (juce::roundToInt (closeDb))) : oneDecimal (closeDb));
}

juce::String GateScreen::backgroundKeyFor (float scale) const
{
    // Size, render scale to two decimals, and plot area all go into the key, so a change in any of
    // them forces a rebuild in drawBackground.
    return juce::String (getWidth()) + "x" + juce::String (getHeight()) + "@" + juce::String (scale, 2) + "/"
         + juce::String (plotArea.getX()) + " " + juce::String (plotArea.getY()) + " " + juce::String (plotArea.getWidth()) + " "
         + juce::String (plotArea.getHeight());
}

void GateScreen::renderBackground (float scale)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Opaque, so each frame's copy need not blend.
    background = juce::Image (juce::Image::RGB, std::max (1, juce::roundToInt (w * scale)), std::max (1, juce::roundToInt (h * scale)), true);
    // backgroundScale records the pixels per unit the image was made at, for drawLayer and the
    // hidden-area test.
    backgroundScale = scale;
    juce::Graphics g (background);
    // The scale transform lets everything below draw in component units.
    g.addTransform (juce::AffineTransform::scale (scale));

    // The glass: faint grooves, as if lathe-turned around a point far below the left edge.
    g.fillAll (ink);
    g.reduceClipRegion (getLocalBounds());
    // The grooves are centred a quarter-width left of the component and 1.9 heights below its top,
    // tilted slightly.
    const auto groovePlacement = juce::AffineTransform::rotation (-0.12f).translated (-0.25f * w, 1.9f * h);
    auto r = 300.0f;
    // At most 96 rings, stopping once the radius reaches 2200. Each ring grows the radius by 9 to
    // 31 units, is 3 to 9 units wide, and has an alpha between 0.008 and 0.022.
    for (int k = 0; k < 96 && r < 2200.0f; ++k)
    {
        juce::Path groove;
        groove.addEllipse (-1.5f * r, -r, 3.0f * r, 2.0f * r);
        g.setColour (juce::Colour (0xFFCDCDD4).withAlpha (std::abs (std::sin (1.7f * (float) k)) * 0.014f + 0.008f));
        g.strokePath (groove, juce::PathStrokeType ((float) ((13 * k) % 7) + 3.0f), groovePlacement);
        r += (float) ((37 * k) % 23) + 9.0f;
    }
    // A radial vignette, clear at the point half-way across and 45% down, reaching ink at 0xB3
    // alpha at the top-left corner's distance.
    g.setGradientFill (juce::ColourGradient (ink.withAlpha (0.0f), 0.5f * w, 0.45f * h, ink.withAlpha ((juce::uint8) 0xB3), 0.0f, 0.0f, true));
    g.fillRect (getLocalBounds());

    // Without room for a plot, only the glass is cached; grid and scale are left off.
    if (! geometry.hasRoom())
        return;

    g.setOrigin (plotArea.getPosition());
    const float dottedGrid[] = { 1.0f, 5.0f };
    g.setColour (pearl.withAlpha ((juce::uint8) 0x14));
    for (const auto db : { -12.0f, -24.0f, -36.0f, -48.0f, -60.0f })
    {
        // Rounding and adding 0.5 centres each 1-unit line on a pixel row, so it stays crisp.
        const auto y = std::round (geometry.yFor (db)) + 0.5f;
        g.drawDashedLine ({ geometry.left(), y, geometry.right(), y }, dottedGrid, 2, 1.0f);
    }
    // The labels include 0 dB, which has no grid line.
    for (const auto db : { 0, -12, -24, -36, -48, -60 })
        drawScreenText (g, withTypographicMinus (juce::String (db)), { 6.0f, geometry.yFor ((float) db) - 9.0f, 34.0f, 18.0f }, 14.0f, 2, 0.55f,
                        juce::Justification::centredLeft);
}

// Calls fill (x0, x1) for each run of shown columns whose state byte equals `state`.
template <typename Fill>
void GateScreen::forEachRun (std::uint8_t state, Fill&& fill) const
{
    // The loop walks the shown columns oldest first: i = 0 is historyLength columns behind the
    // newest shown.
    const auto newestShown = (int) std::floor (levelRing.lag());
    const auto l = geometry.left(), r = geometry.right();
    int runStart = -1;
    for (int i = 0; i <= historyLength; ++i)
    {
        const auto inRun = stateRing.newest (newestShown + historyLength - i) == state;
        if (inRun && runStart < 0)
            runStart = i;
        // A run is closed on its first non-matching column, or at the last column if it is still
        // open there.
        if (runStart >= 0 && (! inRun || i == historyLength))
        {
            const auto last = inRun ? i : i - 1;
            const auto x0 = xFor (newestShown + historyLength - runStart);
            // One step is added so the run covers its last column's full width. x1 is clamped to
            // the plot's right edge.
            const auto x1 = juce::jlimit (l, r, std::min (xFor (newestShown + historyLength - last) + geometry.step(), r));
            // Runs with no width after clamping are not drawn.
            if (x1 > x0)
                fill (x0, x1);
            runStart = -1;
        }
    }
}

void GateScreen::paintHistory (juce::Graphics& g) const
{
    const auto h = geometry.getHeight(), l = geometry.left(), r = geometry.right();

    // Where the gate held the signal down: closed stretches, or for the Ducker the ducked ones.
    g.setColour (juce::Colour (0x66000000));
    // Gate mode shades state 0 and Ducker mode shades state 1. The band runs from 26 units below
    // the top to 24 above the bottom.
    forEachRun (isDucker() ? 1 : 0, [&] (float x0, float x1) { g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x0, 26.0f, x1, h - 24.0f)); });

    juce::Path input, output;
    // The input path gets spare room because a copy of it is extended and closed into the fill
    // below.
    input.preallocateSpace (3 * (historyLength + 1) + 12);
    output.preallocateSpace (3 * (historyLength + 1));
    const auto newestShown = (int) std::floor (levelRing.lag());
    for (int i = 0; i <= historyLength; ++i)
    {
        const auto c = newestShown + historyLength - i;
        const auto x = xFor (c);
        const auto& column = levelRing.newest (c);
        // Levels are floored at -80 dB and y is capped at the bottom, so silence lies along the
        // bottom edge.
        const juce::Point<float> in { x, std::min (geometry.yFor (std::max (column.inputDb, -80.0f)), h) };
        const juce::Point<float> out { x, std::min (geometry.yFor (std::max (column.outputDb, -80.0f)), h) };
        if (i == 0)
        {
            input.startNewSubPath (in);
            output.startNewSubPath (out);
        }
        else
        {
            input.lineTo (in);
            output.lineTo (out);
        }
    }

    // The filled area is a copy of the input trace closed along the bottom edge. The bare input
    // path is stroked separately.
    auto area = input;
    area.lineTo (r, h);
    area.lineTo (l, h);
    area.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x42A0A0AA), 0.0f, geometry.yFor (0.0f), juce::Colour (0x0DA0A0AA), 0.0f, h, false));
    g.fillPath (area);
    g.setColour (pearl.withAlpha ((juce::uint8) 0x47));
    g.strokePath (input, juce::PathStrokeType (1.0f));
    g.setColour (pearl.withAlpha ((juce::uint8) 0xD9));
    g.strokePath (output, juce::PathStrokeType (1.3f));

    // The lamp strip, lit while the gate was open (for the Ducker: while it ducked).
    g.setColour (juce::Colour (0x1F8C8C96));
    // The unlit strip is drawn full width first, and lit runs of state 1 are drawn over it.
    g.fillRect (juce::Rectangle<float> (l, 10.0f, r - l, 7.0f));
    g.setColour (juce::Colour (0xE6F4F4F8));
    forEachRun (1, [&] (float x0, float x1) { g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x0, 10.0f, x1, 17.0f)); });
}

void GateScreen::paintLines (juce::Graphics& g) const
{
    const auto l = geometry.left(), r = geometry.right();
    const auto thresholdHot = hoverTarget == thresholdLine || dragTarget == thresholdLine;
    const auto closeHot = hoverTarget == closeLine || dragTarget == closeLine;
    const auto yT = geometry.yFor (thresholdDb);
    const auto yC = geometry.yFor (thresholdDb - hysteresisDb);

    const float dotted[] = { 2.0f, 4.0f };
    // The close line and its tag brighten while the line is hovered or dragged.
    g.setColour (pearl.withAlpha (closeHot ? 0.75f : 0.3f));
    g.drawDashedLine ({ l, yC, r, yC }, dotted, 2, 1.2f);
    // The close tag sits just below the right end of the close line.
    drawScreenText (g, closeTag (thresholdDb, hysteresisDb), { r - 164.0f, yC + 4.0f, 160.0f, 16.0f }, 11.0f, 3, closeHot ? 0.85f : 0.45f,
                    juce::Justification::centredRight);

    const float dashed[] = { 6.0f, 4.0f };
    g.setColour (pearl.withAlpha (thresholdHot ? 0.9f : 0.7f));
    // The dashed threshold line stops 8 units short of the bead, which sits at beadX.
    g.drawDashedLine ({ l, yT, geometry.beadX() - 8.0f, yT }, dashed, 2, 1.2f);

    // The bead grows by 20% while the threshold is hovered or dragged.
    const auto radius = thresholdHot ? 7.0f * 1.2f : 7.0f;
    const juce::Point<float> bead { geometry.beadX(), yT };
    g.setColour (ink);
    // An ink disc 1 unit wider than the ring masks whatever lies beneath the bead.
    g.fillEllipse (juce::Rectangle<float> (2.0f * (radius + 1.0f), 2.0f * (radius + 1.0f)).withCentre (bead));
    g.setColour (glassText);
    g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (bead), 1.5f);
    const auto pearlDisc = juce::Rectangle<float> (1.16f * radius, 1.16f * radius).withCentre (bead);
    g.setGradientFill (strake::silverGradient (pearlDisc, 1.0f));
    g.fillEllipse (pearlDisc);

    const auto tag = thresholdTag (thresholdDb);
    // The pill is as wide as the tag measured in the skin's font, plus 18 units of padding.
    const auto pillWidth = std::ceil (strake::skinFont (13.0f, 3).getStringWidthFloat (tag)) + 18.0f;
    g.setColour (juce::Colour (0xCC000000));
    g.fillRoundedRectangle ({ l + 4.0f, yT - 27.0f, pillWidth, 22.0f }, 4.0f);
    drawScreenText (g, tag, { l + 12.0f, yT - 27.0f, std::max (0.0f, pillWidth - 8.0f), 22.0f }, 13.0f, 3, thresholdHot ? 0.95f : 0.85f,
                    juce::Justification::centredLeft);

    // While hovering, the readout sits at the top right of the history, just under the lamp strip.
    if (readoutText.isNotEmpty())
        drawScreenText (g, readoutText, { l, 18.0f, r - l, 16.0f }, 12.0f, 2, 0.7f, juce::Justification::centredRight);
}

// Draws the cached static layer, rebuilding it when its key changed. It is rendered at the
// device's pixel scale and lands on whole device pixels, so each frame copies it unchanged.
void GateScreen::drawBackground (juce::Graphics& g)
{
    // The render scale is kept between 0.5 and 4.
    const auto scale = strake::renderScaleFor (g, *this, 0.5f, 4.0f);
    const auto key = backgroundKeyFor (scale);
    if (key != backgroundKey)
    {
        renderBackground (scale);
        backgroundKey = key;
    }
    // A plain copy leaves out what is hidden. Drawn resampled, as in a live resize, it is drawn whole:
    // the resampler's rounding follows where each run of pixels starts.
    const auto placement = strake::devicePlacementFor (g, *this);
    juce::Graphics::ScopedSaveState unclipped (g);
    // Hidden areas are skipped only when the cached image is copied at its own scale.
    if (std::abs (placement.scale - backgroundScale) < 0.001f)
        for (const auto& hidden : hiddenArea)
            g.excludeClipRegion (hidden);
    strake::drawLayer (g, placement, background, backgroundScale);
}

void GateScreen::paint (juce::Graphics& g)
{
    drawBackground (g);

    // With no room for a plot, only the background is drawn.
    if (! geometry.hasRoom())
        return;

    g.setOrigin (plotArea.getPosition());
    // The mode word changes with Style, so it stays out of the cached layer.
    drawScreenText (g, isDucker() ? "DUCK" : "OPEN", { 8.0f, 6.0f, 40.0f, 16.0f }, 11.5f, 3, 0.6f, juce::Justification::centredLeft);
    // The history is drawn before the lines, so the lines and tags stay on top of the traces.
    paintHistory (g);
    paintLines (g);
}
} // namespace gate
