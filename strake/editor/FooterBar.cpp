/*
 * Shows, at the left of a footer strip, the help of whatever the pointer is over inside the
 * watched content, falling back to a host notice and then to a usage hint, with fixed-width items
 * packed in from the right edge. Mouse events from the whole watched tree set currentHelp, and
 * paint asks planText which string and font fit the box that getTextBox leaves to the left of the
 * items. getTextBox reads the items' positions, so resized must have placed them for the box to be
 * right.
 */
#include "strake/editor/FooterBar.h"

#include "strake/editor/Drawing.h"
#include "strake/editor/Fonts.h"
#include "strake/editor/Help.h"
#include "strake/editor/Palette.h"

namespace strake
{
namespace
{
// Picks the footer text size per skin; the small size is what planText falls back to when the text
// has to wrap.
juce::Font footerFont (bool small)
{
    switch (palette().skin)
    {
        case Skin::Umbra: return umbraFont (small ? 11.0f : 12.0f, 0);
        case Skin::Studio: return uiFont ((small ? 11.0f : 12.0f) * 1.12f, 0);
        case Skin::Instrument: return uiFont ((small ? 11.0f : 11.5f) * 1.12f, 0);
    }
    return uiFont (12.0f, 0);
}
} // namespace

FooterBar::FooterBar (juce::Component& watchedContent) : watched (watchedContent)
{
    // Listening with nested children included delivers events from every descendant, so
    // e.eventComponent is the component actually under the pointer.
    watched.addMouseListener (this, true);
}

FooterBar::~FooterBar()
{
    watched.removeMouseListener (this);
}

void FooterBar::addItem (juce::Component& item, int width)
{
    // Items keep their adding order; resized walks them in that order from the right edge
    // leftwards.
    items.emplace_back (&item, width);
    addAndMakeVisible (item);
    resized();
}

void FooterBar::mouseMove (const juce::MouseEvent& e)
{
    // Every move repeats the lookup, so the shown help follows the pointer even without a fresh
    // enter.
    mouseEnter (e);
}

void FooterBar::mouseEnter (const juce::MouseEvent& e)
{
    const auto help = findHelp (e.eventComponent);
    // Repaints only when the looked-up help changes, so steady movement over one control costs no
    // redraw.
    if (help != currentHelp)
    {
        currentHelp = help;
        repaint();
    }
}

void FooterBar::mouseExit (const juce::MouseEvent&)
{
    if (currentHelp.isNotEmpty())
    {
        currentHelp.clear();
        repaint();
    }
}

void FooterBar::setNotice (const juce::String& text)
{
    if (text != notice)
    {
        notice = text;
        repaint();
    }
}

void FooterBar::resized()
{
    const auto bounds = getLocalBounds();
    const auto inner = juce::jmax (0, bounds.getHeight() - 2);
    const auto itemHeight = juce::jmin (inner - 8, 22);
    // Items are centred in the height below the 2-pixel top border. With a height of 32: inner 30,
    // itemHeight 22, itemTop 6.
    const auto itemTop = bounds.getY() + (inner - itemHeight) / 2 + 2;
    auto room = juce::jmax (0, bounds.getWidth() - 16);

    for (auto& [component, width] : items)
    {
        const auto itemWidth = juce::jmin (width, room);
        component->setBounds (bounds.getX() + room - itemWidth + 8, itemTop, itemWidth, itemHeight);
        // Each item takes the rightmost free room, then leaves a gap of up to 8. With width 400:
        // room 384, a 100-wide item sits at 292..392, room drops to 276, and a 60-wide item then
        // sits at 224..284. Hidden items are placed too, so they keep their slot; once room runs
        // out, later items get zero width.
        room -= itemWidth + juce::jmin (room - itemWidth, 8);
    }
    repaint();
}

juce::Rectangle<int> FooterBar::getTextBox() const
{
    const auto bounds = getLocalBounds();
    const auto left = bounds.getX() + 14;
    auto width = juce::jmax (0, bounds.getWidth() - 28);
    // Reverse order reaches the leftmost item first; the text stops 12 pixels before the leftmost
    // visible item, or 14 pixels from the right edge when none is visible.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
    {
        if (it->first->isVisible())
        {
            width = juce::jmax (0, it->first->getX() - 12 - left);
            break;
        }
    }
    // Below 90 pixels no text is drawn at all.
    if (width < 90)
        return {};
    return { left, bounds.getY() + 2, width, juce::jmax (0, bounds.getHeight() - 2) };
}

void FooterBar::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto w = (float) getWidth();
    if (p.skin == Skin::Instrument)
    {
        g.setColour (p.text0);
        g.fillRect (0.0f, 1.0f, w, 1.5f);
    }
    else
    {
        g.fillAll (p.background0.withAlpha (0.7f));
        g.setColour (p.line0);
        g.fillRect (0.0f, 0.0f, w, 1.0f);
    }

    const auto box = getTextBox();
    if (box.isEmpty())
        return;

    const auto plan = planText (box.getWidth());
    // The fallback hint is drawn in text2; help or a notice in text1.
    g.setColour (currentHelp.isEmpty() && notice.isEmpty() ? p.text2 : p.text1);
    g.setFont (plan.font);
    if (plan.wraps)
        drawFittedLabel (g, plan.text, box.toFloat(), juce::Justification::centredLeft, 2, 1.0f);
    else
        drawShrunkText (g, plan.text, box.toFloat(), juce::Justification::centredLeft, true);
}

FooterBar::TextPlan FooterBar::planText (int boxWidth) const
{
    const auto fits = [boxWidth] (const juce::Font& font, const juce::String& text) {
        return (int) std::ceil (font.getStringWidthFloat (text)) <= boxWidth;
    };
    const auto showingHint = currentHelp.isEmpty() && notice.isEmpty();
    // Help under the pointer wins over the notice; the hint appears only when both are empty.
    const auto& shown = currentHelp.isNotEmpty() ? currentHelp : notice;
    TextPlan plan { showingHint ? juce::String (defaultHint) : shown, footerFont (false), false };
    // Only the hint has a shorter form; help and notices go straight to the wrap test.
    if (showingHint && ! fits (plan.font, plan.text))
        plan.text = shortHint;
    // Text that still overflows at full size switches to the small font and two wrapped lines;
    // rounding the width up keeps a fractional overflow from counting as a fit.
    if (! fits (plan.font, plan.text))
    {
        plan.font = footerFont (true);
        plan.wraps = true;
    }
    return plan;
}
} // namespace strake
