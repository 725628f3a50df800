/*
 * Tests the editor's look and feel: the colour palette of each skin, the embedded fonts and their
 * sizing, label casing, product names and icons, and tooltip placement. The palette tests change a
 * shared global skin through applySkin and ScopedSkin and read the result back through palette(),
 * so the order of those calls within a test matters. The font tests go through the FontCache
 * singleton and the embedded StrakeResources data. A local typeface reproduces sizing by Windows
 * line metrics, so the test can check that withHheaLineHeight undoes it.
 */
#include "editor/EditorTestSupport.h"
#include "strake/editor/Drawing.h"
#include "strake/editor/Fonts.h"
#include "strake/editor/ProductIdentity.h"

#include <StrakeResources.h>
#include <gtest/gtest.h>

using namespace strake;

namespace
{
using Field = juce::Colour Palette::*;

// One table row: a skin, a pointer to the Palette colour it should set, and that colour's expected
// ARGB value.
struct PaletteCase
{
    Skin skin;
    Field field;
    juce::uint32 expected;
};

// A distinct accent that tests pass into the skin calls. applySkin can overwrite the accent it is
// given, so tests copy this value rather than pass it directly.
const Accent gateAccent { juce::Colour (0xFFD8FF4A), juce::Colour (0xFF5FD84A), juce::Colour (0xFF9BCB22), juce::Colour (0xFFBED39C) };
} // namespace

TEST (Palette, SkinsFillTheirColumn)
{
    const PaletteCase cases[] = {
        { Skin::Instrument, &Palette::background0, 0xFFC6C6BF }, { Skin::Instrument, &Palette::line1, 0x55141514 },
        { Skin::Instrument, &Palette::text0, 0xFF141514 },       { Skin::Instrument, &Palette::red, 0xFFD93B2B },
        { Skin::Instrument, &Palette::window, 0xFFBFC1BD },      { Skin::Studio, &Palette::background4, 0xFF1A212C },
        { Skin::Studio, &Palette::text1, 0xFF9AA4B3 },           { Skin::Studio, &Palette::text2, 0xFF808A9A },
        { Skin::Studio, &Palette::line0, 0x14FFFFFF },           { Skin::Studio, &Palette::green, 0xFF3DDC97 },
        { Skin::Umbra, &Palette::background0, 0xFF050506 },      { Skin::Umbra, &Palette::line0, 0x18EDEAF2 },
        { Skin::Umbra, &Palette::text3, 0xFF3A3942 },            { Skin::Umbra, &Palette::green, 0xFF8DB8FF },
        { Skin::Umbra, &Palette::window, 0xFF000000 },           { Skin::Umbra, &Palette::contrast, 0xFFF2EFFA },
    };
    for (const auto& c : cases)
    {
        // Start from another skin each time, so a field left over from it would show.
        auto accent = gateAccent;
        // Applies a different skin first: Umbra, or Instrument when the case itself is Umbra.
        applySkin (c.skin == Skin::Umbra ? Skin::Instrument : Skin::Umbra, accent);
        // Resets the accent, because the applySkin call above may have rewritten it in place.
        accent = gateAccent;
        ScopedSkin skin (c.skin, accent);
        // Reads the chosen field through the member pointer; the skin's enum value is printed on
        // failure.
        EXPECT_EQ ((palette().*(c.field)).getARGB(), c.expected) << "skin " << (int) c.skin;
        // Of the three skins, only Instrument is expected to be light.
        EXPECT_EQ (palette().isDark, c.skin != Skin::Instrument);
        EXPECT_EQ (palette().skin, c.skin);
    }
}

TEST (Palette, FirstUseDiffersFromStudioOnlyInSecondaryText)
{
    // firstUse() is read as a value, with no skin applied and without going through palette().
    const auto first = Palette::firstUse();
    EXPECT_EQ (first.text1.getARGB(), 0xFF8E98A8u);
    EXPECT_EQ (first.text2.getARGB(), 0xFF566070u);
    EXPECT_EQ (first.background1.getARGB(), 0xFF0D1117u);
    EXPECT_EQ (first.accent.primary.getARGB(), 0xFFFF9A3Cu);
    EXPECT_TRUE (first.isDark);
}

TEST (Palette, UmbraReplacesTheCallersAccent)
{
    auto accent = gateAccent;
    ScopedSkin skin (Skin::Studio);
    // With Umbra, applySkin writes its own accent into the caller's variable and also sets the
    // palette's secondary accent.
    applySkin (Skin::Umbra, accent);
    EXPECT_EQ (accent.primary.getARGB(), 0xFFD8CCFFu);
    EXPECT_EQ (accent.tint.getARGB(), 0xFF1B1834u);
    EXPECT_EQ (palette().accent.secondary.getARGB(), 0xFF9EC0FFu);

    auto studioAccent = gateAccent;
    // Studio leaves the caller's accent untouched.
    applySkin (Skin::Studio, studioAccent);
    EXPECT_EQ (studioAccent.primary, gateAccent.primary);
}

