/*
 * Builds typefaces from the embedded font files and caches them. FontCache::typeface finds a
 * resource by file name and creates a system typeface from it. On Windows it rescales that face
 * through readFontLineHeights and withHheaLineHeight, and it wraps the face in a TabularTypeface
 * on the first request for tabular digits. The font functions at the end turn a weight and the
 * current skin into a Face and go through fontFor. Both cache arrays fill on demand and hold their
 * faces for the life of the singleton.
 */
#include "strake/editor/Fonts.h"

#include "strake/editor/Palette.h"

#include <StrakeResources.h>

namespace strake
{
namespace
{
// Wraps a face and moves its digits onto one fixed advance (the widest digit's), centring each
// digit in its cell. JUCE 7 has no OpenType feature switches, so "tnum" is done here.
class TabularTypeface final : public juce::Typeface
{
public:
    explicit TabularTypeface (juce::Typeface::Ptr innerFace)
        : juce::Typeface (innerFace->getName(), innerFace->getStyle()), inner (std::move (innerFace))
    {
        // Measures each digit's advance and keeps the widest as the common cell.
        for (int d = 0; d < 10; ++d)
        {
            digitAdvance[(size_t) d] = inner->getStringWidth (juce::String::charToString ((juce::juce_wchar) ('0' + d)));
            cell = juce::jmax (cell, digitAdvance[(size_t) d]);
        }
    }

    float getAscent() const override { return inner->getAscent(); }
    float getDescent() const override { return inner->getDescent(); }
    float getHeightToPointsFactor() const override { return inner->getHeightToPointsFactor(); }
    bool isHinted() const override { return inner->isHinted(); }
    bool getOutlineForGlyph (int glyph, juce::Path& path) override { return inner->getOutlineForGlyph (glyph, path); }

    juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& t, float height) override
    {
        return inner->getEdgeTableForGlyph (glyph, t, height);
    }

    // The width is read from the adjusted positions, so the digit padding counts toward it.
    float getStringWidth (const juce::String& text) override
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        getGlyphPositions (text, glyphs, offsets);
        return offsets.isEmpty() ? 0.0f : offsets.getLast();
    }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        inner->getGlyphPositions (text, glyphs, xOffsets);
        // The adjustment needs one glyph per character plus an end offset. When the inner face
        // returns anything else, its positions are left as they are.
        if (xOffsets.size() != glyphs.size() + 1 || glyphs.size() != text.length())
            return;

        float shift = 0.0f;
        auto chars = text.getCharPointer();
        for (int i = 0; i < glyphs.size(); ++i)
        {
            const auto c = chars.getAndAdvance();
            // shift carries the padding of the digits before this glyph. A digit also moves half
            // its own padding, which centres it in its cell. Example: a cell of 0.6 and a '1' 0.4
            // wide give a pad of 0.2, so the '1' moves 0.1 and every later glyph moves 0.2.
            xOffsets.set (i, xOffsets[i] + shift);
            if (c >= '0' && c <= '9')
            {
                const auto pad = cell - digitAdvance[(size_t) (c - '0')];
                xOffsets.set (i, xOffsets[i] + pad * 0.5f);
                shift += pad;
            }
        }
        // The end offset takes the whole shift, so the string's width includes all the padding.
        xOffsets.set (glyphs.size(), xOffsets[glyphs.size()] + shift);
    }

private:
    juce::Typeface::Ptr inner;
    std::array<float, 10> digitAdvance {};
    float cell = 0.0f;
};

// A face scaled by a constant, with the ascent its hhea metrics give.
class RescaledTypeface final : public juce::Typeface
{
public:
    RescaledTypeface (juce::Typeface::Ptr innerFace, float scaleFactor, float ascentFraction)
        : juce::Typeface (innerFace->getName(), innerFace->getStyle()), inner (std::move (innerFace)), scale (scaleFactor),
          ascent (ascentFraction)
    {
    }

