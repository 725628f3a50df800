/*
 * Draws the output meter strip and advances its meter model once per display frame. The
 * constructor adds the knobs and gives each a backdrop that paints the strip's background layer
 * shifted into the knob's coordinates. It also attaches a frame callback that feeds advanceFrame
 * with elapsed seconds. advanceFrame turns the source's peaks into a falling level, a hold and a
 * clip flag per channel plus the highest peak, and repaints only the meter area. paint blits a
 * cached background image, rebuilt only when the scale or finish changes, then draws the readout,
 * the lit lamps and the bars.
 */
#include "strake/umbra/OutputStrip.h"

#include "strake/editor/DevicePixels.h"
#include "strake/editor/Drawing.h"
#include "strake/editor/Fonts.h"
#include "strake/editor/Help.h"
#include "strake/editor/Knob.h"
#include "strake/editor/Palette.h"
#include "strake/editor/PressHandler.h"
#include "strake/umbra/UmbraDrawing.h"

#include <cmath>

namespace strake::umbra
{
namespace
{
constexpr float barWidth = 14.4f;
// Bars sit at x 30.4 and 50.4, each 14.4 wide, so each lamp x (30.4 + 7.2 = 37.6) is the centre of
// its bar.
constexpr float barX[2] { 30.4f, 50.4f };
constexpr float lampX[2] { 37.6f, 57.6f };
constexpr float lampY = 68.8f, lampRadius = 2.6f;
const juce::Colour alarmRed { 0xFFFF3B30 };

float decibelsOf (float peak)
{
    // The result is clamped to floorDb, which is also used for a zero or negative peak; for
    // example, a peak of 0.5 gives about -6.02 dB.
    return peak > 0.0f ? juce::jmax (20.0f * std::log10 (peak), OutputStrip::floorDb) : OutputStrip::floorDb;
}

float snapped (float y, float scale)
{
    // Rounds to whole physical pixels: y 100.3 at scale 2 gives 200.6, which rounds to 201 and
    // returns 100.5.
    return std::round (y * scale) / scale;
}

// The bar seen as a lit cylinder: dark edges, a soft highlight left of the middle.
juce::ColourGradient barSheen (float x, float opacity)
{
    const juce::Colour shade (16, 14, 24);
    // The stops run horizontally across one bar, from x to x + barWidth, so the same shape repeats
    // on each column.
    juce::ColourGradient sheen (shade.withAlpha (0.34f * opacity), x, 0.0f, shade.withAlpha (0.42f * opacity), x + barWidth, 0.0f, false);
    sheen.addColour (0.16, shade.withAlpha (0.08f * opacity));
    sheen.addColour (0.36, juce::Colours::white.withAlpha (0.16f * opacity));
    sheen.addColour (0.58, shade.withAlpha (0.0f));
    sheen.addColour (0.84, shade.withAlpha (0.18f * opacity));
    return sheen;
}

void fillDisc (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}

void drawClipLamp (juce::Graphics& g, juce::Point<float> c, float r, bool lit)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // Drawn back to front: a dark disc one unit lower as a drop shadow, then a light bezel, an
    // optional glow and the lens.
    fillDisc (g, c.translated (0.0f, 1.0f), 2.8f * r);
    g.setColour (juce::Colour (0xFFB9B9BE));
    fillDisc (g, c, 2.6f * r);

    if (lit)
    {
        // The glow's radius of 3.5 r matches the 7 r disc it fills, so it fades out at the disc's
        // edge.
        g.setGradientFill ({ alarmRed.withAlpha (0.5f), c, alarmRed.withAlpha (0.0f), c.translated (3.5f * r, 0.0f), true });
        fillDisc (g, c, 7.0f * r);
    }

    juce::ColourGradient lens (lit ? alarmRed.brighter (0.6f) : juce::Colour (0xFF58585E), c.translated (-1.0f, -1.0f),
                               lit ? alarmRed.darker (0.4f) : juce::Colour (0xFF141416), c.translated (r, r), true);
    lens.addColour (0.4, lit ? alarmRed : juce::Colour (0xFF2C2C30));
    g.setGradientFill (lens);
    fillDisc (g, c, 2.0f * r);
}
} // namespace

