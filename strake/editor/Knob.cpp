/*
 * Implements the rotary parameter control. Every input (drag, wheel, keys, typed text, menu,
 * accessibility) ends in setNormalised, which clamps and filters the value and writes it through
 * the parameter attachment. The stored value changes only in parameterChanged, which the
 * attachment calls; it updates the eased shown value that painting reads, and a frame callback
 * steps the eases and repaints while they move. Layout depends on the skin and fills the dial,
 * caption and value areas that painting and the text entry use. With a backdrop, painting may go
 * through a cached image.
 */
#include "strake/editor/Knob.h"

#include "strake/editor/DevicePixels.h"
#include "strake/editor/Drawing.h"
#include "strake/editor/Fonts.h"
#include "strake/editor/KnobPainter.h"

#include <cmath>

namespace strake
{
namespace
{
// The pointer must travel this many pixels before an armed press becomes a drag.
constexpr float dragStartDistance = 3.0f;
// Upward pixels for a full 0-to-1 sweep; with Shift the same sweep takes ten times as far.
constexpr float dragRangePixels = 220.0f;

} // namespace

class Knob::ValueInterface : public juce::AccessibilityValueInterface
{
public:
    explicit ValueInterface (Knob& owner) : knob (owner) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return knob.value; }
    juce::String getCurrentValueAsString() const override { return knob.valueText(); }
    void setValue (double newValue) override { knob.setNormalised ((float) newValue); }
    void setValueAsString (const juce::String& text) override { knob.setNormalised (knob.parameter->getValueForText (text)); }
    // The step of 0.01 means one screen-reader increment moves the value by a hundredth.
    AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 0.01 }; }

private:
    Knob& knob;
};

Knob::Knob (juce::RangedAudioParameter& parameterToControl, juce::UndoManager* undoManager, const juce::String& captionText,
            Style dialStyle)
    : parameter (&parameterToControl),
      attachment (parameterToControl, [this] (float plain) { parameterChanged (plain); }, undoManager),
      caption (captionText),
      style (dialStyle),
      outsideClickWatcher ([this] (juce::Component* clicked) {
          // Closes the entry when a click lands anywhere other than the entry or its children.
          if (textEntry != nullptr && clicked != textEntry.get() && ! textEntry->isParentOf (clicked))
              closeTextEntry();
      })
{
    setWantsKeyboardFocus (true);
    // Clicking does not take focus; the knob gets keyboard focus only through focus navigation or
    // a direct grab.
    setMouseClickGrabsKeyboardFocus (false);
    setTitle (caption);
    wheelStep = wheel::defaultFor (parameterToControl);
    vblank.attach (this, [this] { advanceAnimation (juce::Time::getMillisecondCounterHiRes() * 0.001); });
    // Runs parameterChanged with the current value, so value is set before the shown value jumps
    // to it, and the first paint does not sweep up from zero.
    attachment.sendInitialUpdate();
    shownValue.jumpTo (value);
}

Knob::~Knob()
{
    // A knob destroyed mid-drag closes the gesture it opened.
    if (dragging)
        attachment.endGesture();
}

