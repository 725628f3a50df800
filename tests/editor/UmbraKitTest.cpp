/*
 * Tests for the umbra drawing kit: the shadow image cache, the cached plate layer and its opaque
 * area, plate geometry and stone texture, finish colour sets, and value-text layout. Shadows
 * differing only by whole-pixel position reuse one cached image. The cache is a process-wide
 * singleton, so each shadow test clears it first. Plate images carry a 32-pixel margin around the
 * face at device scale. PlateImage keeps the last rendered image and its scale, and drawPlate
 * renders again only when the scale or seed changes. The fractional-scale test compares this
 * cached route with painting the plate straight onto a device image.
 */
#include "editor/EditorTestSupport.h"
#include "strake/umbra/Plate.h"
#include "strake/umbra/ShadowCache.h"
#include "strake/umbra/UmbraDrawing.h"

#include <gtest/gtest.h>

using namespace strake;
using namespace strake::umbra;

namespace
{
// A 40×40 circle with its top-left corner at (x, y).
juce::Path knobShape (float x, float y)
{
    juce::Path path;
    path.addEllipse (x, y, 40.0f, 40.0f);
    return path;
}
} // namespace

TEST (ShadowCache, SameSizeAndPhaseShareOneImage)
{
    auto& cache = ShadowCache::instance();
    // The singleton outlives each test, so counts start from a cleared cache.
    cache.clear();
    juce::Image target (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (target);
    const auto black = juce::Colours::black.withAlpha (0.5f);

    // Same size, radius, offset and key at two whole-pixel positions give a single cache entry.
    drawCachedShadow (g, knobShape (10.0f, 10.0f), black, 8, { 0, 3 }, "knob");
    drawCachedShadow (g, knobShape (90.0f, 40.0f), black, 8, { 0, 3 }, "knob");
    EXPECT_EQ (cache.size(), 1u);

    // Each of these calls differs in one thing (a half-pixel x phase, the offset direction or the
    // radius), so each adds an entry: 1 + 3 = 4.
    drawCachedShadow (g, knobShape (90.5f, 40.0f), black, 8, { 0, 3 }, "knob");
    drawCachedShadow (g, knobShape (10.0f, 10.0f), black, 8, { 0, -3 }, "knob");
    drawCachedShadow (g, knobShape (10.0f, 10.0f), black, 6, { 0, 3 }, "knob");
    EXPECT_EQ (cache.size(), 4u);
    // The first circle spans y 10–50, and its shadow is pushed 3 pixels down and spread by radius
    // 8, so (30, 55) below the shape must be covered.
    EXPECT_NE (target.getPixelAt (30, 55).getAlpha(), 0) << "the shadow is drawn below the shape";
}

TEST (ShadowCache, EmptiesWhenFull)
{
    auto& cache = ShadowCache::instance();
    cache.clear();
    // The loop inserts capacity + 1 entries (0 through capacity inclusive), and all are kept. Only
    // the next insert, finding the cache over capacity, empties it and leaves just the new entry.
    for (size_t i = 0; i <= ShadowCache::capacity; ++i)
        cache.insert (juce::String ((int) i), juce::Image (juce::Image::ARGB, 1, 1, true));
    EXPECT_EQ (cache.size(), ShadowCache::capacity + 1);
    cache.insert ("one more", juce::Image (juce::Image::ARGB, 1, 1, true));
    EXPECT_EQ (cache.size(), 1u);
}

TEST (Plate, ReRendersOnlyWhenTheScaleOrSeedChanges)
{
    juce::Component panel;
    PlateImage cache;
    juce::Image target (juce::Image::ARGB, 400, 300, true);
    // Draws the same 100×60 plate under the given scale and returns the layer's pixel pointer; an
    // unchanged pointer means nothing was rendered again.
    const auto drawAt = [&] (float scale) {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        drawPlate (g, cache, { 10, 10, 100, 60 }, panel, Finish::Purple, 7);
        return cache.image.getPixelData();
    };

    const auto* first = drawAt (2.0f);
    // The 32-pixel margin on each side adds 64, and the whole width is at scale 2: (100 + 64) × 2
    // = 328.
    EXPECT_EQ (cache.image.getWidth(), (100 + 64) * 2);
    EXPECT_EQ (drawAt (2.0f), first);
    // Even a 1% scale change renders the layer again, and the cache then records 2.02.
    EXPECT_NE (drawAt (2.02f), first) << "a layer at another scale than the device's would be resampled";
    EXPECT_FLOAT_EQ (cache.scale, 2.02f);

    const auto* rescaled = cache.image.getPixelData();
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (2.02f));
    // Same scale as before but a new seed, 19.
    drawPlate (g, cache, { 10, 10, 100, 60 }, panel, Finish::Purple, 19);
    EXPECT_NE (cache.image.getPixelData(), rescaled) << "another seed is another plate";
}