TEST (Palette, AccentInkAndPopupHighlight)
{
    {
        ScopedSkin skin (Skin::Studio, gateAccent);
        EXPECT_EQ (palette().accentInk(), gateAccent.primary);
        // On the dark Studio skin the ink is the primary accent, and the highlight is that colour
        // at 16 % alpha.
        EXPECT_EQ (palette().popupHighlight(), gateAccent.primary.withAlpha (0.16f));
    }
    {
        ScopedSkin skin (Skin::Instrument, gateAccent);
        EXPECT_EQ (palette().accentInk(), gateAccent.onLight);
        // On Instrument the ink is onLight, and the highlight is onLight at 20 % with text0 at 4 %
        // laid over it.
        EXPECT_EQ (palette().popupHighlight(), gateAccent.onLight.withAlpha (0.2f).overlaidWith (palette().text0.withAlpha (0.04f)));
    }
    {
        auto noInk = gateAccent;
        // A fully transparent onLight makes accentInk derive a colour from primary instead:
        // saturation × 0.85 and brightness × 0.82, each within 0.01.
        noInk.onLight = juce::Colours::transparentBlack;
        ScopedSkin skin (Skin::Instrument, noInk);
        const auto ink = palette().accentInk();
        EXPECT_NEAR (ink.getSaturation(), gateAccent.primary.getSaturation() * 0.85f, 0.01f);
        EXPECT_NEAR (ink.getBrightness(), gateAccent.primary.getBrightness() * 0.82f, 0.01f);
    }
}

TEST (Fonts, EveryEmbeddedFaceLoads)
{
    // Walks every Face value below count; a failure names the font file.
    for (int face = 0; face < (int) Face::count; ++face)
        EXPECT_NE (FontCache::instance().typeface ((Face) face), nullptr) << FontCache::fileNameOf ((Face) face);
}

TEST (Fonts, SizesAndWeightsAreClamped)
{
    auto& cache = FontCache::instance();
    // Umbra text is raised to at least 12.5: a size of 9 gives 12.5, while 14 stays 14.
    EXPECT_FLOAT_EQ (umbraFont (9.0f, 0).getHeight(), 12.5f);
    EXPECT_FLOAT_EQ (umbraFont (14.0f, 0).getHeight(), 14.0f);
    // Weight 7 maps to the heaviest Geist face and −1 to the regular face.
    EXPECT_EQ (uiFont (12.0f, 7).getTypefacePtr(), cache.typeface (Face::GeistExtraBold));
    EXPECT_EQ (uiFont (12.0f, -1).getTypefacePtr(), cache.typeface (Face::GeistRegular));
    EXPECT_EQ (umbraFont (12.0f, 9).getTypefacePtr(), cache.typeface (Face::InterBold));
    EXPECT_EQ (condensedFont (10.0f, 4).getTypefacePtr(), cache.typeface (Face::RobotoCondensedBold));
    EXPECT_EQ (condensedFont (10.0f, 3).getTypefacePtr(), cache.typeface (Face::RobotoCondensedMedium));
    // A condensed size of 10 gives a height of 13.55, a factor of 1.355, with 0.02 extra kerning.
    EXPECT_FLOAT_EQ (condensedFont (10.0f, 3).getHeight(), 13.55f);
    EXPECT_FLOAT_EQ (condensedFont (10.0f, 3).getExtraKerningFactor(), 0.02f);
}

TEST (Fonts, ValueFontRaisesSmallSizes)
{
    ScopedSkin skin (Skin::Umbra);
    // Sizes below 13 are raised (9→11, 11→12, 12.5→13.5), and 13 and up pass through. The height
    // is the effective size × 1.355, so 9 gives 14.905.
    const std::pair<float, float> cases[] = { { 9.0f, 11.0f }, { 11.0f, 12.0f }, { 12.5f, 13.5f }, { 13.0f, 13.0f }, { 16.0f, 16.0f } };
    for (const auto& [size, effective] : cases)
        EXPECT_FLOAT_EQ (valueFont (size, 2).getHeight(), effective * 1.355f) << size;
}

