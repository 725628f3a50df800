/*
 * Draws and drives an on/off chip whose state either mirrors an audio parameter through a
 * ParameterAttachment or is held locally. Clicks, Return and the accessibility press action all go
 * through toggle, which writes the parameter (its callback then sets the state through setOn) or
 * calls setOn directly, and then reports to onToggle. Two eases, hover and light, are advanced on
 * each display frame by advanceAnimation and read by paint. Dark skins get a rounded pill and
 * light skins a raised key with a lamp; a disabled chip is painted through a 40% transparency
 * layer.
 */
#include "strake/editor/ToggleChip.h"

#include "strake/editor/Drawing.h"
#include "strake/editor/Fonts.h"
#include "strake/editor/IconButton.h"
#include "strake/editor/Palette.h"

namespace strake
{
namespace
{
// Perceived brightness; decides whether the lamp is drawn light or in the accent.
float perceivedBrightness (juce::Colour c)
{
    const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    // Squared channels are weighted, with green weighing most: pure green gives about 0.83, pure
    // blue about 0.26.
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

// Makes room for the icon at the left of the content and returns the icon's square.
juce::Rectangle<float> takeIconSquare (juce::Rectangle<float>& content, float side)
{
    // The icon is never wider than the content, and the gap after it is at most 4 px and never
    // more than what remains. For example, width 50 and side 12 leave 34; width 10 and side 12
    // leave 0.
    const auto q = juce::jmin (content.getWidth(), side);
    const auto square = juce::Rectangle<float> (content.getX(), content.getCentreY() - q * 0.5f, q, q);
    content.removeFromLeft (q + juce::jmin (content.getWidth() - q, 4.0f));
    return square;
}

// Presses like a button and adds checkable and checked to the focus state JUCE reports.
class ChipHandler final : public juce::AccessibilityHandler
{
public:
    explicit ChipHandler (ToggleChip& owner)
        : juce::AccessibilityHandler (owner, juce::AccessibilityRole::toggleButton,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                              [&owner] { owner.toggle(); })),
          chip (owner)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        // The chip always reports itself as checkable, and as checked only while on.
        const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
        return chip.on ? state.withChecked() : state;
    }

private:
    ToggleChip& chip;
};
} // namespace

ToggleChip::ToggleChip (const juce::String& chipLabel, juce::RangedAudioParameter* parameter, juce::UndoManager* undoManager)
    : label (chipLabel)
{
    setTitle (chipLabel);
    // The frame callback passes the time in seconds, as advanceAnimation expects.
    vblank.attach (this, [this] { advanceAnimation (juce::Time::getMillisecondCounterHiRes() * 0.001); });

    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float v) { parameterChanged (v); }, undoManager);
        // sendInitialUpdate runs parameterChanged with the current value, and jumpTo snaps the
        // light so an already-on chip does not fade in when the editor opens.
        attachment->sendInitialUpdate();
        light.jumpTo (on ? 1.0f : 0.0f);
    }
}

void ToggleChip::parameterChanged (float value)
{
    // Any value at or above 0.5 counts as on.
    setOn (value >= 0.5f);
}

void ToggleChip::setOn (bool shouldBeOn)
{
    // flipped is taken before the assignment, so setting the same state again still repaints but
    // sends no accessibility event.
    const auto flipped = shouldBeOn != on;
    on = shouldBeOn;
    light.target = on ? 1.0f : 0.0f;
    repaint();
    // Screen readers hear about a flip, as they do for JUCE's own toggle buttons.
    if (auto* handler = getAccessibilityHandler(); handler != nullptr && flipped)
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void ToggleChip::setLabel (const juce::String& newLabel)
{
    if (newLabel == label)
        return;
    label = newLabel;
    setTitle (newLabel);
    repaint();
}

void ToggleChip::toggle()
{
    const auto next = ! on;
    // A bound chip writes the parameter as one complete gesture and takes its state back through
    // parameterChanged. onToggle gets the requested state, which is computed before the write.
    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture (next ? 1.0f : 0.0f);
    else
        setOn (next);

    if (onToggle)
        onToggle (next);
}

bool ToggleChip::advanceAnimation (double now)
{
    const auto dt = frames.advance (now);
    // Both eases are stepped in separate statements, so a moving hover cannot short-circuit the
    // light's step.
    const auto hoverMoved = hover.step (dt);
    const auto lightMoved = light.step (dt);
    if (hoverMoved || lightMoved)
        repaint();
    return hoverMoved || lightMoved;
}

void ToggleChip::mouseEnter (const juce::MouseEvent&)
{
    // A disabled chip gets no hover glow.
    hover.target = isEnabled() ? 1.0f : 0.0f;
}

void ToggleChip::mouseExit (const juce::MouseEvent&)
{
    hover.target = 0.0f;
}

void ToggleChip::enablementChanged()
{
    // Clearing the hover keeps a chip that was disabled while under the mouse from keeping its
    // glow.
    hover.target = 0.0f;
    repaint();
}

void ToggleChip::mouseUp (const juce::MouseEvent& e)
{
    // A release outside the bounds, after dragging off, cancels the click.
    if (! isEnabled() || ! getLocalBounds().contains (e.getPosition()))
        return;
    // Alt only changes the action when onAltClick is set; otherwise an Alt-click toggles.
    if (onAltClick && e.mods.isAltDown())
        onAltClick();
    else
        toggle();
}

bool ToggleChip::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes keys the chip does not handle on to its parents.
    if (! isEnabled() || ! isPlainReturn (key))
        return false;
    toggle();
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> ToggleChip::createAccessibilityHandler()
{
    return std::make_unique<ChipHandler> (*this);
}

void ToggleChip::paint (juce::Graphics& g)
{
    const auto disabled = ! isEnabled();
    // Everything drawn up to endTransparencyLayer is composited at 40% opacity, so the two calls
    // must stay paired.
    if (disabled)
        g.beginTransparencyLayer (0.4f);

    const auto& p = palette();
    // The half-pixel inset puts the 1 px outline on pixel centres; jmax keeps a tiny component's
    // size from going negative.
    const auto area = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax ((float) getWidth() - 1.0f, 0.0f),
                                              juce::jmax ((float) getHeight() - 1.0f, 0.0f));
    // alarm replaces the accent with red for the lit tint, outline, ink and key colour.
    const auto lit = alarm ? p.red : p.accentInk();
    if (p.isDark)
        paintPill (g, area, lit);
    else
        paintKey (g, area, lit);

    if (disabled)
        g.endTransparencyLayer();
}

