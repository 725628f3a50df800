/*
 * Implements a square push key that acts on a mouse click, a plain Return or an accessibility
 * press, each of which goes to press(). press() does nothing while the key is disabled; otherwise
 * it runs onPress, repaints and announces a value change. Painting calls isOn on every pass to
 * pick the lit or unlit look. A lit face is smaller, shifted and darker, with a weaker shadow and
 * highlight. Whether isOn is set decides, when the accessibility handler is created, between a
 * plain button and a checkable toggle.
 */
#include "strake/umbra/PearlKey.h"

#include "strake/editor/Drawing.h"
#include "strake/editor/IconButton.h"
#include "strake/editor/PressHandler.h"
#include "strake/umbra/ShadowCache.h"
#include "strake/umbra/UmbraDrawing.h"

namespace strake::umbra
{
PearlKey::PearlKey (const juce::Path& keyIcon, const juce::String& title)
    : icon (keyIcon)
{
    setTitle (title);
}

void PearlKey::press()
{
    // The check sits here, so mouse, keyboard and screen-reader presses are all blocked alike
    // while disabled.
    if (! isEnabled())
        return;
    if (onPress)
        onPress();
    // The repaint comes after onPress, so any change it made to what isOn reports shows at once.
    repaint();
    announceValueChange (*this);
}

void PearlKey::mouseDown (const juce::MouseEvent&)
{
    press();
}

bool PearlKey::keyPressed (const juce::KeyPress& key)
{
    // Only keys that isPlainReturn accepts press the key; any other key returns false and is left
    // for other handlers.
    if (! isPlainReturn (key))
        return false;
    press();
    return true;
}

void PearlKey::paint (juce::Graphics& g)
{
    // Not drawn by the design; dimmed like the framework's chips so a disabled key reads as one.
    const auto disabled = ! isEnabled();
    if (disabled)
        g.beginTransparencyLayer (0.4f);

    // An unset isOn counts as off.
    const auto on = isOn && isOn();
    const auto hover = hovered ? 1.0f : 0.0f;
    const auto key = getLocalBounds().toFloat().reduced (2.5f);

    juce::Path shadow;
    shadow.addRectangle (key.translated (1.5f, 3.0f));
    // A lit key casts a fainter shadow, so it reads as pushed in.
    drawCachedShadow (g, shadow, juce::Colours::black.withAlpha (on ? 0.4f : 0.8f), 3, {}, "key");

    g.setColour (juce::Colour (0xFF0B0B0D));
    g.fillRect (key.expanded (1.5f));

    // The lit face moves 0.5 right and 1.3 down and shrinks by 1 each way, clamped at zero for
    // tiny keys; e.g. a 30x30 key area gives a 25x25 key and a 24x24 face.
    const auto face = on ? juce::Rectangle<float> (key.getX() + 0.5f, key.getY() + 1.3f, juce::jmax (key.getWidth() - 1.0f, 0.0f),
                                                   juce::jmax (key.getHeight() - 1.0f, 0.0f))
                         : key;
    juce::ColourGradient gradient (on ? juce::Colour (0xFFD0D0D6) : juce::Colours::white, face.getTopLeft(),
                                   on ? juce::Colour (0xFF8A8A92) : juce::Colour (0xFFA6A6AE), face.getBottomRight(), false);
    gradient.addColour (0.5, (on ? juce::Colour (0xFFC4C4CA) : juce::Colour (0xFFE8E8EC)).brighter (0.08f * hover));
    g.setGradientFill (gradient);
    g.fillRect (face);

    // Light top and left edges with dark right and bottom edges make the bevel; the highlight
    // weakens while lit.
    g.setColour (juce::Colours::white.withAlpha (on ? 0.4f : 0.9f));
    g.drawLine (face.getX() + 0.5f, face.getBottom(), face.getX() + 0.5f, face.getY() + 0.5f, 1.0f);
    g.drawLine (face.getX() + 0.5f, face.getY() + 0.5f, face.getRight(), face.getY() + 0.5f, 1.0f);
    g.setColour (juce::Colour (60, 60, 70).withAlpha (0.6f));
    g.drawLine (face.getRight() - 0.5f, face.getY(), face.getRight() - 0.5f, face.getBottom() - 0.5f, 1.0f);
    g.drawLine (face.getRight() - 0.5f, face.getBottom() - 0.5f, face.getX(), face.getBottom() - 0.5f, 1.0f);

    // The icon is inset by 17% of the face width on every side.
    strokeIcon (g, icon, face.reduced (0.17f * face.getWidth()), juce::Colour (0xFF141416), 2.0f);
    drawUmbraFocus (g, *this, 2.0f);

    if (disabled)
        g.endTransparencyLayer();
}

std::unique_ptr<juce::AccessibilityHandler> PearlKey::createAccessibilityHandler()
{
    // Without isOn the key is a plain button; with it, the key is a toggle whose checked state is
    // read on demand.
    if (! isOn)
        return std::make_unique<PressHandler> (*this, juce::AccessibilityRole::button, [this] { press(); });

    return std::make_unique<PressHandler> (*this, juce::AccessibilityRole::toggleButton, [this] { press(); }, [this] {
        const auto state = juce::AccessibleState().withCheckable();
        return isOn && isOn() ? state.withChecked() : state;
    });
}
} // namespace strake::umbra