void Knob::parameterChanged (float plainValue)
{
    value = parameter->convertTo0to1 (plainValue);
    shownValue.target = value;
    // During a drag the shown value follows the pointer at once instead of easing behind it.
    if (dragging)
        shownValue.current = value;
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void Knob::setNormalised (float normalised, bool partOfGesture)
{
    // Clamps both before and after the filter, so neither the caller nor the filter can leave the
    // 0-to-1 range.
    auto target = juce::jlimit (0.0f, 1.0f, normalised);
    if (valueFilter)
        target = juce::jlimit (0.0f, 1.0f, valueFilter (target, parameter->getValue()));
    const auto plain = parameter->convertFrom0to1 (target);

    // A standalone change is one complete gesture; drag steps pass partOfGesture, so a whole drag
    // is one gesture, opened in mouseDrag and closed in mouseUp.
    if (! partOfGesture)
        attachment.beginGesture();
    attachment.setValueAsPartOfGesture (plain);
    if (onChange)
        onChange();
    if (! partOfGesture)
        attachment.endGesture();
}

void Knob::resetToDefault()
{
    // defaultValue gives a plain value, which is converted here; the parameter's default is
    // already normalised.
    setNormalised (defaultValue ? parameter->convertTo0to1 (defaultValue()) : parameter->getDefaultValue());
}

float Knob::angleFor (float normalised)
{
    // 0 maps to -135 degrees, 0.5 to 0 and 1 to +135; for example, 0.25 gives -67.5.
    return juce::degreesToRadians (normalised * 270.0f - 135.0f);
}

juce::String Knob::valueText() const
{
    if (valueTextOverride)
        if (auto text = valueTextOverride(); text.isNotEmpty())
            return text;
    return parameter->getText (parameter->getValue(), 32);
}

bool Knob::advanceAnimation (double now)
{
    // Turns absolute time into the step since the previous frame.
    const auto dt = frames.advance (now);
    const auto valueMoved = shownValue.step (dt);
    const auto hoverMoved = hover.step (dt);
    const auto dragMoved = drag.step (dt);
    // All three eases are stepped before they are combined, so the || cannot skip any of them.
    const auto moved = valueMoved || hoverMoved || dragMoved;
    if (moved)
        repaint();
    return moved;
}

//==============================================================================
void Knob::mouseEnter (const juce::MouseEvent&)
{
    // Hover eases in only while enabled, but always eases out.
    if (isEnabled())
        hover.target = 1.0f;
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    hover.target = 0.0f;
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    // Cleared first, so a menu or reset press can never start a drag.
    armed = false;
    if (e.mods.isPopupMenu())
        showMenu();
    else if (e.mods.isCtrlDown() || e.mods.isAltDown())
        resetToDefault();
    else
        armed = e.getNumberOfClicks() == 1;
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    const auto local = e.getEventRelativeTo (this);
    const auto screenPosition = localPointToGlobal (local.position);
    if (armed && ! dragging)
    {
        if (local.position.getDistanceFrom (local.mouseDownPosition) < dragStartDistance)
            return;
        dragging = true;
        dragAnchor = screenPosition;
        dragStartValue = value;
        dragFine = e.mods.isShiftDown();
        drag.target = 1.0f;
        attachment.beginGesture();
        // Hides the pointer and lets it move without stopping at the screen edge, so long drags
        // keep changing the value.
        e.source.enableUnboundedMouseMovement (true);
    }
    if (! dragging)
        return;

    const auto offset = screenPosition - dragAnchor;
    // Moving up adds value and moving right adds a quarter as much: 220 pixels up gives +1.0, 220
    // right gives +0.25, and fine scales both by 0.1.
    const auto deltaFor = [&] (bool fine) { return (offset.x * 0.25f - offset.y) / dragRangePixels * (fine ? 0.1f : 1.0f); };
    if (e.mods.isShiftDown() != dragFine)
    {
        // Re-anchor so that switching precision mid-drag does not make the value jump.
        dragFine = e.mods.isShiftDown();
        // Example: at value 0.5, 44 pixels up, switching to fine gives a delta of 0.02, so the
        // start becomes 0.48 and the value stays at 0.5.
        dragStartValue = value - deltaFor (dragFine);
    }
    setNormalised (dragStartValue + deltaFor (dragFine), true);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    armed = false;
    if (! dragging)
        return;
    dragging = false;
    drag.target = 0.0f;
    attachment.endGesture();
    e.source.enableUnboundedMouseMovement (false);
    // The pointer was hidden during the drag; it reappears on the knob.
    const auto home = dialArea.isEmpty() ? getLocalBounds().toFloat().getCentre() : dialArea.getCentre();
    auto pointer = e.source;
    pointer.setScreenPosition (localPointToGlobal (home));
}

void Knob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Only an unmodified double-click opens the entry; modified presses keep the meanings
    // mouseDown gave them.
    if (isEnabled() && ! e.mods.isPopupMenu() && ! e.mods.isRightButtonDown() && ! e.mods.isAltDown() && ! e.mods.isCtrlDown())
        showTextEntry();
}