namespace
{
// A panel inside a parent scaled like an interface size, painting one cached plate.
struct ScaledPlatePanel : juce::Component
{
    // Passes this panel as the component, so drawPlate sees the panel's full transform to device
    // pixels.
    void paint (juce::Graphics& g) override { drawPlate (g, cache, plate, *this, Finish::Black, 7); }

    PlateImage cache;
    juce::Rectangle<int> plate { 21, 17, 150, 90 };
};

// Largest absolute red, green or blue difference over the area. Alpha is left out because both
// images are RGB.
int largestChannelDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int largest = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()) });
        }
    return largest;
}
} // namespace

// At fractional interface sizes the cached plate must be a copy of what drawing it directly gives,
// not a resampled image half a pixel off.
TEST (Plate, CachedLayerAtFractionalScalesMatchesDrawingItDirectly)
{
    for (const auto scale : { 1.25f, 1.5f, 1.75f })
    {
        SCOPED_TRACE (scale);
        juce::Component window, content;
        ScaledPlatePanel panel;
        window.setBounds (0, 0, 300, 200);
        window.addAndMakeVisible (content);
        content.setBounds (0, 0, 230, 150);
        // The 1-pixel shift combined with a fractional scale puts the panel at a non-integer
        // device position.
        content.setTransform (juce::AffineTransform::scale (scale).translated (1.0f, 0.0f));
        content.addAndMakeVisible (panel);
        panel.setBounds (13, 7, 200, 130);

        juce::Image cached (juce::Image::RGB, 300, 200, true);
        {
            juce::Graphics g (cached);
            g.fillAll (juce::Colours::darkgrey);
            window.paintEntireComponent (g, true);
        }

        // Where the design puts the plate's corner, on the nearest whole device pixel.
        const auto cornerX = std::round (1.0f + scale * (float) (13 + panel.plate.getX() - 32));
        const auto cornerY = std::round (scale * (float) (7 + panel.plate.getY() - 32));
        juce::Image direct (juce::Image::RGB, 300, 200, true);
        {
            juce::Graphics g (direct);
            g.fillAll (juce::Colours::darkgrey);
            g.setOrigin ({ (int) cornerX, (int) cornerY });
            // paintPlate at device scale, with the origin on the rounded corner, is the reference
            // the cached layer must reproduce.
            paintPlate (g, panel.plate.getWidth(), panel.plate.getHeight(), scale, Finish::Black, 7);
        }

        EXPECT_FLOAT_EQ (panel.cache.scale, scale) << "rendered at the device's pixel scale";
        // The panel clips the cached drawing to its bounds; the direct one is not clipped.
        const auto panelOnDevice = juce::Rectangle<float> (1.0f + 13.0f * scale, 7.0f * scale, 200.0f * scale, 130.0f * scale)
                                       .getSmallestIntegerContainer().reduced (1);
        const auto plateArea = juce::Rectangle<int> ((int) cornerX, (int) cornerY, panel.cache.image.getWidth(),
                                                     panel.cache.image.getHeight()).getIntersection (panelOnDevice);
        // Ensures the compared overlap is a real area rather than a thin strip that would pass
        // trivially.
        ASSERT_GT (plateArea.getWidth(), 200);
        // Blending the layer onto the background rounds a little differently from drawing onto it:
        // a few levels, where half a pixel off or a resampled layer differs by about 90.
        EXPECT_LE (largestChannelDifference (cached, direct, plateArea), 12);
    }
}

