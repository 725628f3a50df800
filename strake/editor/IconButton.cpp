/*
 * Implements the icon button. A mouse release inside the bounds, a plain Return or an
 * accessibility press runs onClick while it is set and the button is available. A press itself
 * only sets the pressed look. Painting draws, in order, a hover fill, a focus ring and the icon,
 * which is dimmed while the button is unavailable.
 */
#include "strake/editor/IconButton.h"

#include "strake/editor/Drawing.h"
#include "strake/editor/Help.h"
#include "strake/editor/Palette.h"
#include "strake/editor/PressHandler.h"

namespace strake
{
bool isPlainReturn (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return key.getKeyCode() == juce::KeyPress::returnKey
           && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
}

IconButton::IconButton (const juce::Path& iconPath, const juce::String& help) : icon (iconPath)
{
    setHelp (*this, help);
    // The title is the help text up to, but not including, its first colon: "Undo: revert" gives
    // "Undo".
    setTitle (help.upToFirstOccurrenceOf (":", false, false));
}

void IconButton::mouseDown (const juce::MouseEvent&)
{
    // Only an enabled button takes on the pressed look.
    down = isEnabled();
    repaint();
}

void IconButton::mouseUp (const juce::MouseEvent& e)
{
    down = false;
    repaint();
    // Releasing outside the bounds cancels the click.
    if (getLocalBounds().contains (e.getPosition()) && canRun())
        onClick();
}

void IconButton::enablementChanged()
{
    // Also clears the pressed look, so a press that is cut off by disabling leaves no trace.
    hovered = down = false;
    repaint();
}

bool IconButton::keyPressed (const juce::KeyPress& key)
{
    if (! isPlainReturn (key))
        return false;
    if (canRun())
        onClick();
    // A plain Return is consumed even when the action cannot run.
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> IconButton::createAccessibilityHandler()
{
    return pressHandler (*this, juce::AccessibilityRole::button, [this] {
        // The accessibility press checks availability but not enablement.
        if (onClick != nullptr && available)
            onClick();
    });
}

void IconButton::paint (juce::Graphics& g)
{
    const auto& p = palette();
    // Insets the button by 1 pixel on each side, clamped at zero for tiny sizes.
    const auto box = getLocalBounds().toFloat().withSizeKeepingCentre (
        juce::jmax (0.0f, (float) getWidth() - 2.0f), juce::jmax (0.0f, (float) getHeight() - 2.0f));

    // A disabled button shows no hover, nor after it is enabled again until the pointer comes back.
    const auto lit = hovered && isEnabled();
    if (lit && available)
    {
        if (p.skin == Skin::Instrument)
            g.setColour (juce::Colours::black.withAlpha (down ? 0.12f : 0.06f));
        else
            g.setColour (p.background5.withMultipliedAlpha (down ? 1.0f : 0.7f));
        g.fillRoundedRectangle (box, 5.0f);
    }

    if (hasKeyboardFocus (false))
        drawFocusRing (g, box.withSizeKeepingCentre (juce::jmax (0.0f, box.getWidth() - 6.0f),
                                                     juce::jmax (0.0f, box.getHeight() - 6.0f)), 5.0f);

    const auto colour = ! available ? p.text3 : lit ? p.text0 : p.text1;
    // The icon is inset by 20% of the box height on each side: a 28-pixel box gives a 16.8-pixel
    // icon area.
    const auto inset = 0.2f * box.getHeight();
    strokeIcon (g, icon, box.withSizeKeepingCentre (juce::jmax (0.0f, box.getWidth() - 2.0f * inset),
                                                    juce::jmax (0.0f, box.getHeight() - 2.0f * inset)), colour, 1.7f);
}
} // namespace strake
