/*
 * Draws the framework's buttons, text editors, alert windows, popup menus, corner resizer and
 * tooltips in colours from the process-wide palette. The palette reaches JUCE by two routes.
 * applyPalette copies colours into JUCE colour identifiers, and those change only when it runs
 * again. Each draw method instead reads palette() while it paints, so it follows a skin change on
 * the next repaint. Fonts come from skinFont, and getTypefaceForFont swaps the default sans-serif
 * face for the skin's typeface from the font cache.
 */
#include "strake/editor/LookAndFeel.h"

#include "strake/editor/Drawing.h"
#include "strake/editor/Fonts.h"
#include "strake/editor/Palette.h"

namespace strake
{
LookAndFeel::LookAndFeel()
{
    // The colour identifiers must be filled before any component asks for them, so the constructor
    // runs the same step a skin change runs later.
    applyPalette();
}

void LookAndFeel::applyPalette()
{
    const auto& p = palette();
    const auto instrument = p.skin == Skin::Instrument;

    // The nine entries fill LookAndFeel_V4's scheme in its order: window background, widget
    // background, menu background, outline, default text, default fill, highlighted text,
    // highlighted fill and menu text. Setting the scheme resets every colour identifier, so it
    // must come before the setColour calls below, or it would overwrite them.
    setColourScheme ({ p.background1, p.background3, p.background4, p.line0, p.text0,
                       p.background4, p.background0, p.accent.primary, p.text0 });

    setColour (juce::PopupMenu::backgroundColourId, p.background4);
    setColour (juce::PopupMenu::textColourId, p.text0);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, p.popupHighlight());
    setColour (juce::PopupMenu::highlightedTextColourId, p.text0);
    setColour (juce::TextEditor::backgroundColourId, p.background0);
    setColour (juce::TextEditor::textColourId, p.text0);
    setColour (juce::TextEditor::highlightColourId, p.accentInk().withAlpha (0.35f));
    setColour (juce::TextEditor::outlineColourId, p.line1);
    setColour (juce::TextEditor::focusedOutlineColourId, p.accentInk());
    // The light Instrument skin draws its caret in the text colour; the dark skins draw it in the
    // primary accent.
    setColour (juce::CaretComponent::caretColourId, instrument ? p.text0 : p.accent.primary);
    setColour (juce::AlertWindow::backgroundColourId, p.background4);
    setColour (juce::AlertWindow::textColourId, p.text0);
    setColour (juce::AlertWindow::outlineColourId, p.line1);
    setColour (juce::TextButton::buttonColourId, p.background5);
    setColour (juce::TextButton::textColourOffId, p.text0);
    setColour (juce::TextButton::textColourOnId, p.text0);
    setColour (juce::ScrollBar::thumbColourId, p.line1);
    // Under Instrument the tooltip is inverted: text0 becomes its background and background4 its
    // text.
    setColour (juce::TooltipWindow::backgroundColourId, instrument ? p.text0 : p.background4);
    setColour (juce::TooltipWindow::textColourId, instrument ? p.background4 : p.text0);
    setColour (juce::TooltipWindow::outlineColourId, p.line1);
}

juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only fonts that ask for the platform's default sans-serif are re-routed; a font naming its
    // own typeface is resolved by JUCE as usual.
    if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return LookAndFeel_V4::getTypefaceForFont (font);

    auto& cache = FontCache::instance();
    juce::Typeface::Ptr face;
    // Umbra uses one condensed face whatever the font's bold flag; the other skins choose the
    // semi-bold or regular face by that flag.
    if (palette().skin == Skin::Umbra)
        face = cache.typeface (Face::RobotoCondensedMedium);
    else
        face = cache.typeface (font.isBold() ? Face::GeistSemiBold : Face::GeistRegular);
    // If the cache returns no typeface, JUCE's default lookup is used so text still renders.
    return face != nullptr ? face : LookAndFeel_V4::getTypefaceForFont (font);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    // The colour JUCE passes in is ignored. The fill comes from the palette and the button's
    // state, and a pressed state wins over hover.
    const auto& p = palette();
    const auto bounds = button.getLocalBounds().toFloat();
    if (p.isDark)
    {
        // The half-pixel inset keeps the 1 px outline inside the bounds and on whole pixels.
        const auto area = bounds.reduced (0.5f);
        g.setColour (down ? p.background4 : highlighted ? p.background6 : p.background5);
        g.fillRoundedRectangle (area, 5.0f);
        g.setColour (p.line1);
        g.drawRoundedRectangle (area, 5.0f, 1.0f);
        return;
    }

    // The light look leaves 1.5 px on the left, top and right and 4.5 px at the bottom; a 30 px
    // tall button gets a key area 24 px high starting at y = 1.5. Only this branch draws a focus
    // ring, because the dark branch has already returned.
    const juce::Rectangle<float> area (1.5f, 1.5f, bounds.getWidth() - 3.0f, bounds.getHeight() - 6.0f);
    drawRaisedKey (g, area, 4.0f, highlighted ? p.background6 : p.background5, down ? 0.7f : 0.0f);
    if (button.hasKeyboardFocus (false))
        drawFocusRing (g, area, 4.0f);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return skinFont (13.0f, 1);
}

void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (palette().background0);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto& p = palette();
    // The true argument counts focus held by a child of the editor, so the accent outline stays
    // while any part of it has focus.
    g.setColour (editor.hasKeyboardFocus (true) ? p.accentInk() : p.line1);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 5.0f, 1.0f);
}

void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                                juce::TextLayout& layout)
{
    const auto& p = palette();
    const auto bounds = window.getLocalBounds().toFloat();
    g.setColour (p.background4);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (p.line1);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);
    layout.draw (g, textArea.toFloat());
}

// The three alert fonts differ only in size and in skinFont's second argument.
juce::Font LookAndFeel::getAlertWindowTitleFont() { return skinFont (16.0f, 2); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return skinFont (14.0f, 0); }
juce::Font LookAndFeel::getAlertWindowFont() { return skinFont (13.5f, 0); }

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& p = palette();
    g.fillAll (p.background4);
    g.setColour (p.line1);
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable*, const juce::Colour*)
{
    const auto& p = palette();
    const auto x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(), h = (float) area.getHeight();
    // A separator is a 1 px line on the whole pixel row nearest the middle, inset 8 px from each
    // side.
    if (isSeparator)
    {
        g.setColour (p.line0);
        g.fillRect (x + 8.0f, y + std::floor (h / 2.0f), w - 16.0f, 1.0f);
        return;
    }

    // An inactive item never shows the hover fill, even when the menu reports it highlighted.
    if (isHighlighted && isActive)
    {
        g.setColour (p.popupHighlight());
        g.fillRoundedRectangle ({ x + 4.0f, y + 1.0f, w - 8.0f, h - 2.0f }, p.isDark ? 5.0f : 4.0f);
    }

    // The tick column starts 14 px in and is at most 12 px wide. The text starts 8 px after it and
    // stops 14 px from the right, so an item 200 px wide gets text starting at x + 34 and 152 px
    // wide. On very narrow items both widths clamp to zero instead of going negative.
    const auto tickWidth = juce::jmin (juce::jmax (0.0f, w - 28.0f), 12.0f);
    const juce::Rectangle<float> tickColumn (x + 14.0f, y, tickWidth, h);
    if (isTicked)
    {
        // A ticked item shows a 6 px dot centred in the tick column, gradient-filled on dark skins
        // and filled with accent ink on light ones.
        const auto dot = juce::Rectangle<float> (6.0f, 6.0f).withCentre (tickColumn.getCentre());
        if (p.isDark)
            g.setGradientFill (p.accentGradient (1.0f, dot.getTopLeft(), dot.getBottomRight()));
        else
            g.setColour (p.accentInk());
        g.fillEllipse (dot);
    }

    auto textArea = juce::Rectangle<float> (tickColumn.getRight() + 8.0f, y, juce::jmax (0.0f, x + w - 14.0f - tickColumn.getRight() - 8.0f), h);
    g.setColour (isActive ? p.text0 : p.text2);
    g.setFont (isTicked ? skinFont (13.0f, 2) : getPopupMenuFont());

    // The submenu arrow and the shortcut are alternatives, so an item with a submenu never shows
    // its shortcut.
    if (hasSubMenu)
    {
        // The chevron takes the rightmost 10 px away from the label's area. It is 6 px wide and 8
        // px tall and points right, and the label colour is set again after it is stroked.
        const auto arrowWidth = juce::jmin (textArea.getWidth(), 10.0f);
        const auto column = textArea.removeFromRight (arrowWidth);
        const auto ax = column.getCentreX() - 3.0f, ay = column.getCentreY() - 4.0f;
        juce::Path chevron;
        chevron.startNewSubPath (ax, ay);
        chevron.lineTo (ax + 6.0f, ay + 4.0f);
        chevron.lineTo (ax, ay + 8.0f);
        g.setColour (p.text1);
        g.strokePath (chevron, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (isActive ? p.text0 : p.text2);
    }
    else if (shortcutKeyText.isNotEmpty())
    {
        g.setColour (p.text2);
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, false);
        g.setColour (isActive ? p.text0 : p.text2);
    }

    // The final true lets an over-long label end in an ellipsis instead of running past its area.
    g.drawText (text, textArea, juce::Justification::centredLeft, true);
}