void ToggleChip::paintPill (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour lit)
{
    const auto& p = palette();
    const auto hv = hover.current, s = light.current;
    // A radius of half the height gives fully round ends.
    const auto r = area.getHeight() * 0.5f;

    g.setColour (p.background5.interpolatedWith (p.background6, hv));
    g.fillRoundedRectangle (area, r);
    auto outline = p.line0;
    // The tint is skipped once the light has all but faded out.
    if (s > 0.001f)
    {
        g.setColour (lit.withAlpha (0.16f * s));
        g.fillRoundedRectangle (area, r);
        outline = lit.withAlpha (0.55f * s);
    }
    g.setColour (outline);
    g.drawRoundedRectangle (area, r, 1.0f);

    if (hasKeyboardFocus (false))
        drawFocusRing (g, area, r);

    auto content = juce::Rectangle<float> (area.getX() + 10.0f, area.getY(), juce::jmax (area.getWidth() - 20.0f, 0.0f), area.getHeight());
    // The ink moves halfway from text1 towards text0 at full hover, then towards the brightened
    // lit colour as the light rises.
    const auto ink = p.text1.interpolatedWith (p.text0, hv * 0.5f).interpolatedWith (lit.brighter (0.2f), s);
    if (showIcon)
        strokeIcon (g, icon, takeIconSquare (content, 0.62f * area.getHeight()), ink, 1.8f);

    g.setColour (ink);
    // The second font argument switches from 1 to 2 once the light passes the halfway point.
    g.setFont (p.skin == Skin::Umbra ? umbraFont (12.0f, s > 0.5f ? 2 : 1) : uiFont (13.44f, s > 0.5f ? 2 : 1));
    drawShrunkText (g, labelCase (label), content,
                    showIcon ? juce::Justification::centredLeft : juce::Justification::centred, true);
}

void ToggleChip::paintKey (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour lit)
{
    const auto& p = palette();
    const auto hv = hover.current, s = light.current;
    // The key is inset 1 px and made 3 px shorter, leaving room below it for the face to move
    // down.
    const juce::Rectangle<float> key (area.getX() + 1.0f, area.getY() + 1.0f, juce::jmax (area.getWidth() - 2.0f, 0.0f),
                                      juce::jmax (juce::jmax (area.getHeight() - 2.0f, 0.0f) - 3.0f, 0.0f));
    const auto keyColour = p.background5.interpolatedWith (p.background6, hv).interpolatedWith (lit, s);
    drawRaisedKey (g, key, 4.0f, keyColour, 0.7f * s);
    // At full light the face, its lamp, focus ring, icon and label all sit 2.1 px lower.
    const auto face = key.translated (0.0f, 2.1f * s);

    // The hover outline fades as the key lights: with s = 0.5 and full hover it is drawn at half
    // strength.
    const auto hoverAmount = (1.0f - s) * hv;
    if (hoverAmount > 0.001f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.16f * hoverAmount));
        g.drawRoundedRectangle (face.withSizeKeepingCentre (juce::jmax (face.getWidth() - 1.0f, 0.0f),
                                                            juce::jmax (face.getHeight() - 1.0f, 0.0f)), 4.0f, 1.0f);
    }

    const juce::Point<float> lampCentre (face.getRight() - 8.5f, face.getY() + 8.5f);
    // The lamp switches at half light instead of fading.
    if (s > 0.5f)
    {
        // A dim key colour gets the fixed light lamp colour and a bright one gets the accent ink,
        // so the lamp contrasts with the key under it.
        const auto lamp = perceivedBrightness (keyColour) < 0.75f ? juce::Colour (0xFFFFF8E6) : p.accentInk();
        g.setColour (lamp.withAlpha (0.35f));
        g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (lampCentre));
        g.setColour (lamp);
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (lampCentre));
    }
    else
    {
        g.setColour (p.text3.darker (0.1f));
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (lampCentre));
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.drawEllipse (juce::Rectangle<float> (4.5f, 4.5f).withCentre (lampCentre), 0.75f);
    }

    if (hasKeyboardFocus (false))
        drawFocusRing (g, face, 4.0f);

    // 11 px padding on each side, plus 8 px more kept clear on the right for the lamp.
    auto content = juce::Rectangle<float> (face.getX() + 11.0f, face.getY(),
                                           juce::jmax (juce::jmax (face.getWidth() - 22.0f, 0.0f) - 8.0f, 0.0f), face.getHeight());
    if (showIcon)
        strokeIcon (g, icon, takeIconSquare (content, 0.55f * face.getHeight()), p.text0, 1.8f);

    g.setColour (p.text0);
    g.setFont (uiFont (14.56f, s > 0.5f ? 2 : 1));
    // The content is snapped to whole pixels before the label is fitted into it.
    drawFittedLabel (g, labelCase (label), content.toNearestInt().toFloat(),
                     showIcon ? juce::Justification::centredLeft : juce::Justification::centred, 1, 0.85f);
}
} // namespace strake
