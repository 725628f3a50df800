/*
 * Declares the framework's LookAndFeel_V4 subclass, which replaces the drawing of buttons, text
 * editors, alert windows, popup menus, the corner resizer and tooltips, and re-routes the default
 * sans-serif typeface. Its colour identifiers hold a copy of the palette taken by applyPalette, so
 * applyPalette must run again after the palette changes. The draw overrides read the palette
 * directly every time they paint.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace strake
{
// The one look and feel of the framework, shared by every open editor and installed as the
// desktop default; it draws from the process-wide palette.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Fills the colour identifiers from the palette as it stands at construction.
    LookAndFeel();

    // Re-reads the palette into the colour scheme and colour identifiers.
    void applyPalette();

    // Resolves only the default sans-serif font to the skin's typeface, and falls back to JUCE's
    // lookup when the cache has none.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    // Reports a fixed height and a width derived from the measured label, ignoring
    // standardMenuItemHeight.
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
};
} // namespace strake
