/*
 * Maps component units onto device pixels so that cached layers can be copied without resampling.
 * devicePlacementFor finds the device scale and origin, snapped and drawLayer put a layer's corner
 * on a whole device pixel, and renderScaleFor picks the scale such layers are rendered at. While
 * an enclosing LiveResizeView resizes, it keeps that scale fixed.
 */
#include "strake/editor/DevicePixels.h"

#include <cmath>

namespace strake
{
juce::Point<float> DevicePlacement::snapped (juce::Point<float> p) const noexcept
{
    // Rounds in absolute device pixels by adding the origin's offset first. Example: scale 2,
    // origin 0.3, units 1.2 gives 2.7, which rounds to 3, and (3 − 0.3) / 2 = 1.35.
    const auto snap = [this] (float units, float device) { return (std::round (units * scale + device) - device) / scale; };
    return { snap (p.x, origin.x), snap (p.y, origin.y) };
}

DevicePlacement devicePlacementFor (juce::Graphics& g, const juce::Component& component)
{
    // The floor of 0.01 keeps the later divisions by scale finite.
    const auto scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto* top = component.getTopLevelComponent();
    // With no parent chain to convert through, the origin is taken as zero.
    if (top == nullptr || top == &component)
        return { scale, {} };

    const auto origin = top->getLocalPoint (&component, juce::Point<float>());
    // The length in top-level units of one component unit. Dividing by it gives device pixels per
    // top-level unit: scale 2 under an ancestor scale of 1.25 gives 1.6.
    const auto unit = top->getLocalPoint (&component, juce::Point<float> (1.0f, 0.0f)).getDistanceFrom (origin);
    const auto windowScale = unit > 0.0f ? scale / unit : scale;
    return { scale, origin * windowScale };
}

void drawLayer (juce::Graphics& g, const DevicePlacement& placement, const juce::Image& layer, float layerScale,
                juce::Point<float> topLeft)
{
    // JUCE copies an image unscaled only when its corner lies on, or a hair past, a whole pixel;
    // a sixty-fourth of a pixel keeps float rounding from landing it just short.
    const auto corner = placement.snapped (topLeft) + juce::Point<float> (1.0f, 1.0f) / (64.0f * placement.scale);
    g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / layerScale).translated (corner));
}

float LiveResizeView::heldRenderScale (float current) noexcept
{
    // The held value is refreshed outside a resize and on the first request, so a resize always
    // has a scale to hold.
    if (! isLiveResizing() || held <= 0.0f)
        held = current;
    return held;
}

float renderScaleFor (juce::Graphics& g, juce::Component& component, float minScale, float maxScale)
{
    const auto scale = juce::jlimit (minScale, maxScale, g.getInternalContext().getPhysicalPixelScaleFactor());
    // The nearest live-resizing ancestor, or the component itself, decides. The held value is
    // clamped again because it may come from a call with other limits.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (auto* view = dynamic_cast<LiveResizeView*> (c))
            return juce::jlimit (minScale, maxScale, view->heldRenderScale (scale));
    return scale;
}
} // namespace strake
