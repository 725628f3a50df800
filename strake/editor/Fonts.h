#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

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

juce::Font uiFont (float height, int weight, bool tabularDigits = false);
juce::Font umbraFont (float height, int weight);
juce::Font condensedFont (float size, int weight, bool tabularDigits = false);
juce::Font brandFont (float height, bool displayFace);

// The skin's text font: Inter under Umbra, Geist 12 % larger elsewhere.
juce::Font skinFont (float size, int weight);
} // namespace strake
