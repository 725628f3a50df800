/*
 * Draws and drives a glass dropdown whose content and behaviour come entirely from std::function
 * hooks set by its owner. A mouse down, the Return key and the accessibility press all go through
 * showMenu, which asks buildMenu to fill a fresh popup each time. Arrow keys go through step,
 * which uses getIndex, getCount and setIndex to move the choice while clamping it to the list.
 * paint draws the glass, a chevron at the right and the value text, split into number and unit.
 */
#include "strake/umbra/GlassDropdown.h"

#include "strake/editor/Drawing.h"
#include "strake/editor/PressHandler.h"
#include "strake/umbra/UmbraDrawing.h"

namespace strake::umbra
{
namespace
{
const juce::Path& chevron()
{
    static const juce::Path path = [] {
        juce::Path p;
        p.startNewSubPath (6.0f, 9.0f);
        p.lineTo (12.0f, 15.0f);
        p.lineTo (18.0f, 9.0f);
        return p;
    }();
    return path;
}
} // namespace

SplitValueText splitValueText (const juce::String& text)
{
    const auto space = text.indexOfChar (' ');
    // The text before the first space counts as a number only if it is not empty and holds just
    // digits and points. For example, "12.5 ms" gives {"12.5", "MS"}, while "-12 dB" fails on the
    // minus and stays whole as "-12 DB"; text with no space also stays whole.
    if (space >= 1 && text.substring (0, space).containsOnly ("0123456789."))
        return { text.substring (0, space).toUpperCase(), text.substring (space + 1).toUpperCase() };
    return { text.toUpperCase(), {} };
}

void GlassDropdown::showMenu()
{
    if (! isEnabled() || ! buildMenu)
        return;
    juce::PopupMenu menu;
    buildMenu (menu);
    // The menu opens asynchronously, so the event handler returns at once, and it is never
    // narrower than the control.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()));
}

void GlassDropdown::mouseDown (const juce::MouseEvent&)
{
    showMenu();
}

bool GlassDropdown::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey)
    {
        showMenu();
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)
        return step (-1);
    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey)
        return step (1);
    return false;
}

bool GlassDropdown::step (int delta)
{
    if (! getIndex || ! getCount || ! setIndex)
        return false;
    const auto current = getIndex();
    // With 5 items, index 4 plus 1 clamps back to 4, so setIndex is not called; with a count of 0
    // the upper bound becomes 0.
    const auto next = juce::jlimit (0, juce::jmax (getCount() - 1, 0), current + delta);
    if (next != current)
        setIndex (next);
    return true;
}

void GlassDropdown::paint (juce::Graphics& g)
{
    const auto glass = getLocalBounds().toFloat().reduced (1.0f);
    drawGlassBox (g, glass, finish ? finish() : Finish::Purple);

    const auto alpha = ! isEnabled() ? 0.4f : hovered ? 1.0f : 0.95f;
    auto content = glass.reduced (7.2f, 0.0f);

    // s is the chevron's slot, at most 8.8 wide; when the content is narrower, the box's left edge
    // is moved left by half the shortfall, and the slot is then cut from the text area.
    const auto s = juce::jmin (content.getWidth(), 8.8f);
    const auto chevronBox = juce::Rectangle<float> (content.getRight() - s + (s - 8.8f) * 0.5f,
                                                    content.getCentreY() - 4.4f, 8.8f, 8.8f);
    strokeIcon (g, chevron(), chevronBox, colours::pearl.withAlpha (0.8f * alpha), 1.6f);
    content.setWidth (content.getWidth() - s);

    const auto text = splitValueText (getText ? getText() : juce::String());
    drawValueText (g, content, text.number, 14.0f, text.unit, alpha, true, colours::glassText);
    drawUmbraFocus (g, *this, 3.5f);
}

std::unique_ptr<juce::AccessibilityHandler> GlassDropdown::createAccessibilityHandler()
{
    return std::make_unique<PressHandler> (
        *this, juce::AccessibilityRole::comboBox, [this] { showMenu(); }, nullptr,
        juce::AccessibilityHandler::Interfaces (std::make_unique<TextValue> ([this] { return getText ? getText() : juce::String(); })));
}
} // namespace strake::umbra