void Knob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled())
    {
        // A disabled knob hands the wheel event to the base class, which passes it up to enclosing
        // components.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    // The counter gathers partial wheel movement into whole notches.
    const auto whole = wheelNotches.take (wheel);
    if (whole == 0)
        return;

    const auto direction = whole > 0 ? 1 : -1;
    const auto fine = e.mods.isShiftDown();
    const auto& range = parameter->getNormalisableRange();
    auto next = value;
    for (int notch = 0; notch < std::abs (whole); ++notch)
    {
        if (wheelStep)
        {
            // Steps that land on the same normalised value (a snapping range) are taken again.
            auto plain = parameter->convertFrom0to1 (next);
            auto stepped = next;
            // Repeats the step from the last candidate up to 64 times, stopping when it stops
            // moving or when the normalised value changes by at least 0.000001.
            for (int attempt = 0; attempt < 64; ++attempt)
            {
                const auto candidate = juce::jlimit (range.start, range.end, wheelStep (plain, direction, fine));
                if (candidate == plain)
                    break;
                plain = candidate;
                stepped = parameter->convertTo0to1 (plain);
                if (std::abs (stepped - next) >= 0.000001f)
                    break;
            }
            next = stepped;
        }
        else
        {
            // Each notch moves by the fallback step (0.04 by default), or an eighth of that with
            // Shift: 0.005.
            next += (float) direction * wheelFallbackStep * (fine ? 0.125f : 1.0f);
        }
        // Clamped per notch, so notches past an end do nothing.
        next = juce::jlimit (0.0f, 1.0f, next);
    }

    // Writes once for the whole burst, making it a single gesture and undo step.
    if (next != value)
        setNormalised (next);
}

void Knob::enablementChanged()
{
    if (! isEnabled())
    {
        if (dragging)
        {
            attachment.endGesture();
            // There is no event here to name the dragging source, so the main mouse source is
            // released.
            juce::Desktop::getInstance().getMainMouseSource().enableUnboundedMouseMovement (false);
        }
        armed = dragging = false;
        hover.target = drag.target = 0.0f;
        closeTextEntry();
    }
    repaint();
}

bool Knob::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    // Arrow keys move 2% of the range, or 0.5% with Shift; Page Up and Page Down move 10%.
    const auto step = key.getModifiers().isShiftDown() ? 0.005f : 0.02f;
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
        resetToDefault();
    else if (code == juce::KeyPress::returnKey)
        showTextEntry();
    else if (code == juce::KeyPress::pageUpKey)
        setNormalised (value + 0.1f);
    else if (code == juce::KeyPress::pageDownKey)
        setNormalised (value - 0.1f);
    else if (code == juce::KeyPress::endKey)
        setNormalised (1.0f);
    else if (code == juce::KeyPress::homeKey)
        setNormalised (0.0f);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        setNormalised (value + step);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        setNormalised (value - step);
    else
        return false;
    return true;
}

void Knob::focusGained (FocusChangeType)
{
    repaint();
}

void Knob::focusLost (FocusChangeType)
{
    repaint();
}

//==============================================================================
void Knob::showTextEntry()
{
    if (! isEnabled() || textEntry != nullptr)
        return;

    textEntry = std::make_unique<juce::TextEditor>();
    auto* entry = textEntry.get();
    entry->setFont (valueFont (13.0f, 2));
    entry->setJustification (juce::Justification::centred);
    // The box is only 20 pixels high and as narrow as the knob: the text needs all of it.
    entry->setIndents (1, 0);
    entry->setBorder (juce::BorderSize<int> (1));
    // Shows the parameter's own text rather than the override, so the same parameter parses it
    // back.
    entry->setText (parameter->getText (parameter->getValue(), 32), false);
    entry->setSelectAllWhenFocused (true);
    entry->selectAll();
    // The entry is at most 84 pixels wide and centred on the value box.
    const auto width = juce::jmin (getWidth(), 84);
    entry->setBounds (juce::Rectangle<int> (width, 20).withCentre (valueArea.getCentre()));
    entry->setTitle (caption);

    // Return applies the text and then closes; Escape and focus loss close without applying.
    entry->onReturnKey = [this, entry] {
        applyTypedValue (entry->getText());
        closeTextEntry();
    };
    entry->onEscapeKey = [this] { closeTextEntry(); };
    entry->onFocusLost = [this] { closeTextEntry(); };

    // The watcher is registered only while an entry exists; destroyTextEntry unregisters it.
    outsideClickWatcher.setRegistered (true);
    addAndMakeVisible (*entry);
    entry->grabKeyboardFocus();
    repaint();
}

