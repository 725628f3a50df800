/*
 * Draws blurred drop shadows of paths from images rendered once and kept in a process-wide map
 * keyed by string. drawCachedShadow builds the key with shadowKey plus the device scale and looks
 * it up with find. On a miss it renders the shadow into a new image and stores it with insert. It
 * then draws the image at the path's position. Shapes that differ only by whole-pixel position
 * share one image, because the key holds size and quarter-pixel phase but not the integer origin.
 */
#include "strake/umbra/ShadowCache.h"

#include <cmath>

namespace strake::umbra
{
namespace
{
float quarterPhase (float v)
{
    // Fractional part snapped to quarters. For 3.6, the fraction 0.6 times 4 is 2.4, which rounds
    // to 2, giving 0.5. For 3.9 the result is 1.0, and for -0.3 it is 0.75.
    return std::round ((v - std::floor (v)) * 4.0f) / 4.0f;
}
} // namespace

JUCE_IMPLEMENT_SINGLETON (ShadowCache)

const juce::Image* ShadowCache::find (const juce::String& key) const
{
    const auto found = images.find (key);
    return found != images.end() ? &found->second : nullptr;
}

const juce::Image& ShadowCache::insert (const juce::String& key, juce::Image image)
{
    // The whole map is dropped only once it already holds more than capacity, so it can reach
    // capacity + 1 images. A pointer from find must not be kept across a later insert.
    if (images.size() > capacity)
        images.clear();
    return images[key] = std::move (image);
}

juce::String shadowKey (const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset, const juce::String& keyWord)
{
    const auto b = path.getBounds();
    // Width and height are counted in quarter pixels, so 100.3 wide becomes 401.
    return keyWord + ":" + juce::String (juce::roundToInt (b.getWidth() * 4.0f)) + "x" + juce::String (juce::roundToInt (b.getHeight() * 4.0f))
           + ":" + juce::String (quarterPhase (b.getX())) + "," + juce::String (quarterPhase (b.getY()))
           + ":" + juce::String::toHexString ((juce::int64) colour.getARGB()) + ":" + juce::String (radius)
           + ":" + juce::String (offset.x) + "," + juce::String (offset.y);
}

void drawCachedShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius,
                       juce::Point<int> offset, const juce::String& keyWord)
{
    const auto b = path.getBounds();
    // Extra room on the left or top, used only when the offset points that way.
    const auto mx = (float) juce::jmax (0, -offset.x), my = (float) juce::jmax (0, -offset.y);
    const auto o = (float) radius + 2.0f;
    // Blurred at the device's own pixel scale, so it is not a magnified 1x blur at 2x.
    const auto scale = juce::jlimit (0.5f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    auto& cache = ShadowCache::instance();
    const auto key = shadowKey (path, colour, radius, offset, keyWord) + "@" + juce::String (scale, 3);

    const auto* image = cache.find (key);
    if (image == nullptr)
    {
        // Image size in logical pixels: the bounds plus o of blur room on each side, the offset,
        // and 2 more. For example, radius 6, 100 wide and offset 0 give 100 + 16 + 2 = 118.
        const auto units = juce::Point<float> ((float) std::abs (offset.x) + std::ceil (b.getWidth() + 2.0f * o) + 2.0f,
                                               std::ceil (b.getHeight() + 2.0f * o) + (float) std::abs (offset.y) + 2.0f);
        juce::Image rendered (juce::Image::ARGB, juce::jmax (1, (int) std::ceil (units.x * scale)),
                              juce::jmax (1, (int) std::ceil (units.y * scale)), true);
        {
            // The Graphics lives in its own block so it is done with the image before the image is
            // moved into the cache.
            juce::Graphics ig (rendered);
            auto placed = path;
            // Puts the path's left edge at o + mx + its quarter phase, scaled. Drawing back at
            // floor(x) - mx - o then lands it at floor(x) + phase, within an eighth of a pixel of
            // its place.
            placed.applyTransform (juce::AffineTransform::translation (o + quarterPhase (b.getX()) + mx - b.getX(),
                                                                       o + quarterPhase (b.getY()) + my - b.getY())
                                       .scaled (scale));
            juce::DropShadow (colour, juce::jmax (1, juce::roundToInt ((float) radius * scale)),
                              { juce::roundToInt ((float) offset.x * scale), juce::roundToInt ((float) offset.y * scale) })
                .drawForPath (ig, placed);
        }
        image = &cache.insert (key, std::move (rendered));
    }
    g.drawImageTransformed (*image, juce::AffineTransform::scale (1.0f / scale)
                                        .translated (std::floor (b.getX()) - mx - o, std::floor (b.getY()) - my - o));
}
} // namespace strake::umbra