    // Ascent and descent are fractions of the height that add up to 1.
    float getAscent() const override { return ascent; }
    float getDescent() const override { return 1.0f - ascent; }
    float getHeightToPointsFactor() const override { return inner->getHeightToPointsFactor() * scale; }
    bool isHinted() const override { return inner->isHinted(); }
    float getStringWidth (const juce::String& text) override { return scale * inner->getStringWidth (text); }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        inner->getGlyphPositions (text, glyphs, xOffsets);
        for (auto& x : xOffsets)
            x *= scale;
    }

    bool getOutlineForGlyph (int glyph, juce::Path& path) override
    {
        if (! inner->getOutlineForGlyph (glyph, path))
            return false;
        path.applyTransform (juce::AffineTransform::scale (scale));
        return true;
    }

    juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& t, float height) override
    {
        // The scale is applied before the caller's transform, and the height is scaled to match.
        return inner->getEdgeTableForGlyph (glyph, juce::AffineTransform::scale (scale).followedBy (t), height * scale);
    }

private:
    juce::Typeface::Ptr inner;
    float scale, ascent;
};

juce::Font fontFor (Face face, float height, bool tabularDigits)
{
    return juce::Font (FontCache::instance().typeface (face, tabularDigits)).withHeight (height);
}
} // namespace

std::optional<FontLineHeights> readFontLineHeights (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    // These readers decode big-endian fields, the byte order sfnt data uses.
    const auto u16 = [bytes] (size_t at) { return (int) ((bytes[at] << 8) | bytes[at + 1]); };
    const auto s16 = [&u16] (size_t at) { return (int) (juce::int16) u16 (at); };
    const auto u32 = [&u16] (size_t at) { return ((size_t) u16 (at) << 16) | (size_t) u16 (at + 2); };
    // The 12-byte header holds the table count at byte 4.
    if (bytes == nullptr || size < 12)
        return {};

    size_t hhea = 0, os2 = 0;
    const auto tables = (size_t) u16 (4);
    // Each 16-byte directory record follows the header, with the table's offset at +8 and its
    // length at +12. The loop stops at the first record that would run past the data.
    for (size_t i = 0; i < tables && 12 + 16 * (i + 1) <= size; ++i)
    {
        const auto entry = 12 + 16 * i;
        const juce::String tag (reinterpret_cast<const char*> (bytes + entry), 4);
        const auto offset = u32 (entry + 8), length = u32 (entry + 12);
        // Tables that run past the data are ignored. The minimum lengths ensure the fields read
        // below lie inside their table.
        if (offset > size || length > size - offset)
            continue;
        if (tag == "hhea" && length >= 8)
            hhea = offset;
        else if (tag == "OS/2" && length >= 78)
            os2 = offset;
    }
    // An offset of 0 means the table was not found, because the header occupies byte 0.
    if (hhea == 0 || os2 == 0)
        return {};

    // The hhea ascender and descender are signed values at +4 and +6. The OS/2 Windows ascent and
    // descent are unsigned values at +74 and +76, with the descent stored positive, so it is
    // negated here.
    return FontLineHeights { (float) s16 (hhea + 4), (float) s16 (hhea + 6), (float) u16 (os2 + 74), -(float) u16 (os2 + 76) };
}

juce::Typeface::Ptr withHheaLineHeight (juce::Typeface::Ptr windowsSizedFace, const FontLineHeights& heights)
{
    // Example: an hhea height of 1000 − (−250) = 1250 and a Windows height of 1100 − (−300) = 1400
    // give a scale of 1.12 and an ascent fraction of 0.8.
    const auto hheaHeight = heights.ascender - heights.descender;
    const auto windowsHeight = heights.windowsAscent - heights.windowsDescent;
    // A missing face or non-positive heights return the face unchanged.
    if (windowsSizedFace == nullptr || hheaHeight <= 0.0f || windowsHeight <= 0.0f)
        return windowsSizedFace;
    return new RescaledTypeface (windowsSizedFace, windowsHeight / hheaHeight, heights.ascender / hheaHeight);
}

