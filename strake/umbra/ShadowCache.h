#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_map>

namespace strake::umbra
{
// Blurred shadows rendered once per shape size, colour, blur and quarter-pixel phase.
class ShadowCache : public juce::DeletedAtShutdown
{
public:
    static ShadowCache& instance() { return *getInstance(); }
    ~ShadowCache() override { clearSingletonInstance(); }

    // Emptied before inserting once it holds more than this many images.
    static constexpr size_t capacity = 256;

    const juce::Image* find (const juce::String& key) const;
    const juce::Image& insert (const juce::String& key, juce::Image image);
    size_t size() const noexcept { return images.size(); }
    void clear() { images.clear(); }

private:
    ShadowCache() = default;

    std::unordered_map<juce::String, juce::Image> images;

public:
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ShadowCache)
};

void drawCachedShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius,
                       juce::Point<int> offset, const juce::String& keyWord);

// The cache key drawCachedShadow uses for these arguments.
juce::String shadowKey (const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset, const juce::String& keyWord);
} // namespace strake::umbra