TEST (Fonts, TabularDigitsShareOneAdvance)
{
    for (const auto& font : { uiFont (20.0f, 2, true), condensedFont (20.0f, 3, true) })
    {
        const auto ones = font.getStringWidthFloat ("1111");
        EXPECT_FLOAT_EQ (ones, font.getStringWidthFloat ("0000"));
        // Both strings have the same layout and differ only in their digits.
        EXPECT_FLOAT_EQ (font.getStringWidthFloat ("-12.5 dB"), font.getStringWidthFloat ("-88.0 dB"));
    }
    // Geist's own digits are proportional, so this is the layer's doing.
    const auto plain = uiFont (20.0f, 2, false);
    // Same face without the tabular flag, so equal widths above cannot come from the font itself.
    EXPECT_NE (plain.getStringWidthFloat ("1111"), plain.getStringWidthFloat ("0000"));
}

namespace
{
// What JUCE's GDI typeface does with a font loaded from memory: sizes it by the Windows line
// height instead of the hhea one, and takes the Windows ascent.
struct WindowsSizedFace final : juce::Typeface
{
    // shrink is the hhea span over the Windows span, and ascent is the Windows ascent's share of
    // that span. For SedgwickAveDisplay (937+312)/(2555+551) ≈ 0.402 and 2555/3106 ≈ 0.823.
    WindowsSizedFace (juce::Typeface::Ptr hheaSized, const FontLineHeights& h)
        : juce::Typeface (hheaSized->getName(), hheaSized->getStyle()), inner (hheaSized),
          shrink ((h.ascender - h.descender) / (h.windowsAscent - h.windowsDescent)),
          ascent (h.windowsAscent / (h.windowsAscent - h.windowsDescent))
    {
    }

    float getAscent() const override { return ascent; }
    float getDescent() const override { return 1.0f - ascent; }
    float getHeightToPointsFactor() const override { return inner->getHeightToPointsFactor(); }
    // Advances and outlines are scaled by shrink, so text renders at about 40 % of its hhea size
    // for this face.
    float getStringWidth (const juce::String& text) override { return shrink * inner->getStringWidth (text); }
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& x) override
    {
        inner->getGlyphPositions (text, glyphs, x);
        for (auto& offset : x)
            offset *= shrink;
    }
    bool getOutlineForGlyph (int glyph, juce::Path& path) override
    {
        const auto found = inner->getOutlineForGlyph (glyph, path);
        path.applyTransform (juce::AffineTransform::scale (shrink));
        return found;
    }

    juce::Typeface::Ptr inner;
    float shrink, ascent;
};

// Finds the resource whose original file name matches the face and parses it; returns an empty
// optional if no file matches.
std::optional<FontLineHeights> embeddedLineHeights (Face face)
{
    for (int i = 0; i < StrakeResources::namedResourceListSize; ++i)
        if (juce::String (StrakeResources::originalFilenames[i]) == FontCache::fileNameOf (face))
        {
            int size = 0;
            const auto* data = StrakeResources::getNamedResource (StrakeResources::namedResourceList[i], size);
            return readFontLineHeights (data, (size_t) size);
        }
    return {};
}

// Measures the glyph outlines, that is, the inked area rather than the advance width.
juce::Rectangle<float> wordBounds (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path.getBounds();
}
} // namespace

TEST (Fonts, LineHeightsAreReadFromTheFontFiles)
{
    struct Case
    {
        Face face;
        FontLineHeights expected;
    };
    // Each row gives the ascender, descender, Windows ascent and Windows descent in font units.
    // For Inter the two pairs match, so both sizings agree.
    const Case cases[] = {
        { Face::SedgwickAveDisplay, { 937.0f, -312.0f, 2555.0f, -551.0f } },
        { Face::InterRegular, { 2728.0f, -680.0f, 2728.0f, -680.0f } },
        { Face::GeistRegular, { 1005.0f, -295.0f, 1088.0f, -262.0f } },
    };
    for (const auto& c : cases)
    {
        const auto heights = embeddedLineHeights (c.face);
        ASSERT_TRUE (heights.has_value()) << FontCache::fileNameOf (c.face);
        EXPECT_EQ (heights->ascender, c.expected.ascender);
        EXPECT_EQ (heights->descender, c.expected.descender);
        EXPECT_EQ (heights->windowsAscent, c.expected.windowsAscent);
        EXPECT_EQ (heights->windowsDescent, c.expected.windowsDescent);
    }

    // Bytes that are not a font file, and a null pointer with zero size, both give no value.
    const char notAFont[] = "not a font file at all, just text";
    EXPECT_FALSE (readFontLineHeights (notAFont, sizeof (notAFont)).has_value());
    EXPECT_FALSE (readFontLineHeights (nullptr, 0).has_value());
}