void Knob::closeTextEntry()
{
    if (textEntry == nullptr)
        return;
    // Posted, so the entry is never destroyed inside its own callback.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<Knob> (this), entry = textEntry.get()] {
        // Drops the request if the knob was deleted before the posted call runs.
        if (safeThis != nullptr)
            safeThis->destroyTextEntry (entry);
    });
}

void Knob::destroyTextEntry (juce::TextEditor* entry)
{
    // Requests for an entry that is already gone no longer match and do nothing, so Return
    // followed by a focus loss destroys the entry once.
    if (textEntry.get() != entry)
        return;
    outsideClickWatcher.setRegistered (false);
    textEntry.reset();
    repaint();
}

bool Knob::applyTypedValue (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! isEnabled())
        return false;

    const auto isFloat = dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr;
    // For float parameters, text with no digit goes to the parser only if it contains "inf" or the
    // other accepted marker.
    if (isFloat && ! trimmed.containsAnyOf ("0123456789") && ! trimmed.containsIgnoreCase ("inf")
        && ! trimmed.contains (juce::CharPointer_UTF8 ("\xe2\x88\x9e")))
        return false;

    setNormalised (parameter->getValueForText (trimmed));
    return true;
}

bool Knob::isPasteable (const juce::String& clipboardText)
{
    const auto trimmed = clipboardText.trim();
    // For example, "-6.0 dB" passes, but an empty clipboard or text of 24 or more characters does
    // not.
    return trimmed.length() < 24 && trimmed.containsAnyOf ("0123456789");
}

juce::PopupMenu Knob::createMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (parameter->getName (64));
    menu.addItem (1, defaultValue ? "Reset" : "Reset to default");
    menu.addItem (2, "Enter value...");
    menu.addSeparator();
    menu.addItem (3, "Copy value");
    // Paste is greyed out unless the clipboard holds pasteable text at the moment the menu is
    // built.
    menu.addItem (4, "Paste value", isPasteable (juce::SystemClipboard::getTextFromClipboard()));
    return menu;
}

void Knob::handleMenuResult (int itemId)
{
    switch (itemId)
    {
        case 1: resetToDefault(); break;
        case 2: showTextEntry(); break;
        // Copies valueText, so an override's text is copied instead of the parameter's.
        case 3: juce::SystemClipboard::copyTextToClipboard (valueText()); break;
        case 4: applyTypedValue (juce::SystemClipboard::getTextFromClipboard()); break;
        default: break;
    }
}

void Knob::showMenu()
{
    // The SafePointer drops the result if the knob is gone when the menu returns.
    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                [safeThis = juce::Component::SafePointer<Knob> (this)] (int result) {
                                    if (safeThis != nullptr)
                                        safeThis->handleMenuResult (result);
                                });
}

std::unique_ptr<juce::AccessibilityHandler> Knob::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::showMenu, [this] { showMenu(); }),
        juce::AccessibilityHandler::Interfaces { std::make_unique<ValueInterface> (*this) });
}

//==============================================================================
void Knob::resized()
{
    const auto b = getLocalBounds();
    const auto w = b.getWidth(), h = b.getHeight();
    switch (palette().skin)
    {
        case Skin::Umbra:
        {
            // Compact Umbra gives the whole bounds to the value box, with no dial or caption.
            if (compact)
            {
                valueArea = b;
                captionArea = {};
                dialArea = {};
                return;
            }
            captionArea = b.withHeight (juce::jmin (h, 16));
            const auto below = b.withTop (captionArea.getBottom());
            const auto boxWidth = juce::jmax (juce::jmin (w - 4, 58), 0);
            // The 19-pixel box sits at the bottom; if less room remains below the caption, it is
            // centred on that room and overflows it. With 9 pixels, it starts 5 pixels above.
            const auto boxTop = below.getHeight() >= 19 ? below.getBottom() - 19 : below.getY() - (19 - below.getHeight()) / 2;
            valueArea = juce::Rectangle<int> (b.getCentreX() - boxWidth / 2, boxTop, boxWidth, 19);
            const auto space = juce::Rectangle<int> (b.getX(), below.getY(), w, juce::jmax (boxTop - 4 - below.getY(), 0)).toFloat();
            // The dial is a square capped at 64 pixels and the width, placed between the caption
            // and 4 pixels above the box.
            const auto u = juce::jmin (space.getHeight(), (float) w, 64.0f);
            dialArea = space.withSizeKeepingCentre (u, u);
            return;
        }
        case Skin::Studio:
        {
            // Keeps 36 pixels at the bottom for the 17-pixel caption and value rows; the dial is
            // the largest centred square above them.
            const auto top = b.withHeight (juce::jmax (h - 36, 0)).toFloat();
            const auto f = juce::jmax (juce::jmin (top.getHeight(), (float) w), 0.0f);
            dialArea = top.withSizeKeepingCentre (f, f);
            captionArea = { b.getX(), b.getY() + h - 36, w, 17 };
            valueArea = captionArea.translated (0, 17);
            return;
        }
        case Skin::Instrument:
        {
            static constexpr float limits[] = { 100.0f, 70.0f, 52.0f };
            // Example: size class 1, 120 by 150 gives min(70, 114, 120) = 70.
            const auto d = juce::jmax (juce::jmin (limits[juce::jlimit (0, 2, sizeClass)], (float) (h - 36), (float) w), 0.0f);
            // Centres the dial, a 4-pixel gap and the 34 pixels of text vertically: h 150 and d 70
            // give (150 - 108) / 2 = 21.
            const auto blockTop = (float) b.getY() + ((float) h - (d + 4.0f + 34.0f)) * 0.5f;
            dialArea = { (float) b.getCentreX() - d * 0.5f, blockTop, d, d };
            captionArea = { b.getX(), juce::roundToInt (blockTop + d + 4.0f), w, 17 };
            valueArea = captionArea.translated (0, 17);
            return;
        }
    }
}

