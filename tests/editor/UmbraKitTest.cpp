#include "editor/EditorTestSupport.h"
#include "strake/umbra/Plate.h"
#include "strake/umbra/ShadowCache.h"
#include "strake/umbra/UmbraDrawing.h"

#include <gtest/gtest.h>

using namespace strake;
using namespace strake::umbra;

namespace
{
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
    cache.clear();
    juce::Image target (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (target);
    const auto black = juce::Colours::black.withAlpha (0.5f);

    drawCachedShadow (g, knobShape (10.0f, 10.0f), black, 8, { 0, 3 }, "knob");
    drawCachedShadow (g, knobShape (90.0f, 40.0f), black, 8, { 0, 3 }, "knob");
    EXPECT_EQ (cache.size(), 1u);

    drawCachedShadow (g, knobShape (90.5f, 40.0f), black, 8, { 0, 3 }, "knob");
    drawCachedShadow (g, knobShape (10.0f, 10.0f), black, 8, { 0, -3 }, "knob");
    drawCachedShadow (g, knobShape (10.0f, 10.0f), black, 6, { 0, 3 }, "knob");
    EXPECT_EQ (cache.size(), 4u);
    EXPECT_NE (target.getPixelAt (30, 55).getAlpha(), 0) << "the shadow is drawn below the shape";
}

TEST (ShadowCache, EmptiesWhenFull)
{
    auto& cache = ShadowCache::instance();
    cache.clear();
    for (size_t i = 0; i <= ShadowCache::capacity; ++i)
        cache.insert (juce::String ((int) i), juce::Image (juce::Image::ARGB, 1, 1, true));
    EXPECT_EQ (cache.size(), ShadowCache::capacity + 1);
    cache.insert ("one more", juce::Image (juce::Image::ARGB, 1, 1, true));
    EXPECT_EQ (cache.size(), 1u);
}

TEST (Plate, ReRendersOnlyWhenTheScaleMovesMoreThanOnePercent)
{
    juce::Component panel;
    PlateImage cache;
    juce::Image target (juce::Image::ARGB, 400, 300, true);
    const auto drawAt = [&] (float scale) {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        drawPlate (g, cache, { 10, 10, 100, 60 }, panel, Finish::Purple, 7);
        return cache.image.getPixelData();
    };

    const auto* first = drawAt (2.0f);
    EXPECT_EQ (cache.image.getWidth(), (100 + 64) * 2);
    EXPECT_EQ (drawAt (2.005f), first);
    EXPECT_NE (drawAt (2.02f), first);
    EXPECT_FLOAT_EQ (cache.scale, 2.02f);

    const auto* rescaled = cache.image.getPixelData();
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (2.02f));
    drawPlate (g, cache, { 10, 10, 100, 60 }, panel, Finish::Purple, 19);
    EXPECT_NE (cache.image.getPixelData(), rescaled) << "another seed is another plate";
}

TEST (Plate, ChamferFollowsTheWidth)
{
    EXPECT_EQ (plateChamferFor (119), 12.0f);
    EXPECT_EQ (plateChamferFor (120), 18.0f);
}

TEST (Plate, StoneTextureIsDeterministicPerSeed)
{
    const auto& colours = finishColours (Finish::Black);
    const auto a = renderStoneTexture (120, 60, 1.6f, 2.0f, colours, 7);
    const auto b = renderStoneTexture (120, 60, 1.6f, 2.0f, colours, 7);
    const auto c = renderStoneTexture (120, 60, 1.6f, 2.0f, colours, 19);
    int same = 0, differentSeed = 0;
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
    EXPECT_EQ (finishColours (5)[0].getARGB(), 0xFF18181Bu);
    EXPECT_EQ (finishColours (0)[12].getARGB(), 0xFF070709u);
    EXPECT_EQ (finishColours (1)[0].getARGB(), 0xFF201940u);
    EXPECT_EQ (finishColours (Finish::Purple)[13].getARGB(), 0xFF141127u);
}

TEST (UmbraDrawing, ValueTextShrinksToAtMostSeventyEightPercent)
{
    ScopedSkin skin (Skin::Umbra);
    const auto roomy = layoutValueText ({ 0, 0, 200, 20 }, "-12.5", 14.0f, "dB", false);
    const auto squeezed = layoutValueText ({ 0, 0, 40, 20 }, "-12.5", 14.0f, "dB", false);
    const auto hopeless = layoutValueText ({ 0, 0, 5, 20 }, "-12.5", 14.0f, "dB", false);

    EXPECT_FLOAT_EQ (roomy.numberFont.getExtraKerningFactor(), 0.02f);
    EXPECT_FLOAT_EQ (squeezed.numberFont.getExtraKerningFactor(), 0.0f);
    EXPECT_LT (squeezed.numberFont.getHeight(), roomy.numberFont.getHeight());
    EXPECT_FLOAT_EQ (hopeless.numberFont.getHeight(), roomy.numberFont.getHeight() * 0.78f);
    EXPECT_FLOAT_EQ (hopeless.unitFont.getHeight(), roomy.unitFont.getHeight() * 0.78f);
    EXPECT_FLOAT_EQ (roomy.x, 100.0f - (roomy.numberWidth + roomy.unitFont.getStringWidthFloat ("dB") + 3.0f) / 2.0f);
}

TEST (UmbraDrawing, ValueFontRaisesSmallSizes)
{
    ScopedSkin skin (Skin::Umbra);
    const std::pair<float, float> cases[] = { { 9.0f, 11.0f }, { 11.0f, 12.0f }, { 12.5f, 13.5f }, { 13.0f, 13.0f }, { 16.0f, 16.0f } };
    for (const auto& [size, effective] : cases)
        EXPECT_FLOAT_EQ (valueFont (size, 2).getHeight(), effective * 1.355f) << size;
}
