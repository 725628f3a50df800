#include "strake/editor/Palette.h"

namespace strake
{
namespace
{
using C = juce::Colour;

void setColours (Palette& p, std::initializer_list<juce::uint32> argb)
{
    juce::Colour* fields[] = { &p.background0, &p.background1, &p.background2, &p.background3, &p.background4,
                               &p.background5, &p.background6, &p.line0, &p.line1, &p.line2, &p.line3,
                               &p.text0, &p.text1, &p.text2, &p.text3, &p.red, &p.amber, &p.green,
                               &p.window, &p.contrast };
    jassert (argb.size() == std::size (fields));
    auto* field = fields;
    for (auto value : argb)
        **field++ = C (value);
}

void setStudio (Palette& p)
{
    setColours (p, { 0xFF07090D, 0xFF0D1117, 0xFF131821, 0xFF11161E, 0xFF1A212C, 0xFF222A36, 0xFF2B3442,
                     0x14FFFFFF, 0x26FFFFFF, 0x0DFFFFFF, 0x1AFFFFFF,
                     0xFFE9EDF3, 0xFF9AA4B3, 0xFF808A9A, 0xFF3C4452,
                     0xFFFF4D5E, 0xFFFFB547, 0xFF3DDC97, 0xFF07090D, 0xFFFFFFFF });
    p.isDark = true;
}

void setInstrument (Palette& p)
{
    setColours (p, { 0xFFC6C6BF, 0xFFD4D4CE, 0xFFE2E2DC, 0xFFDCDCD6, 0xFFECECE7, 0xFFECECE7, 0xFFF6F6F2,
                     0x26141514, 0x55141514, 0x14141514, 0x33141514,
                     0xFF141514, 0xFF4A4C49, 0xFF585A55, 0xFFA3A59F,
                     0xFFD93B2B, 0xFFE0A106, 0xFF2F9E5B, 0xFFBFC1BD, 0xFFDCDCD6 });
    p.isDark = false;
}

void setUmbra (Palette& p)
{
    setColours (p, { 0xFF050506, 0xFF0A0A0C, 0xFF101013, 0xFF0D0D10, 0xFF15151A, 0xFF17171C, 0xFF222229,
                     0x18EDEAF2, 0x2CEDEAF2, 0x10EDEAF2, 0x22EDEAF2,
                     0xFFEDEAF2, 0xFFAAA7B5, 0xFF8A8796, 0xFF3A3942,
                     0xFFFF6B7A, 0xFFFFC46B, 0xFF8DB8FF, 0xFF000000, 0xFFF2EFFA });
    p.isDark = true;
}
} // namespace

Palette Palette::firstUse()
{
    Palette p;
    setStudio (p);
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
    return accent.primary.withSaturation (accent.primary.getSaturation() * 0.85f)
                         .withBrightness (accent.primary.getBrightness() * 0.82f);
}

juce::Colour Palette::popupHighlight() const
{
    if (isDark)
        return accent.primary.withAlpha (0.16f);
    return accentInk().withAlpha (0.2f).overlaidWith (text0.withAlpha (0.04f));
}

juce::ColourGradient Palette::accentGradient (float alpha, juce::Point<float> from, juce::Point<float> to) const
{
    return { accent.primary.withMultipliedAlpha (alpha), from, accent.secondary.withMultipliedAlpha (alpha), to, false };
}

Palette& palette()
{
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
            p = Palette::firstUse();
            setInstrument (p);
            break;
        case Skin::Studio:
            p = Palette::firstUse();
            p.text1 = C (0xFF9AA4B3);
            p.text2 = C (0xFF808A9A);
            break;
        case Skin::Umbra:
            setUmbra (p);
            accent = { C (0xFFD8CCFF), C (0xFF9EC0FF), C (0xFFD8CCFF), C (0xFF1B1834) };
            break;
    }
    p.accent = accent;
    p.skin = skin;
}
} // namespace strake