void Knob::paint (juce::Graphics& g)
{
    if (paintsThroughLayer (g))
        paintThroughLayer (g);
    else
        paintKnob (g);
}

// Only a knob on whole device pixels, at the device's own scale rather than one a live resize
// holds, lands 1:1. The placement and scales do not depend on the context's origin.
bool Knob::paintsThroughLayer (juce::Graphics& g)
{
    if (backdrop.paint == nullptr)
        return false;
    const auto placement = devicePlacementFor (g, *this);
    const auto scale = placement.scale;
    const auto whole = [] (float v) { return std::abs (v - std::round (v)) < 0.001f; };
    // Compares with a 0.001 tolerance; a 101-pixel-wide knob at scale 1.5 spans 151.5 device
    // pixels and is drawn directly.
    return std::abs (renderScaleFor (g, *this, 0.5f, 4.0f) - scale) <= 0.001f && whole (placement.origin.x)
        && whole (placement.origin.y) && whole ((float) getWidth() * scale) && whole ((float) getHeight() * scale);
}

// Copies the knob from its layer, rendering that first if anything shown changed.
void Knob::paintThroughLayer (juce::Graphics& g)
{
    const auto placement = devicePlacementFor (g, *this);
    const auto scale = placement.scale;

    // Holds the eases' current values, so each moving frame renders again, while settled frames
    // only copy the layer.
    LayerKey key { scale, shownValue.current, hover.current, drag.current,
                   isEnabled(), hasKeyboardFocus (false), textEntry != nullptr, compact,
                   showValueBox, (int) palette().skin, backdrop.version ? backdrop.version() : 0, valueText() };
    const auto width = juce::roundToInt ((float) getWidth() * scale);
    const auto height = juce::roundToInt ((float) getHeight() * scale);
    if (layer.getWidth() != width || layer.getHeight() != height || ! (key == layerKey))
    {
        // A new size allocates a cleared image; the same size is cleared, so nothing from the last
        // render shows through.
        if (layer.getWidth() != width || layer.getHeight() != height)
            layer = juce::Image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
        else
            layer.clear (layer.getBounds());
        juce::Graphics layerGraphics (layer);
        layerGraphics.addTransform (juce::AffineTransform::scale (scale));
        {
            // Scoped, so any clip or state the backdrop sets does not reach the knob's drawing.
            juce::Graphics::ScopedSaveState surface (layerGraphics);
            backdrop.paint (layerGraphics);
        }
        paintKnob (layerGraphics);
        layerKey = std::move (key);
    }
    drawLayer (g, placement, layer, scale);
}

void Knob::paintKnob (juce::Graphics& g)
{
    const auto disabled = ! isEnabled();
    // Draws the whole disabled knob at 40% opacity through one layer, so overlapping parts do not
    // darken each other.
    if (disabled)
        g.beginTransparencyLayer (0.4f);

    // A painter whose skin differs from the palette's falls back to the arc dial.
    if (painter != nullptr && painter->skin() == palette().skin)
        painter->paint (g, *this);
    else
        paintArcDial (g);

    if (disabled)
        g.endTransparencyLayer();
}