OutputStrip::OutputStrip (LevelMeterSource& meterSource, std::vector<Knob*> stripKnobs, const juce::String& stripCaption)
    : source (meterSource), knobs (std::move (stripKnobs)), caption (stripCaption)
{
    for (auto* knob : knobs)
    {
        addAndMakeVisible (knob);
        // Shifting the origin by the knob's position makes the strip's background line up behind
        // the knob; the second function returns a hash that changes whenever the finish, the strip
        // bounds or the knob's position change.
        knob->backdrop = { [this, knob] (juce::Graphics& g) {
                              g.setOrigin (-knob->getPosition());
                              drawBackgroundLayer (g, shownFinish());
                          },
                           [this, knob] {
                               return (juce::String ((int) shownFinish()) + getLocalBounds().toString()
                                       + knob->getPosition().toString())
                                   .hashCode64();
                           } };
    }
    setTitle (caption);
    setHelp (*this, "Output: peak meter. Click it to reset the peak and the clip lamps");
    // The frame callback passes the high-resolution millisecond counter, in seconds, to
    // frames.advance and feeds its result to advanceFrame as dt.
    vblank.attach (this, [this] { advanceFrame (frames.advance (juce::Time::getMillisecondCounterHiRes() * 0.001)); });
}

float OutputStrip::yFor (float db) const noexcept
{
    // Down to -24 dB the fraction rises linearly to 0.62, and -24 to -60 dB take the remaining
    // 0.38. For example, -12 gives 0.31, -42 gives 0.62 + 18/36 × 0.38 = 0.81, and -60 gives 1.
    // Values past either end are clamped, and 4.8 is kept free at the top and the bottom.
    const auto t = db > -24.0f ? -db / 24.0f * 0.62f : 0.62f + (-db - 24.0f) / 36.0f * 0.38f;
    return meter.getY() + 4.8f + (meter.getHeight() - 9.6f) * juce::jlimit (0.0f, 1.0f, t);
}

const std::vector<int>& OutputStrip::scaleMarksFor (float meterHeight)
{
    static const std::vector<int> ten { 0, 3, 6, 9, 12, 18, 24, 36, 48, 60 };
    static const std::vector<int> eight { 0, 3, 6, 12, 18, 24, 36, 60 };
    static const std::vector<int> five { 0, 6, 12, 24, 60 };
    // With a meter height of 250, the design height is 312.5, which is over 300, so all ten marks
    // show; a height of 220 gives 275 and eight marks.
    const auto designHeight = meterHeight / 0.8f;
    return designHeight > 300.0f ? ten : designHeight > 260.0f ? eight : five;
}

void OutputStrip::advanceFrame (double dt)
{
    stripTime += dt;

    const auto reading = source.read();
    // A source with fewer than two channels feeds channel 0 to both bars.
    const auto mono = reading.numChannels < 2;
    auto changed = false;

    for (int c = 0; c < 2; ++c)
    {
        const auto from = mono ? 0 : c;
        const auto hasData = reading.count[from] >= 1;
        const auto d = decibelsOf (reading.peak[from]);
        auto& ch = channels[(size_t) c];
        const auto before = ch;

        // The level falls by 15 dB per second of dt, but never below the new peak when there is
        // data, or below the floor. For example, a level of -10 with dt 0.02 drops to -10.3; a new
        // peak of -5 lifts it to -5.
        ch.level = juce::jmax (juce::jmax (ch.level - fallDbPerSecond * (float) dt, hasData ? d : floorDb), floorDb);

        const auto candidate = hasData && d > ch.level ? d : ch.level;
        // The hold is replaced when the new peak reaches it or when it is older than holdSeconds.
        // Its new value is the peak if that is above the bar, otherwise the bar itself, so an
        // expired hold drops to the bar.
        if (d >= ch.hold || stripTime - ch.holdTime > holdSeconds)
        {
            ch.hold = candidate;
            ch.holdTime = stripTime;
        }

        if (hasData)
        {
            // The clip flag latches until resetPeaks; clipDb sits just below 0 dB, so a full-scale
            // peak of 1.0 counts.
            ch.clip = ch.clip || d >= clipDb;
            if (d > highestPeak)
            {
                highestPeak = d;
                changed = true;
            }
        }

        // Only a change in something shown triggers a repaint; the advancing stripTime alone never
        // does.
        changed = changed || ch.level != before.level || ch.hold != before.hold || ch.clip != before.clip;
    }

    if (changed)
        repaint (meterRepaintArea());
}

juce::Rectangle<int> OutputStrip::meterRepaintArea() const
{
    const auto both = meter.getUnion (readout);
    // The area starts at y 0, so it also covers the clip lamps that lie between the readout and
    // the meter, and it reaches 4 units past them on each side and below.
    return juce::Rectangle<float>::leftTopRightBottom (both.getX() - 4.0f, 0.0f, both.getRight() + 4.0f,
                                                        juce::jmax (meter.getBottom(), readout.getBottom()) + 4.0f)
        .getSmallestIntegerContainer();
}

void OutputStrip::resetPeaks()
{
    for (auto& ch : channels)
    {
        // The holds drop to the current bar, and their timers restart so that they keep that
        // position for holdSeconds.
        ch.hold = ch.level;
        ch.holdTime = stripTime;
        ch.clip = false;
    }
    highestPeak = floorDb;
    repaint();
}

