#include "strake/umbra/ShadowCache.h"

#include <cmath>

namespace strake::umbra
{
namespace
{
float quarterPhase (float v)
{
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
    if (images.size() > capacity)
        images.clear();
    return images[key] = std::move (image);
}

juce::String shadowKey (const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset, const juce::String& keyWord)
{
    const auto b = path.getBounds();
    return keyWord + ":" + juce::String (juce::roundToInt (b.getWidth() * 4.0f)) + "x" + juce::String (juce::roundToInt (b.getHeight() * 4.0f))
           + ":" + juce::String (quarterPhase (b.getX())) + "," + juce::String (quarterPhase (b.getY()))
           + ":" + juce::String::toHexString ((juce::int64) colour.getARGB()) + ":" + juce::String (radius)
           + ":" + juce::String (offset.x) + "," + juce::String (offset.y);
}

void drawCachedShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius,
                       juce::Point<int> offset, const juce::String& keyWord)
{
    const auto b = path.getBounds();
    const auto mx = (float) juce::jmax (0, -offset.x), my = (float) juce::jmax (0, -offset.y);
    const auto o = (float) radius + 2.0f;
    auto& cache = ShadowCache::instance();
    const auto key = shadowKey (path, colour, radius, offset, keyWord);

    const auto* image = cache.find (key);
    if (image == nullptr)
    {
        juce::Image rendered (juce::Image::ARGB,
                              std::abs (offset.x) + (int) std::ceil (b.getWidth() + 2.0f * o) + 2,
                              (int) std::ceil (b.getHeight() + 2.0f * o) + std::abs (offset.y) + 2, true);
        {
            juce::Graphics ig (rendered);
            auto placed = path;
            placed.applyTransform (juce::AffineTransform::translation (o + quarterPhase (b.getX()) + mx - b.getX(),
                                                                       o + quarterPhase (b.getY()) + my - b.getY()));
            juce::DropShadow (colour, radius, offset).drawForPath (ig, placed);
        }
        image = &cache.insert (key, std::move (rendered));
    }
    g.drawImageAt (*image, (int) (std::floor (b.getX()) - mx - o), (int) (std::floor (b.getY()) - my - o));
}
} // namespace strake::umbra