juce::Colour Knob::dialAccent() const
{
    // Dark palettes use primary; light ones use onLight unless it is transparent.
    if (customAccent.has_value())
        return palette().isDark ? customAccent->primary : customAccent->onLight.isTransparent() ? customAccent->primary : customAccent->onLight;
    return palette().accentInk();
}

// The Studio and Instrument dial: a track, the value arc in the accent, a body and a pointer.
void Knob::paintArcDial (juce::Graphics& g)
{
    const auto& p = palette();
    const auto c = dialArea.getCentre();
    const auto outer = dialArea.getWidth() * 0.5f - 2.0f;
    // Radii of 4 or less skip the dial, but the caption and value still draw.
    if (outer > 4.0f)
    {
        // Thickness is 9% of the radius, at least 2.5: outer 30 gives 2.7.
        const auto thickness = juce::jmax (2.5f, outer * 0.09f);
        const auto arcRadius = outer - thickness * 0.5f;
        // fromCentre starts the arc at 0, straight up, so values below 0.5 draw leftward.
        const auto start = style == Style::fromCentre ? 0.0f : angleFor (0.0f);
        const auto angle = angleFor (shownValue.current);
        const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        juce::Path track;
        track.addCentredArc (c.x, c.y, arcRadius, arcRadius, 0.0f, angleFor (0.0f), angleFor (1.0f), true);
        g.setColour (p.line1);
        g.strokePath (track, stroke);

        // Skips an arc that would have no length, as at 0.5 when drawing from the centre.
        if (std::abs (angle - start) > 0.001f)
        {
            juce::Path arc;
            arc.addCentredArc (c.x, c.y, arcRadius, arcRadius, 0.0f, start, angle, true);
            // Alpha rises from 0.85 to 1 with hover or drag, whichever is higher.
            g.setColour (dialAccent().withMultipliedAlpha (0.85f + 0.15f * juce::jmax (hover.current, drag.current)));
            g.strokePath (arc, stroke);
        }

        const auto body = juce::Rectangle<float> (2.0f, 2.0f).withCentre (c).withSizeKeepingCentre (2.0f * (outer - thickness - 3.0f),
                                                                                                     2.0f * (outer - thickness - 3.0f));
        g.setGradientFill ({ p.background6, body.getTopLeft(), p.background4, body.getBottomRight(), false });
        g.fillEllipse (body);
        g.setColour (p.line0.interpolatedWith (p.line1, hover.current));
        g.drawEllipse (body, 1.0f);

        const auto bodyRadius = body.getWidth() * 0.5f;
        const juce::Line<float> pointer (c.getPointOnCircumference (bodyRadius * 0.3f, angle),
                                         c.getPointOnCircumference (bodyRadius * 0.85f, angle));
        g.setColour (p.text0);
        g.drawLine (pointer, juce::jmax (2.0f, bodyRadius * 0.09f));

        if (hasKeyboardFocus (false))
            drawFocusRing (g, dialArea.reduced (3.0f), dialArea.getWidth() * 0.5f - 3.0f);
    }

    // Caption and value sizes: Studio, then Instrument by size class.
    static constexpr float textSizes[4][2] = { { 12.0f, 13.0f }, { 14.0f, 15.0f }, { 12.5f, 13.5f }, { 12.0f, 12.5f } };
    // Row 0 serves every skin other than Instrument; rows 1 to 3 are Instrument size classes 0 to
    // 2.
    const auto& sizes = textSizes[p.skin == Skin::Instrument ? 1 + juce::jlimit (0, 2, sizeClass) : 0];

    g.setColour (p.text1);
    g.setFont (uiFont (sizes[0], 1));
    drawShrunkText (g, caption, captionArea.toFloat(), juce::Justification::centred, true);

    // The value text is hidden while typing, since the entry sits over the value box.
    if (showValueBox && textEntry == nullptr)
    {
        g.setColour (p.text0);
        g.setFont (valueFont (sizes[1], 2));
        drawShrunkText (g, valueText(), valueArea.toFloat(), juce::Justification::centred, true);
    }
}
} // namespace strake