void OutputStrip::mouseDown (const juce::MouseEvent&)
{
    resetPeaks();
}

juce::String OutputStrip::readoutText() const
{
    // At the floor of -120 dB, as after a reset, the readout is a dash.
    if (highestPeak <= -100.0f)
        return "-";
    // Rounded first, so a peak just under full scale reads 0.0 rather than -0.0.
    const auto tenths = std::round (highestPeak * 10.0f);
    const auto text = juce::String (tenths == 0.0f ? 0.0f : tenths / 10.0f, 1);
    // Swaps each ASCII hyphen for the character spelled by the UTF-8 bytes, so -3.46 is shown as
    // 3.5 led by that character.
    return text.replace ("-", juce::String::fromUTF8 ("\xe2\x88\x92"));
}

void OutputStrip::resized()
{
    // Resizing drops the cached background, so the next paint rebuilds it at the new size.
    background.image = {};
    const auto w = (float) getWidth(), h = (float) getHeight();
    readout = { w * 0.5f - 26.4f, 32.8f, 52.8f, 20.8f };

    const auto n = (int) knobs.size();
    // The space reserved for knobs grows by 127 per knob after the first. For example, with h 500
    // and two knobs the block is 298, so the meter height is 500 - 83.2 - 238.4 = 178.4, clamped
    // at 0.
    const auto knobBlock = n == 0 ? 40.0f : (float) (n - 1) * 127.0f + 171.0f;
    meter.setHeight (juce::jmax (h - 83.2f - 0.8f * knobBlock, 0.0f));

    auto a = h - 14.4f;
    // Knobs are placed from the bottom up, so the last in the vector is lowest. Each is 60 × 86,
    // centred, and the knobs are 101.6 apart; the lowest one's top is at h - 100.
    for (auto it = knobs.rbegin(); it != knobs.rend(); ++it)
    {
        (*it)->setBounds (juce::roundToInt (w * 0.5f - 30.0f), juce::roundToInt (a - 85.6f), 60, 86);
        a -= 101.6f;
    }
}

juce::ColourGradient OutputStrip::meterGradient (float alpha) const
{
    const auto bottom = yFor (-60.0f), top = yFor (0.0f), x = meter.getCentreX();
    juce::ColourGradient gradient (juce::Colour (0xFF6E6A80).withMultipliedAlpha (alpha), x, bottom,
                                   juce::Colour (0xFFF6F4FA).withMultipliedAlpha (alpha), x, top, false);
    const auto span = bottom - top;
    // The inner stops at -24 and -9 dB are placed by their share of the span; they are skipped
    // when the meter is about one unit tall or shorter.
    if (span > 1.0f)
    {
        gradient.addColour ((bottom - yFor (-24.0f)) / span, juce::Colour (0xFFA6A2B6).withMultipliedAlpha (alpha));
        gradient.addColour ((bottom - yFor (-9.0f)) / span, juce::Colour (0xFFD6D3E0).withMultipliedAlpha (alpha));
    }
    return gradient;
}

void OutputStrip::paint (juce::Graphics& g)
{
    drawBackgroundLayer (g, shownFinish());

    // The readout turns alarm red once the highest peak reaches clipDb; lit lamps are painted over
    // the unlit ones baked into the background.
    drawValueText (g, readout, readoutText(), 13.5f, {}, 1.0f, false, highestPeak >= clipDb ? alarmRed : colours::glassText);
    for (int c = 0; c < 2; ++c)
        if (channels[(size_t) c].clip)
            drawClipLamp (g, { lampX[c], lampY }, lampRadius, true);

    paintBars (g);
}

void OutputStrip::lookAndFeelChanged()
{
    // The scale's font depends on the palette's skin, so the cached background must be rebuilt.
    background.image = {};
}

void OutputStrip::drawBackgroundLayer (juce::Graphics& g, Finish stripFinish)
{
    const auto s = renderScaleFor (g, *this, 0.5f, 4.0f);
    // The layer is rebuilt when there is no image yet, when the scale has moved by more than
    // 0.001, or when the finish differs; its size rounds up and is at least one pixel each way.
    if (! background.image.isValid() || std::abs (background.scale - s) > 0.001f || background.finish != stripFinish)
    {
        background.image = juce::Image (juce::Image::ARGB, juce::jmax (juce::roundToInt (std::ceil ((float) getWidth() * s)), 1),
                                        juce::jmax (juce::roundToInt (std::ceil ((float) getHeight() * s)), 1), true);
        background.scale = s;
        background.finish = stripFinish;
        juce::Graphics layer (background.image);
        layer.addTransform (juce::AffineTransform::scale (s));
        paintBackground (layer, stripFinish);
    }
    drawLayer (g, devicePlacementFor (g, *this), background.image, background.scale);
}

