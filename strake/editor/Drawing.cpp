/*
 * Painting helpers shared by the widgets: raised keys, focus rings, icons, a silver gradient and
 * label casing. The text functions lay out glyphs with the context's current font, then pass them
 * through drawSnapped, which moves each glyph's origin onto a device pixel before drawing.
 * Skin-dependent colours come from palette().
 */
#include "strake/editor/Drawing.h"

#include "strake/editor/Palette.h"

namespace strake
{
namespace
{
// Glyph origins land on device pixels so text stays crisp at every interface size.
void drawSnapped (juce::Graphics& g, juce::GlyphArrangement& glyphs)
{
    // s is device pixels per unit, kept at 0.25 or more so the division stays finite. Example: s 2
    // and left 10.3 give 20.6, which rounds to 21, then 10.5, so the glyph moves by 0.2.
    const auto s = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        auto& glyph = glyphs.getGlyph (i);
        glyph.moveBy (std::round (glyph.getLeft() * s) / s - glyph.getLeft(),
                      std::round (glyph.getBaselineY() * s) / s - glyph.getBaselineY());
    }
    glyphs.draw (g);
}

bool isKeptWord (const juce::String& word)
{
    // Unit words keep their case exactly as written.
    static const juce::StringArray units { "dB", "Hz", "kHz", "dBTP", "LUFS", "LU" };
    if (units.contains (word))
        return true;

    // Any other word keeps its case only when it has no lowercase ASCII letter and one to four
    // uppercase ones: "EQ" is kept, "ABCDE" is lowered. Letters outside ASCII count as neither.
    int letters = 0;
    for (auto c : word)
    {
        const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
        if (lower)
            return false;
        letters += upper ? 1 : 0;
    }
    return letters > 0 && letters <= 4;
}
} // namespace

void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    const auto& p = palette();
    // The Instrument skin rings in the text colour; every other skin uses the primary accent.
    g.setColour (p.skin == Skin::Instrument ? p.text0 : p.accent.primary);
    // The ring sits 3 units outside the area, and its radius grows by the same 3 so it follows the
    // corners evenly.
    g.drawRoundedRectangle (area.expanded (3.0f), cornerRadius + 3.0f, 2.0f);
}

void drawRaisedKey (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour colour, float pressed)
{
    // At pressed 0 the face sits on top of the slab; at 1 it has moved down 3 units and covers the
    // slab completely.
    const auto face = area.translated (0.0f, 3.0f * pressed);
    const auto depth = area.translated (0.0f, 3.0f);

    g.setColour (juce::Colours::black.withAlpha (0.1f));
    g.fillRoundedRectangle (depth.translated (0.0f, 1.0f), cornerRadius);
    g.setColour (colour.darker (0.32f));
    g.fillRoundedRectangle (depth, cornerRadius);

    g.setColour (colour);
    g.fillRoundedRectangle (face, cornerRadius);

    // The top highlight stops short of the corners, and jmax keeps its width from going negative.
    // Bright keys get a stronger highlight.
    g.setColour (juce::Colours::white.withAlpha (colour.getBrightness() > 0.6f ? 0.55f : 0.22f));
    g.fillRect (face.getX() + cornerRadius, face.getY(), juce::jmax (0.0f, face.getWidth() - 2.0f * cornerRadius), 1.0f);

    g.setColour (juce::Colours::black.withAlpha (0.13f));
    g.drawRoundedRectangle (face.reduced (0.5f), cornerRadius, 1.0f);
}

void strokeIcon (juce::Graphics& g, const juce::Path& icon, juce::Rectangle<float> area, juce::Colour colour, float thickness)
{
    // Icons are drawn on a 24-unit square, scaled to the shorter side and centred. Example: a
    // 48×30 area gives scale 1.25 and a 30×30 icon in the middle.
    const auto scale = juce::jmin (area.getWidth(), area.getHeight()) / 24.0f;
    const auto placed = juce::AffineTransform::scale (scale).translated (area.getCentreX() - 12.0f * scale,
                                                                         area.getCentreY() - 12.0f * scale);
    g.setColour (colour);
    g.strokePath (icon, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), placed);
}

juce::ColourGradient silverGradient (juce::Rectangle<float> area, float opacity)
{
    const auto c = [opacity] (juce::uint32 argb) { return juce::Colour (argb).withMultipliedAlpha (opacity); };
    // The gradient runs diagonally with the same colour at both ends and the stops between them.
    // opacity multiplies the alpha of every colour.
    juce::ColourGradient gradient (c (0xFFF7F7F9), area.getTopLeft(), c (0xFFF7F7F9), area.getBottomRight(), false);
    const std::pair<double, juce::uint32> stops[] = { { 0.2, 0xFFDCDDE2 }, { 0.38, 0xFFF4F4F6 }, { 0.56, 0xFFD4D5DA },
                                                      { 0.74, 0xFFF5F5F7 }, { 0.9, 0xFFDEDFE4 } };
    for (const auto& [position, colour] : stops)
        gradient.addColour (position, c (colour));
    return gradient;
}

juce::String labelCase (const juce::String& text)
{
    auto words = juce::StringArray::fromTokens (text, " ", "");
    for (auto& word : words)
        if (! isKeptWord (word))
            word = word.toLowerCase();
    return words.joinIntoString (" ");
}

void drawFittedLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    // Nothing is laid out when the text or area is empty or the area lies wholly outside the clip.
    if (text.isEmpty() || area.isEmpty() || ! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (g.getCurrentFont(), text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          justification, maximumLines, minimumHorizontalScale);
    drawSnapped (g, glyphs);
}

void drawShrunkText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, bool useEllipsis)
{
    if (text.isEmpty() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    // The text fits within the area's whole-unit container.
    const auto box = area.getSmallestIntegerContainer().toFloat();
    auto font = g.getCurrentFont();
    auto width = font.getStringWidthFloat (text);
    // When the text is too wide, any positive extra kerning is removed first. If it is still too
    // wide, the height shrinks, by at most 20 %: a box of 80 with text 90 wide scales by 0.889,
    // and with text 100 wide by 0.8. Whatever still overflows is cut off, with an ellipsis if
    // asked.
    if (width > box.getWidth())
    {
        font.setExtraKerningFactor (juce::jmin (font.getExtraKerningFactor(), 0.0f));
        width = font.getStringWidthFloat (text);
        if (width > box.getWidth())
            font.setHeight (font.getHeight() * juce::jmax (box.getWidth() / width, 0.8f));
    }

    juce::GlyphArrangement glyphs;
    // The baseline is put one ascent below the box top, then the line is justified inside the box.
    glyphs.addCurtailedLineOfText (font, text, box.getX(), box.getY() + font.getAscent(), box.getWidth(), useEllipsis);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(), box.getHeight(), justification);
    drawSnapped (g, glyphs);
}

void drawTextLine (juce::Graphics& g, const juce::String& text, float x, float baselineY, juce::Justification justification)
{
    const auto& font = g.getCurrentFont();
    const auto width = font.getStringWidthFloat (text);
    // x is the anchor for the text's right edge or centre under those flags, and its left edge
    // otherwise. Vertical flags have no effect.
    if (justification.testFlags (juce::Justification::right))
        x -= width;
    else if (justification.testFlags (juce::Justification::horizontallyCentred))
        x -= width * 0.5f;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, x, baselineY);
    drawSnapped (g, glyphs);
}
} // namespace strake
