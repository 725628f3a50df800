/*
 * Maps a product's short word to its display name and its icon. Each icon is a line drawing on a
 * 24 x 24 grid, built either from separate straight segments or from sine curves. Any word without
 * its own drawing falls back to the maker's mark.
 */
#include "strake/editor/ProductIdentity.h"

#include <array>
#include <cmath>
#include <map>

namespace strake
{
namespace
{
using Segment = std::array<float, 4>;

// Each segment is {x1, y1, x2, y2} and starts its own subpath, so the strokes are never joined.
// Overlapping segments stay separate lines.
juce::Path linesOf (std::initializer_list<Segment> segments)
{
    juce::Path path;
    for (const auto& s : segments)
    {
        path.startNewSubPath (s[0], s[1]);
        path.lineTo (s[2], s[3]);
    }
    return path;
}

// A hexagon centred on the grid at radius 8.5, with three strokes drawn inside it.
juce::Path makersMark()
{
    juce::Path path;
    path.addPolygon ({ 12.0f, 12.0f }, 6, 8.5f, 0.0f);
    path.startNewSubPath (9.0f, 16.0f);
    path.lineTo (9.0f, 8.0f);
    path.lineTo (15.0f, 8.0f);
    path.startNewSubPath (9.0f, 12.0f);
    path.lineTo (13.5f, 12.0f);
    return path;
}

// Traces a sine from x 4 to x 20 with 33 points around y 12. The value is subtracted because
// screen y grows downward. With 1.5 cycles, t = 1 gives sin(3π) = 0, so the curve ends back on y
// 12.
juce::Path sineAcross (float amplitude, float cycles)
{
    juce::Path path;
    path.startNewSubPath (4.0f, 12.0f);
    for (int i = 1; i <= 32; ++i)
    {
        const auto t = (float) i / 32.0f;
        path.lineTo (4.0f + 16.0f * t, 12.0f - amplitude * std::sin (t * cycles * juce::MathConstants<float>::twoPi));
    }
    return path;
}
} // namespace

juce::String effectNameFor (const juce::String& productWord)
{
    // Built once on first call. The lookup is exact and case-sensitive, unlike productIcon's, so
    // "gate" passes through unchanged while "Gate" gives "Noise Gate".
    static const std::map<juce::String, juce::String> names {
        { "Gate", "Noise Gate" },      { "Comp", "Compressor" },   { "Limit", "Limiter" },
        { "EQ", "Equaliser" },         { "Verb", "Reverb" },       { "Delay", "Echo Delay" },
        { "Sat", "Saturator" },        { "Chorus", "Chorus" },     { "Phase", "Phaser" },
        { "Flange", "Flanger" },       { "DeEss", "De-esser" },    { "Trans", "Transient Shaper" },
        { "Width", "Stereo Width" },   { "Clip", "Soft Clipper" }, { "Tune", "Pitch Tuner" }
    };
    const auto found = names.find (productWord);
    return found != names.end() ? found->second : productWord;
}

juce::Path productIcon (const juce::String& productWord)
{
    // Lowercased so that "Gate", "GATE" and "gate" all draw the same icon.
    const auto word = productWord.toLowerCase();
    if (word == "gate")
        return linesOf ({ { 5.5f, 4, 5.5f, 20 }, { 18.5f, 4, 18.5f, 20 }, { 5.5f, 8.5f, 18.5f, 8.5f },
                          { 5.5f, 15.5f, 18.5f, 15.5f }, { 5.5f, 15.5f, 18.5f, 8.5f } });
    if (word == "comp")
        return linesOf ({ { 4, 20, 12, 12 }, { 12, 12, 20, 8 }, { 4, 4, 4, 20 }, { 4, 20, 20, 20 } });
    if (word == "limit")
        return linesOf ({ { 4, 20, 12, 8 }, { 12, 8, 20, 8 }, { 4, 5, 20, 5 } });
    if (word == "eq")
        return linesOf ({ { 6, 4, 6, 20 }, { 12, 4, 12, 20 }, { 18, 4, 18, 20 }, { 4, 9, 8, 9 }, { 10, 15, 14, 15 }, { 16, 7, 20, 7 } });
    if (word == "verb")
        return linesOf ({ { 4, 6, 4, 18 }, { 8, 8, 8, 16 }, { 12, 9.5f, 12, 14.5f }, { 16, 10.5f, 16, 13.5f }, { 20, 11.5f, 20, 12.5f } });
    if (word == "delay")
        return linesOf ({ { 4, 6, 4, 18 }, { 10, 9, 10, 15 }, { 16, 11, 16, 13 }, { 4, 12, 20, 12 } });
    if (word == "sat" || word == "clip")
        return linesOf ({ { 4, 18, 9, 8 }, { 9, 8, 15, 8 }, { 15, 8, 20, 18 } });
    if (word == "chorus" || word == "flange" || word == "phase")
    {
        // Two identical curves, the second moved 4 units down.
        auto path = sineAcross (4.0f, 1.5f);
        path.addPath (sineAcross (4.0f, 1.5f), juce::AffineTransform::translation (0.0f, 4.0f));
        return path;
    }
    if (word == "deess")
        return linesOf ({ { 4, 18, 12, 18 }, { 12, 18, 16, 8 }, { 16, 8, 20, 8 }, { 14, 4, 18, 4 } });
    if (word == "trans")
        return linesOf ({ { 4, 18, 8, 18 }, { 8, 18, 9, 5 }, { 9, 5, 20, 16 } });
    if (word == "width")
        return linesOf ({ { 4, 12, 20, 12 }, { 4, 12, 8, 8 }, { 4, 12, 8, 16 }, { 20, 12, 16, 8 }, { 20, 12, 16, 16 } });
    if (word == "tune")
        return linesOf ({ { 12, 4, 12, 20 }, { 6, 10, 12, 4 }, { 18, 10, 12, 4 }, { 7, 20, 17, 20 } });
    // Every word not matched above, including an empty one, lands here.
    return makersMark();
}
} // namespace strake