JUCE_IMPLEMENT_SINGLETON (FontCache)

const char* FontCache::fileNameOf (Face face)
{
    static constexpr const char* names[] = {
        "Geist-Regular.ttf", "Geist-Medium.ttf", "Geist-SemiBold.ttf", "Geist-Bold.ttf", "Geist-ExtraBold.ttf",
        "RobotoCondensed-Medium.ttf", "RobotoCondensed-Bold.ttf",
        "Inter-Regular.ttf", "Inter-Medium.ttf", "Inter-SemiBold.ttf", "Inter-Bold.ttf",
        "SedgwickAve-Regular.ttf", "SedgwickAveDisplay-Regular.ttf"
    };
    // The index is the enumerator's value, so this list must follow Face's order.
    return names[(size_t) face];
}

juce::Typeface::Ptr FontCache::typeface (Face face, bool tabularDigits)
{
    // A slot that stays null because no resource matched or creation failed is looked up again on
    // the next call.
    auto& slot = plain[(size_t) face];
    if (slot == nullptr)
    {
        for (int i = 0; i < StrakeResources::namedResourceListSize; ++i)
        {
            if (juce::String (StrakeResources::originalFilenames[i]) != fileNameOf (face))
                continue;
            int size = 0;
            const auto* data = StrakeResources::getNamedResource (StrakeResources::namedResourceList[i], size);
            slot = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
#if JUCE_WINDOWS
            if (const auto heights = readFontLineHeights (data, (size_t) size); slot != nullptr && heights.has_value())
                slot = withHheaLineHeight (slot, *heights);
#endif
        }
    }
    // Without a plain face there is nothing to wrap, so null is returned.
    if (! tabularDigits || slot == nullptr)
        return slot;

    auto& tabularSlot = tabular[(size_t) face];
    if (tabularSlot == nullptr)
        tabularSlot = new TabularTypeface (slot);
    return tabularSlot;
}

juce::Font uiFont (float height, int weight, bool tabularDigits)
{
    // The weight is clamped to 0–4 and picks one of five consecutive faces.
    const auto face = (int) Face::GeistRegular + juce::jlimit (0, 4, weight);
    return fontFor ((Face) face, height, tabularDigits);
}

juce::Font umbraFont (float height, int weight)
{
    const auto face = (int) Face::InterRegular + juce::jlimit (0, 3, weight);
    // Heights below 12.5 are raised to 12.5.
    return fontFor ((Face) face, juce::jmax (height, 12.5f), false);
}

juce::Font condensedFont (float size, int weight, bool tabularDigits)
{
    // Weights above 3 use the bold face and all others the medium one. The size is enlarged by
    // 1.355 and given a slight extra kerning.
    const auto face = weight > 3 ? Face::RobotoCondensedBold : Face::RobotoCondensedMedium;
    return fontFor (face, size * 1.355f, tabularDigits).withExtraKerningFactor (0.02f);
}

juce::Font brandFont (float height, bool displayFace)
{
    return fontFor (displayFace ? Face::SedgwickAveDisplay : Face::SedgwickAve, height, false);
}

juce::Font skinFont (float size, int weight)
{
    return palette().skin == Skin::Umbra ? umbraFont (size, weight) : uiFont (size * 1.12f, weight);
}

juce::Font valueFont (float size, int weight)
{
    // Sizes under 13 grow by 1 but to no less than 11: 12 becomes 13, and 10 and 8 both become 11.
    const auto raised = size < 13.0f ? juce::jmax (size + 1.0f, 11.0f) : size;
    return palette().skin == Skin::Umbra ? condensedFont (raised, weight, true) : uiFont (raised * 1.08f, weight, true);
}
} // namespace strake