void OutputStrip::paintBackground (juce::Graphics& g, Finish stripFinish)
{
    const auto w = (float) getWidth();
    // Inside the layer, whose own pixels are the device's.
    const auto layerScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    drawPlate (g, plate, getLocalBounds(), DevicePlacement { layerScale, {} }, layerScale, stripFinish, 37);

    // Draws a soft radial shadow under the caption.
    g.setGradientFill ({ juce::Colours::black.withAlpha (0.45f), w * 0.5f, 24.0f, juce::Colours::transparentBlack, w * 0.5f + 32.0f, 24.0f, true });
    g.fillEllipse (w * 0.5f - 32.0f, 14.4f, 64.0f, 17.6f);
    drawCaption (g, caption, w * 0.5f, 27.2f, 11.5f, 0.92f, 65.6f);

    drawGlassBox (g, readout, stripFinish);
    for (auto x : lampX)
        drawClipLamp (g, { x, lampY }, lampRadius, false);
    drawGlassBox (g, meter, stripFinish);
    paintScale (g);

    const auto s = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.5f);
    // The empty columns use the same snapped top and bottom as paintBars, so the lit bar lands
    // exactly on its faint track.
    const auto top = snapped (yFor (0.0f), s), bottom = snapped (yFor (-60.0f), s);
    for (auto x : barX)
    {
        const juce::Rectangle<float> column (x, top, barWidth, bottom - top);
        g.setGradientFill (meterGradient (0.07f));
        g.fillRect (column);
        g.setGradientFill (barSheen (x, 0.5f));
        g.fillRect (column);
    }

    drawCaption (g, "L", lampX[0], meter.getBottom() + 14.4f, 9.0f, 0.7f);
    drawCaption (g, "R", lampX[1], meter.getBottom() + 14.4f, 9.0f, 0.7f);
}

void OutputStrip::paintScale (juce::Graphics& g)
{
    const auto font = palette().skin == Skin::Umbra ? condensedFont (11.0f, 3, true) : uiFont (11.88f, 3, true);
    g.setFont (font);
    const auto right = meter.getX() - 5.0f;
    // The offset centres the glyphs' visible height on each mark's y.
    const auto centring = 5.5f + (font.getAscent() - font.getDescent()) * 0.5f;

    for (auto mark : scaleMarksFor (meter.getHeight()))
    {
        const auto y = yFor ((float) -mark);
        const juce::String number (mark);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // A dark copy 0.6 units lower acts as a shadow for the number; the 0 dB mark is drawn
        // brighter than the rest.
        drawTextLine (g, number, right, y - 5.4f + centring, juce::Justification::right);
        g.setColour (colours::captionText.withAlpha (mark == 0 ? 0.9f : 0.6f));
        drawTextLine (g, number, right, y - 6.0f + centring, juce::Justification::right);

        g.setColour (colours::captionText.withAlpha (0.35f));
        g.fillRect (meter.getX() - 3.5f, y - 0.4f, 2.5f, 0.8f);
    }
}

void OutputStrip::paintBars (juce::Graphics& g)
{
    const auto s = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.5f);
    const auto bottom = snapped (yFor (-60.0f), s);

    for (int c = 0; c < 2; ++c)
    {
        const auto& ch = channels[(size_t) c];
        const auto x = barX[c];
        // A level at or below -60, including the -120 floor, draws no bar; the bright top line is
        // one physical pixel tall, which is 1/s units.
        if (ch.level > -60.0f)
        {
            const auto top = snapped (yFor (ch.level), s);
            const juce::Rectangle<float> bar (x, top, barWidth, bottom - top);
            g.setGradientFill (meterGradient (1.0f));
            g.fillRect (bar);
            g.setGradientFill (barSheen (x, 1.0f));
            g.fillRect (bar);
            g.setColour (juce::Colours::white.withAlpha (0.55f));
            g.fillRect (x, top, barWidth, 1.0f / s);
        }
        if (ch.hold > -60.0f)
        {
            // The hold marker turns alarm red when the held peak reaches clipDb.
            g.setColour (ch.hold >= clipDb ? alarmRed : juce::Colours::white.withAlpha (0.95f));
            g.fillRect (juce::Rectangle<float> (barWidth, 1.5f).withCentre ({ x + barWidth * 0.5f, snapped (yFor (ch.hold), s) }));
        }
    }
}

std::unique_ptr<juce::AccessibilityHandler> OutputStrip::createAccessibilityHandler()
{
    return std::make_unique<PressHandler> (
        *this, juce::AccessibilityRole::group, [this] { resetPeaks(); }, nullptr,
        juce::AccessibilityHandler::Interfaces (std::make_unique<TextValue> ([this] {
            const auto text = readoutText();
            // Screen readers get the readout with its unit, or the bare dash when there is no
            // peak.
            return text == "-" ? text : text + " dB";
        })));
}
} // namespace strake::umbra