void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& name)
{
    g.setFont (skinFont (11.5f, 2));
    g.setColour (palette().text2);
    g.drawFittedText (name, area.getX() + 14, area.getY(), area.getWidth() - 28, area.getHeight() - 3,
                      juce::Justification::bottomLeft, 1);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return skinFont (13.0f, 0);
}

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 9;
        return;
    }
    // Items are 30 px tall whatever the menu's standard height. The width is measured in the
    // ticked font, so a label still fits once it is ticked. A text width of 100.2 px gives 101 +
    // 56 = 157, which covers the 48 px that drawPopupMenuItem takes for margins and the tick
    // column.
    idealHeight = 30;
    idealWidth = (int) std::ceil (skinFont (13.0f, 2).getStringWidthFloat (text)) + 56;
}

int LookAndFeel::getPopupMenuBorderSize()
{
    return 6;
}

void LookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    const auto& p = palette();
    // The Instrument skin draws no resize grip.
    if (p.skin == Skin::Instrument)
        return;

    // Three 2.4 px dots: one at (w - 6, h - 6) and one each 5 px to its left and above it. They
    // are brighter while the pointer is over the grip or dragging it.
    g.setColour (p.text1.withMultipliedAlpha (isMouseOver || isMouseDragging ? 0.9f : 0.45f));
    for (auto [dx, dy] : { std::pair { 0.0f, 0.0f }, { -5.0f, 0.0f }, { 0.0f, -5.0f } })
        g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre ({ (float) w - 6.0f + dx, (float) h - 6.0f + dy }));
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    const auto font = skinFont (12.5f, 0);
    // The width is the measured text plus 12 px on each side, capped at 360 px, so text 200 px
    // wide gives a 224 px tooltip. The height is the rounded-up font height plus 14.
    const auto width = juce::jmin ((int) std::ceil (font.getStringWidthFloat (tipText)) + 24, 360);
    const auto fontHeight = (int) std::ceil (font.getHeight());
    const auto height = fontHeight + 14;
    // The tip opens away from the pointer's half of parentArea. In the right half it ends 12 px
    // left of the pointer, otherwise it starts 24 px to the right. In the lower half its bottom
    // sits 6 px above the pointer, because it starts fontHeight + 20 up and is fontHeight + 14
    // tall; otherwise its top is 6 px below. The rectangle is then moved inside parentArea.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - width - 12 : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (fontHeight + 20) : screenPos.y + 6;
    return juce::Rectangle<int> (x, y, width, height).constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<float> ((float) width, (float) height);
    // The colours come from the tooltip identifiers, not straight from the palette, so the
    // Instrument inversion set in applyPalette applies here.
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.setFont (skinFont (12.5f, 0));
    // The 12 px side insets and 4 px top and bottom insets match the padding getTooltipBounds
    // added; text too long for the 360 px cap ends in an ellipsis.
    g.drawText (text, juce::Rectangle<int> (12, 4, width - 24, height - 8), juce::Justification::centredLeft, true);
}
} // namespace strake
