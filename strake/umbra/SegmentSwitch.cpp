/*
 * Implements a segmented selector. Clicks, Return and arrow keys, and accessibility presses all go
 * through setIndex, which clamps, stores, repaints, announces and calls onChange. A one-segment
 * switch and an OFF/ON pair are toggles: a click flips them through toggled() instead of picking a
 * segment by position. With three or more segments a screen reader sees a combo box that cycles
 * and reports the chosen label; with fewer it sees a checkable toggle. Painting splits the glass
 * evenly, lights the chosen segment and shrinks labels to fit.
 */
#include "strake/umbra/SegmentSwitch.h"

#include "strake/editor/Drawing.h"
#include "strake/editor/Fonts.h"
#include "strake/editor/Palette.h"
#include "strake/editor/PressHandler.h"
#include "strake/umbra/ShadowCache.h"
#include "strake/umbra/UmbraDrawing.h"

namespace strake::umbra
{
SegmentSwitch::SegmentSwitch (juce::StringArray labels, const juce::String& title)
    : segments (std::move (labels))
{
    // A single segment starts off at -1; any other count starts on the first segment.
    index = segments.size() == 1 ? -1 : 0;
    setTitle (title);
}

void SegmentSwitch::setIndex (int newIndex)
{
    // An unchanged index returns before onChange runs; only a clamp that lands on the current
    // index still reaches it.
    if (newIndex == index || ! isEnabled())
        return;

    // E.g. with 3 segments, 5 clamps to 2 and -1 to 0; with one segment the range is -1..0.
    const auto clamped = juce::jlimit (lowestIndex(), juce::jmax (segments.size() - 1, lowestIndex()), newIndex);
    if (clamped != index)
    {
        index = clamped;
        repaint();
        announceValueChange (*this);
    }
    if (onChange)
        onChange (index);
}

bool SegmentSwitch::isOffOnPair() const
{
    return segments.size() == 2 && segments[0] == "OFF" && segments[1] == "ON";
}

int SegmentSwitch::toggled() const
{
    // One segment flips between 0 and -1; otherwise index 1 gives 0 and any other index gives 1.
    if (segments.size() == 1)
        return index == 0 ? -1 : 0;
    return index == 1 ? 0 : 1;
}

void SegmentSwitch::mouseDown (const juce::MouseEvent& e)
{
    const auto n = segments.size();
    if (n == 1 || isOffOnPair())
    {
        setIndex (toggled());
        return;
    }
    const auto width = (float) getWidth();
    // E.g. width 90 with 3 segments: a click at x = 50 gives (int) (50 / 90 · 3) = 1; the clamp
    // catches clicks at or past either edge.
    const auto clicked = width > 0.0f ? (int) (e.position.x / width * (float) n) : 0;
    setIndex (juce::jlimit (0, juce::jmax (n - 1, 0), clicked));
}

void SegmentSwitch::enablementChanged()
{
    repaint();
}

bool SegmentSwitch::keyPressed (const juce::KeyPress& key)
{
    const auto n = segments.size();
    const auto code = key.getKeyCode();
    // Return on one segment toggles it; otherwise it advances and wraps from the last segment to
    // 0, while arrows past an end are clamped back by setIndex.
    if (code == juce::KeyPress::returnKey)
        setIndex (n == 1 ? toggled() : (index + 1) % juce::jmax (n, 1));
    else if (code == juce::KeyPress::leftKey && n > 1)
        setIndex (index - 1);
    else if (code == juce::KeyPress::rightKey && n >= 2)
        setIndex (index + 1);
    else
        return false;
    return true;
}

void SegmentSwitch::paint (juce::Graphics& g)
{
    // Not drawn by the design; dimmed like the framework's chips so a disabled switch reads as one.
    const auto disabled = ! isEnabled();
    if (disabled)
        g.beginTransparencyLayer (0.4f);

    const auto glass = getLocalBounds().toFloat().reduced (1.0f);
    drawGlassBox (g, glass, finish ? finish() : Finish::Purple);

    const auto inner = glass.reduced (2.4f);
    // n is at least 1, so an empty label list does not divide by zero.
    const auto n = juce::jmax (segments.size(), 1);
    const auto m = juce::jmax (inner.getWidth() / (float) n, 0.0f);

    const auto baseFont = palette().skin == Skin::Umbra ? condensedFont (10.5f, 3) : uiFont (11.76f, 3);
    for (int i = 0; i < segments.size(); ++i)
    {
        const juce::Rectangle<float> segment (inner.getX() + (float) i * m, inner.getY(), m, inner.getHeight());
        const auto lit = i == index;
        if (lit)
            paintLitSegment (g, segment, inner.getY());

        auto font = baseFont;
        const auto& label = segments[i];
        auto width = std::ceil (font.getStringWidthFloat (label));
        // Fitting goes in two steps: first drop the extra kerning, then shrink the height in
        // proportion but not below 72%; e.g. m = 40 with width 50 scales by 38 / 50 = 0.76.
        if (width > m - 2.0f)
        {
            font.setExtraKerningFactor (0.0f);
            width = std::ceil (font.getStringWidthFloat (label));
            if (width > m - 2.0f)
                font.setHeight (font.getHeight() * juce::jmax ((m - 2.0f) / width, 0.72f));
        }
        g.setFont (font);
        g.setColour (lit ? juce::Colour (0xFF1C1C20) : juce::Colour (0xFFC8C8D0).withAlpha (0.8f));
        drawShrunkText (g, label, segment, juce::Justification::centred, true);
    }

    drawUmbraFocus (g, *this, 3.5f);
    if (disabled)
        g.endTransparencyLayer();
}

void SegmentSwitch::paintLitSegment (juce::Graphics& g, juce::Rectangle<float> segment, float innerTop)
{
    juce::Path key;
    key.addRoundedRectangle (segment, 2.0f);
    drawCachedShadow (g, key, juce::Colours::black.withAlpha (0.7f), 3, { 0, 1 }, "segment");

    juce::ColourGradient face (juce::Colours::white, 0.0f, segment.getY(), juce::Colour (0xFFB3B3BA), 0.0f, segment.getBottom(), false);
    face.addColour (0.55, juce::Colour (0xFFE2E2E6));
    g.setGradientFill (face);
    g.fillPath (key);

    g.setColour (juce::Colours::white.withAlpha (0.9f));
    // A one-pixel highlight, inset 2 each side, snapped to a whole row just under the inner top.
    g.fillRect (segment.getX() + 2.0f, std::round (innerTop + 0.7f), juce::jmax (segment.getWidth() - 4.0f, 0.0f), 1.0f);
}

std::unique_ptr<juce::AccessibilityHandler> SegmentSwitch::createAccessibilityHandler()
{
    const auto n = segments.size();
    // With two or fewer segments, a press flips the switch, and it reads as checked on the last
    // index: 0 for a single key, 1 for a pair.
    if (n <= 2)
        return std::make_unique<PressHandler> (
            *this, juce::AccessibilityRole::toggleButton, [this, n] { setIndex (n == 1 ? toggled() : 1 - index); },
            [this, n] {
                const auto state = juce::AccessibleState().withCheckable();
                return index == n - 1 ? state.withChecked() : state;
            });

    return std::make_unique<PressHandler> (
        *this, juce::AccessibilityRole::comboBox, [this, n] { setIndex ((index + 1) % n); }, nullptr,
        juce::AccessibilityHandler::Interfaces (std::make_unique<TextValue> ([this] { return segments[index]; })));
}
} // namespace strake::umbra