// What the opaque area promises lets painters skip what lies under it, so every pixel there must be solid.
TEST (Plate, OpaqueAreaIsSolidAtEveryScale)
{
    for (const auto scale : { 0.6f, 1.0f, 1.25f, 1.75f, 2.0f, 3.0f })
        for (const auto size : { juce::Point<int> (682, 150), { 330, 150 }, { 119, 150 }, { 76, 500 } })
        {
            SCOPED_TRACE (juce::String (scale) + " " + size.toString());
            // The image is in device pixels and includes the margin, so the face starts at 32 ×
            // scale.
            const auto image = renderPlate (size.x, size.y, scale, Finish::Purple, 7);
            // Opaque rectangles are in plate coordinates offset by the 32-pixel margin.
            const auto area = plateOpaqueArea ({ 32, 32, size.x, size.y });
            ASSERT_FALSE (area.isEmpty());
            int transparent = 0;
            for (const auto& r : area)
            {
                // Rounding the near edges up and the far edges down counts only device pixels
                // wholly inside each rectangle, so antialiased borders are not tested.
                const auto onImage = (r.toFloat() * scale);
                for (auto y = (int) std::ceil (onImage.getY()); y < (int) std::floor (onImage.getBottom()); ++y)
                    for (auto x = (int) std::ceil (onImage.getX()); x < (int) std::floor (onImage.getRight()); ++x)
                        transparent += image.getPixelAt (x, y).getAlpha() != 255;
            }
            EXPECT_EQ (transparent, 0);
        }
    // A 20×20 plate yields an empty opaque area.
    EXPECT_TRUE (plateOpaqueArea ({ 0, 0, 20, 20 }).isEmpty()) << "too small to have a face";
}

TEST (Plate, ChamferFollowsTheWidth)
{
    // The chamfer steps from 12 to 18 between widths 119 and 120.
    EXPECT_EQ (plateChamferFor (119), 12.0f);
    EXPECT_EQ (plateChamferFor (120), 18.0f);
}

TEST (Plate, StoneTextureIsDeterministicPerSeed)
{
    const auto& colours = finishColours (Finish::Black);
    // a and b share every argument; c differs only in its seed.
    const auto a = renderStoneTexture (120, 60, 1.6f, 2.0f, colours, 7);
    const auto b = renderStoneTexture (120, 60, 1.6f, 2.0f, colours, 7);
    const auto c = renderStoneTexture (120, 60, 1.6f, 2.0f, colours, 19);
    int same = 0, differentSeed = 0;
    // Samples every fifth pixel: 120/5 × 60/5 = 24 × 12 = 288 points, and all of them must match
    // for equal seeds.
    for (int y = 0; y < 60; y += 5)
        for (int x = 0; x < 120; x += 5)
        {
            same += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 1 : 0;
            differentSeed += a.getPixelAt (x, y) != c.getPixelAt (x, y) ? 1 : 0;
        }
    EXPECT_EQ (same, 24 * 12);
    EXPECT_GT (differentSeed, 0);
}

TEST (Finish, UnknownValuesUseTheBlackSet)
{
    // Finishes are passed as raw integers. The out-of-range 5 must yield the black set, and
    // indices 12 and 13 show that each set holds at least 14 colours.
    EXPECT_EQ (finishColours (5)[0].getARGB(), 0xFF18181Bu);
    EXPECT_EQ (finishColours (0)[12].getARGB(), 0xFF070709u);
    EXPECT_EQ (finishColours (1)[0].getARGB(), 0xFF201940u);
    EXPECT_EQ (finishColours (Finish::Purple)[13].getARGB(), 0xFF141127u);
}

TEST (UmbraDrawing, ValueTextShrinksToAtMostSeventyEightPercent)
{
    // Switches to the Umbra skin for this test only.
    ScopedSkin skin (Skin::Umbra);
    // Same text and base height in boxes 200, 40 and 5 pixels wide.
    const auto roomy = layoutValueText ({ 0, 0, 200, 20 }, "-12.5", 14.0f, "dB", false);
    const auto squeezed = layoutValueText ({ 0, 0, 40, 20 }, "-12.5", 14.0f, "dB", false);
    const auto hopeless = layoutValueText ({ 0, 0, 5, 20 }, "-12.5", 14.0f, "dB", false);

    // Roomy text keeps a 0.02 kerning factor; squeezed text drops kerning to 0 as well as
    // shrinking.
    EXPECT_FLOAT_EQ (roomy.numberFont.getExtraKerningFactor(), 0.02f);
    EXPECT_FLOAT_EQ (squeezed.numberFont.getExtraKerningFactor(), 0.0f);
    EXPECT_LT (squeezed.numberFont.getHeight(), roomy.numberFont.getHeight());
    // In the 5-pixel box both fonts stop shrinking at 78% of the roomy height.
    EXPECT_FLOAT_EQ (hopeless.numberFont.getHeight(), roomy.numberFont.getHeight() * 0.78f);
    EXPECT_FLOAT_EQ (hopeless.unitFont.getHeight(), roomy.unitFont.getHeight() * 0.78f);
    // The number, the unit and a 3-pixel gap between them are centred on x = 100, the middle of
    // the 200-wide box.
    EXPECT_FLOAT_EQ (roomy.x, 100.0f - (roomy.numberWidth + roomy.unitFont.getStringWidthFloat ("dB") + 3.0f) / 2.0f);
}
