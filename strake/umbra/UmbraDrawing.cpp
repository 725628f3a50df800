/*
 * Paints the umbra look's recessed value windows, engraved captions, number-with-unit readouts and
 * focus outlines. Captions and value text first measure at their normal tracking and size. If the
 * text is too wide, they drop the tracking, then shrink the font by a bounded factor.
 * drawValueText gets all its fonts and positions from layoutValueText. The Umbra skin picks the
 * condensed font; other skins use uiFont enlarged by 1.12.
 */
#include "strake/umbra/UmbraDrawing.h"

#include "strake/editor/Drawing.h"
#include "strake/editor/Fonts.h"
#include "strake/editor/Palette.h"
#include "strake/umbra/ShadowCache.h"

namespace strake::umbra
{
namespace
{
bool isUmbra()
{
    return palette().skin == Skin::Umbra;
}

// Caption width without the tracking after the last letter.
float captionWidth (const juce::Font& font, const juce::String& text)
{
    // getStringWidthFloat includes tracking after the last letter, one kerning factor times the
    // height. At height 10 and factor 0.08, that is 0.8 px.
    return font.getStringWidthFloat (text) - font.getExtraKerningFactor() * font.getHeight();
}
} // namespace

void drawGlassBox (juce::Graphics& g, juce::Rectangle<float> area, Finish finish)
{
    const auto& f = finishColours (finish);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // A dark rim one pixel wider than the box, drawn under it.
    g.fillRoundedRectangle (area.expanded (1.0f), 3.5f);

    juce::Path box;
    box.addRoundedRectangle (area, 2.5f);
    g.setGradientFill ({ f[12], area.getTopLeft(), f[13], area.getBottomLeft(), false });
    g.fillPath (box);
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (box);
        juce::Path frame;
        frame.addRectangle (area.expanded (8.0f));
        frame.addRoundedRectangle (area.expanded (1.0f), 3.0f);
        // Even-odd winding fills only the ring between the large rectangle and the rounded hole.
        // Its shadow, offset 2 px down and clipped to the box, reads as an inner shadow along the
        // top edge.
        frame.setUsingNonZeroWinding (false);
        drawCachedShadow (g, frame, juce::Colours::black.withAlpha (0.9f), 6, { 0, 2 }, "glass");
        // A faint sheen that fades out 40% of the way across and down from the top-left corner.
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.07f), area.getTopLeft(), juce::Colours::transparentWhite,
                             area.getTopLeft() + juce::Point<float> (0.4f * area.getWidth(), 0.4f * area.getHeight()), false });
        g.fillPath (box);
    }

    g.setColour (f[3].withAlpha (0.22f));
    g.drawLine (area.getX() + 3.0f, area.getBottom() + 1.2f, area.getRight() - 3.0f, area.getBottom() + 1.2f, 0.8f);
}

void drawCaption (juce::Graphics& g, const juce::String& text, float centreX, float baselineY, float size, float alpha,
                  float maximumWidth)
{
    const auto upper = text.toUpperCase();
    auto font = (isUmbra() ? condensedFont (size, 3) : uiFont (size * 1.12f, 3)).withExtraKerningFactor (0.08f);
    auto width = captionWidth (font, upper);
    // Without a positive maximumWidth the caption is never adjusted.
    if (maximumWidth > 0.0f && width > maximumWidth)
    {
        font.setExtraKerningFactor (0.03f);
        width = captionWidth (font, upper);
        if (width > maximumWidth)
        {
            // Shrinks by the overshoot but never below 80%. At maximum 80 and width 100, the
            // factor is 0.8. At width 120 it is still 0.8, so the caption can stay wider than the
            // limit.
            font.setHeight (font.getHeight() * juce::jmax (maximumWidth / width, 0.8f));
            width = captionWidth (font, upper);
        }
    }

    g.setFont (font);
    const auto x = centreX - width * 0.5f;
    // A darker copy 0.8 px lower, drawn first, so the real text sits on top of it as an engraving.
    g.setColour (juce::Colours::black.withAlpha (0.35f * alpha));
    drawTextLine (g, upper, x, baselineY + 0.8f, juce::Justification::left);
    g.setColour (colours::captionText.withAlpha (alpha));
    drawTextLine (g, upper, x, baselineY, juce::Justification::left);
}

ValueTextLayout layoutValueText (juce::Rectangle<float> area, const juce::String& number, float size,
                                 const juce::String& unit, bool leftAligned)
{
    ValueTextLayout layout;
    layout.numberFont = valueFont (size, 3);
    layout.unitFont = isUmbra() ? condensedFont (0.72f * size, 2) : uiFont (0.72f * size * 1.12f, 2);

    // Also stores numberWidth for the current number font, so after any refit it matches the final
    // font. drawValueText uses it to place the unit. The unit and its 3 px gap count only when
    // there is a unit.
    const auto measure = [&] {
        layout.numberWidth = layout.numberFont.getStringWidthFloat (number);
        return layout.numberWidth + (unit.isNotEmpty() ? layout.unitFont.getStringWidthFloat (unit) + 3.0f : 0.0f);
    };
    auto total = measure();
    if (total > area.getWidth())
    {
        layout.numberFont.setExtraKerningFactor (0.0f);
        layout.unitFont.setExtraKerningFactor (0.0f);
        total = measure();
        if (total > area.getWidth())
        {
            // Shrinks both fonts together, never below 78%.
            const auto factor = juce::jmax (area.getWidth() / total, 0.78f);
            layout.numberFont.setHeight (layout.numberFont.getHeight() * factor);
            layout.unitFont.setHeight (layout.unitFont.getHeight() * factor);
            total = measure();
        }
    }

    layout.x = leftAligned ? area.getX() : area.getCentreX() - total * 0.5f;
    // Centres the number's ascent-to-descent span vertically in the area; the unit shares this
    // baseline.
    layout.baselineY = area.getCentreY() + (layout.numberFont.getAscent() - layout.numberFont.getDescent()) * 0.5f;
    return layout;
}

void drawValueText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& number, float size,
                    const juce::String& unit, float alpha, bool leftAligned, juce::Colour colour)
{
    const auto layout = layoutValueText (area, number, size, unit, leftAligned);
    g.setFont (layout.numberFont);
    g.setColour (colour.withMultipliedAlpha (alpha));
    drawTextLine (g, number, layout.x, layout.baselineY, juce::Justification::left);
    if (unit.isEmpty())
        return;
    g.setFont (layout.unitFont);
    g.setColour (colours::unitText.withMultipliedAlpha (alpha));
    // The unit starts 3 px after the number, the same gap that measure counted.
    drawTextLine (g, unit, layout.x + layout.numberWidth + 3.0f, layout.baselineY, juce::Justification::left);
}

void drawUmbraFocus (juce::Graphics& g, juce::Component& component, float cornerRadius)
{
    // hasKeyboardFocus(false) is true only for the component itself, not when a child holds the
    // focus.
    if (! component.hasKeyboardFocus (false))
        return;
    g.setColour (colours::glassText);
    g.drawRoundedRectangle (component.getLocalBounds().toFloat().reduced (0.5f), cornerRadius, 1.5f);
}
} // namespace strake::umbra
