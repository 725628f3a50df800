#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace strake
{
// The embedded faces, in the order of the resource list.
enum class Face
{
    GeistRegular, GeistMedium, GeistSemiBold, GeistBold, GeistExtraBold,
    RobotoCondensedMedium, RobotoCondensedBold,
    InterRegular, InterMedium, InterSemiBold, InterBold,
    SedgwickAve, SedgwickAveDisplay,
    count
};

// Typefaces built once per process from the embedded font files. Each face also has a
// tabular variant that lays every digit out at one advance, so changing numbers stand still.
class FontCache : public juce::DeletedAtShutdown
{
public:
    static FontCache& instance() { return *getInstance(); }
    ~FontCache() override { clearSingletonInstance(); }

    juce::Typeface::Ptr typeface (Face face, bool tabularDigits = false);

    static const char* fileNameOf (Face face);

private:
    FontCache() = default;

    std::array<juce::Typeface::Ptr, (size_t) Face::count> plain, tabular;

public:
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (FontCache)
};

// The line heights an sfnt font file declares, in font units (descents negative): the hhea
// ascender and descender, and the Windows ascent and descent from its OS/2 table.
struct FontLineHeights
{
    float ascender = 0.0f, descender = 0.0f, windowsAscent = 0.0f, windowsDescent = 0.0f;
};

// Empty when the data is not an sfnt file with both tables.
std::optional<FontLineHeights> readFontLineHeights (const void* data, size_t size);

// JUCE's GDI typeface sizes a font loaded from memory by its Windows line height, FreeType and
// CoreText by its hhea one; for a face whose two differ the text came out another size on
// Windows. This wraps a face made by an engine of the first kind so that it draws at the hhea size.
juce::Typeface::Ptr withHheaLineHeight (juce::Typeface::Ptr windowsSizedFace, const FontLineHeights& heights);

juce::Font uiFont (float height, int weight, bool tabularDigits = false);
juce::Font umbraFont (float height, int weight);
juce::Font condensedFont (float size, int weight, bool tabularDigits = false);
juce::Font brandFont (float height, bool displayFace);

// The skin's text font: Inter under Umbra, Geist 12 % larger elsewhere.
juce::Font skinFont (float size, int weight);

// The skin's font for values, with tabular digits; sizes below 13 are raised a little to stay legible.
juce::Font valueFont (float size, int weight);
} // namespace strake