// The wordmark's face is two and a half times taller by its Windows metrics than by its hhea
// ones: sized by the former it drew at 40 % of its width, and low.
TEST (Fonts, AFaceSizedByItsWindowsHeightDrawsAtItsHheaSize)
{
    const auto heights = embeddedLineHeights (Face::SedgwickAveDisplay);
    ASSERT_TRUE (heights.has_value());
    const auto hheaSized = FontCache::instance().typeface (Face::SedgwickAveDisplay);
    // The typeface is reference counted, so the Ptr owns the new object.
    const juce::Typeface::Ptr windowsSized = new WindowsSizedFace (hheaSized, *heights);

    const auto reference = wordBounds (juce::Font (hheaSized).withHeight (31.0f), "Pallix");
    // Confirms the mis-sizing, with the width below half the reference.
    EXPECT_LT (wordBounds (juce::Font (windowsSized).withHeight (31.0f), "Pallix").getWidth(), 0.5f * reference.getWidth())
        << "the fault as it showed";

    // withHheaLineHeight should bring bounds, ascent and advance back to the hhea-sized face
    // within small tolerances.
    const juce::Font mended (withHheaLineHeight (windowsSized, *heights));
    const auto fixed = wordBounds (mended.withHeight (31.0f), "Pallix");
    EXPECT_NEAR (fixed.getWidth(), reference.getWidth(), 0.05f);
    EXPECT_NEAR (fixed.getHeight(), reference.getHeight(), 0.05f);
    EXPECT_NEAR (fixed.getY(), reference.getY(), 0.05f);
    EXPECT_NEAR (mended.withHeight (31.0f).getAscent(), juce::Font (hheaSized).withHeight (31.0f).getAscent(), 0.01f);
    EXPECT_NEAR (mended.withHeight (31.0f).getStringWidthFloat ("Pallix"),
                 juce::Font (hheaSized).withHeight (31.0f).getStringWidthFloat ("Pallix"), 0.05f);
}

TEST (LabelCase, KeepsAcronymsAndUnitsAndLowersTheRest)
{
    // Pairs of input and expected output. Acronyms, units, numbers and "OFF" keep their case;
    // other words are lowered, including all-capital "DELTA".
    const std::pair<const char*, const char*> cases[] = {
        { "Ext SC", "ext SC" },   { "Match +1.5", "match +1.5" }, { "LUFS", "LUFS" },     { "dBTP", "dBTP" },
        { "OFF", "OFF" },         { "Bypass", "bypass" },         { "DELTA", "delta" },   { "-3.0 dB", "-3.0 dB" },
        { "10 kHz", "10 kHz" },   { "A/B", "A/B" }
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (labelCase (in), juce::String (out)) << in;
}

TEST (ProductIdentity, KnownAndUnknownWords)
{
    // A known word maps to a full effect name, and an unknown word is returned as given.
    EXPECT_EQ (effectNameFor ("Gate"), "Noise Gate");
    EXPECT_EQ (effectNameFor ("Wobble"), "Wobble");
    // Lookup also accepts the uppercase "GATE". An unknown word still yields a non-empty icon.
    EXPECT_EQ (productIcon ("GATE").getBounds(), juce::Rectangle<float> (5.5f, 4.0f, 13.0f, 16.0f));
    EXPECT_FALSE (productIcon ("Wobble").isEmpty());
}

TEST (LookAndFeel, TooltipWidthIsCappedAndStaysInside)
{
    ScopedSkin skin (Skin::Umbra);
    strake::LookAndFeel lnf;
    const juce::Rectangle<int> parent (0, 0, 1000, 800);

    const auto font = umbraFont (12.5f, 0);
    const auto shortTip = lnf.getTooltipBounds ("Hold", { 100, 100 }, parent);
    // The width is the text width rounded up plus 24. The box sits 24 right of and 6 below the
    // mouse, so (100, 100) gives (124, 106).
    EXPECT_EQ (shortTip.getWidth(), (int) std::ceil (font.getStringWidthFloat ("Hold")) + 24);
    EXPECT_EQ (shortTip.getPosition(), juce::Point<int> (124, 106));

    const auto longText = juce::String::repeatedString ("wide ", 40);
    // 336 is the 360 cap minus the 24 padding, so the long text must hit the cap.
    ASSERT_GT (font.getStringWidthFloat (longText), 336.0f);
    const auto longTip = lnf.getTooltipBounds (longText, { 900, 700 }, parent);
    EXPECT_EQ (longTip.getWidth(), 360);
    // Placed at x=900 the box would pass the parent's right edge at 1000, so it flips left: 900 −
    // 360 − 12 = 528.
    EXPECT_EQ (longTip.getX(), 900 - 360 - 12);
    EXPECT_TRUE (parent.contains (longTip));
}
