#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace strake
{
// Where a component's units land on the device it paints to: device pixels per unit and the
// device position of the component's origin. A cached layer rendered at that scale and placed on
// a whole device pixel is copied as it is instead of resampled, so it stays sharp at any scale.
struct DevicePlacement
{
    float scale = 1.0f;
    juce::Point<float> origin;

    // The point nearest `p` (component units) that lies on a whole device pixel.
    juce::Point<float> snapped (juce::Point<float> p) const noexcept;
};

// The placement while `component` paints into `g`, with the context's origin at the component's.
// The window's own scale is the pixel scale less the interface scale that the component's
// ancestors apply, so the origin is not scaled twice.
DevicePlacement devicePlacementFor (juce::Graphics& g, const juce::Component& component);

// Draws a layer rendered at `layerScale` pixels per unit with its corner on the whole device pixel
// nearest `topLeft`; at the device's own scale that is a plain copy.
void drawLayer (juce::Graphics& g, const DevicePlacement& placement, const juce::Image& layer, float layerScale,
                juce::Point<float> topLeft = {});

// A view that resizes live: while it does, cached layers inside it keep the scale they had when the
// resize began instead of being rendered again at every step.
class LiveResizeView
{
public:
    virtual ~LiveResizeView() = default;
    virtual bool isLiveResizing() const noexcept = 0;

    // `current` outside a live resize; during one, the scale held from before it began.
    float heldRenderScale (float current) noexcept;

protected:
    // Whether any cached layer has asked for its scale yet, so that a resize has something to hold.
    bool hasCachedLayers() const noexcept { return held > 0.0f; }

private:
    float held = 0.0f;
};

// The render scale for cached images, between `minScale` and `maxScale`: held by the live-resizing
// view that contains `component`, if any, while it resizes.
float renderScaleFor (juce::Graphics& g, juce::Component& component, float minScale, float maxScale);
} // namespace strake
