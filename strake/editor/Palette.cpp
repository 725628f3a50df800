/*
 * Builds the process-wide palette from a table with one colour column per skin. firstUse gives the
 * Studio column with its own text1, text2 and accent. applySkin rebuilds the shared palette for a
 * chosen skin and stores the accent and the skin in it. The helper methods derive accent shades
 * from the current fields, and isDark switches them between their dark and light forms.
 */
#include "strake/editor/Palette.h"

namespace strake
{
namespace
{
using C = juce::Colour;

// These enumerators index the table's second dimension, so they must stay in the table's column
// order.
enum Column { instrument, studio, umbra };

// One row per palette colour, in declaration order; columns Instrument, Studio, Umbra.
constexpr juce::uint32 columns[][3] = {
    { 0xFFC6C6BF, 0xFF07090D, 0xFF050506 }, // background0
    { 0xFFD4D4CE, 0xFF0D1117, 0xFF0A0A0C }, // background1
    { 0xFFE2E2DC, 0xFF131821, 0xFF101013 }, // background2
    { 0xFFDCDCD6, 0xFF11161E, 0xFF0D0D10 }, // background3
    { 0xFFECECE7, 0xFF1A212C, 0xFF15151A }, // background4
    { 0xFFECECE7, 0xFF222A36, 0xFF17171C }, // background5
    { 0xFFF6F6F2, 0xFF2B3442, 0xFF222229 }, // background6
    { 0x26141514, 0x14FFFFFF, 0x18EDEAF2 }, // line0
    { 0x55141514, 0x26FFFFFF, 0x2CEDEAF2 }, // line1
    { 0x14141514, 0x0DFFFFFF, 0x10EDEAF2 }, // line2
    { 0x33141514, 0x1AFFFFFF, 0x22EDEAF2 }, // line3
    { 0xFF141514, 0xFFE9EDF3, 0xFFEDEAF2 }, // text0
    { 0xFF4A4C49, 0xFF9AA4B3, 0xFFAAA7B5 }, // text1
    { 0xFF585A55, 0xFF808A9A, 0xFF8A8796 }, // text2
    { 0xFFA3A59F, 0xFF3C4452, 0xFF3A3942 }, // text3
    { 0xFFD93B2B, 0xFFFF4D5E, 0xFFFF6B7A }, // red
    { 0xFFE0A106, 0xFFFFB547, 0xFFFFC46B }, // amber
    { 0xFF2F9E5B, 0xFF3DDC97, 0xFF8DB8FF }, // green
    { 0xFFBFC1BD, 0xFF07090D, 0xFF000000 }, // window
    { 0xFFDCDCD6, 0xFFFFFFFF, 0xFFF2EFFA }, // contrast
};

void setColumn (Palette& p, Column column)
{
    juce::Colour* fields[] = { &p.background0, &p.background1, &p.background2, &p.background3, &p.background4,
                               &p.background5, &p.background6, &p.line0, &p.line1, &p.line2, &p.line3,
                               &p.text0, &p.text1, &p.text2, &p.text3, &p.red, &p.amber, &p.green,
                               &p.window, &p.contrast };
    // Only the table's row count is checked. The field list must match it in length and order,
    // because row i is written to fields[i].
    static_assert (std::size (columns) == 20);
    for (size_t i = 0; i < std::size (fields); ++i)
        *fields[i] = C (columns[i][column]);
    // Only the Instrument column counts as light.
    p.isDark = column != instrument;
}
} // namespace

Palette Palette::firstUse()
{
    Palette p;
    setColumn (p, studio);
    // These replace the Studio column's text1 and text2; applySkin's Studio case writes the
    // column's own values back.
    p.text1 = C (0xFF8E98A8);
    p.text2 = C (0xFF566070);
    p.skin = Skin::Studio;
    p.accent = { C (0xFFFF9A3C), C (0xFFFF3D6E), C (0xFFFFBF1A), C (0xFFE4B09A) };
    return p;
}

juce::Colour Palette::accentInk() const
{
    if (isDark)
        return accent.primary;
    if (! accent.onLight.isTransparent())
        return accent.onLight;
    // With no onLight colour, a light skin darkens the primary: saturation 0.8 becomes 0.68 and
    // brightness 1.0 becomes 0.82.
    return accent.primary.withSaturation (accent.primary.getSaturation() * 0.85f)
                         .withBrightness (accent.primary.getBrightness() * 0.82f);
}

juce::Colour Palette::popupHighlight() const
{
    if (isDark)
        return accent.primary.withAlpha (0.16f);
    // On a light skin the highlight is accent ink at 20% alpha with a 4% wash of text0 laid over
    // it.
    return accentInk().withAlpha (0.2f).overlaidWith (text0.withAlpha (0.04f));
}

juce::ColourGradient Palette::accentGradient (float alpha, juce::Point<float> from, juce::Point<float> to) const
{
    // The false makes the gradient linear between the two points; alpha multiplies each colour's
    // own alpha.
    return { accent.primary.withMultipliedAlpha (alpha), from, accent.secondary.withMultipliedAlpha (alpha), to, false };
}

Palette& palette()
{
    // The palette is built on the first call and shared by every caller for the rest of the
    // process.
    static Palette instance = Palette::firstUse();
    return instance;
}

std::optional<Skin>& forcedSkin()
{
    static std::optional<Skin> skin;
    return skin;
}

void applySkin (Skin skin, Accent& accent)
{
    auto& p = palette();
    switch (skin)
    {
        case Skin::Instrument:
            // Instrument and Studio start again from the first-use palette, so nothing set by an
            // earlier skin survives.
            p = Palette::firstUse();
            setColumn (p, instrument);
            break;
        case Skin::Studio:
            p = Palette::firstUse();
            p.text1 = C (0xFF9AA4B3);
            p.text2 = C (0xFF808A9A);
            break;
        case Skin::Umbra:
            // Umbra keeps the existing palette but overwrites every colour field from its column.
            setColumn (p, umbra);
            // This writes through the caller's reference, so the caller also ends up holding
            // Umbra's accent, which the lines below store in the palette.
            accent = { C (0xFFD8CCFF), C (0xFF9EC0FF), C (0xFFD8CCFF), C (0xFF1B1834) };
            break;
    }
    p.accent = accent;
    p.skin = skin;
}
} // namespace strake
