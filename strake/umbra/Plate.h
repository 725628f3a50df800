#pragma once

#include "strake/editor/DevicePixels.h"
#include "strake/umbra/Finish.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace strake::umbra
{
// One plate's cached render, owned by the component that draws it.
struct PlateImage
{
    juce::Image image;
    int width = 0, height = 0;
    float scale = 0.0f;
    Finish finish = Finish::Purple;
    int seed = 0;
};

float plateChamferFor (int plateWidth);

// Where a plate drawn at `plate` is fully opaque at any scale: its face less the chamfered corners,
// a unit in from every edge. Whatever lies under that area never shows.
juce::RectangleList<int> plateOpaqueArea (juce::Rectangle<int> plate);

// Draws a stone plate with screws, rendered at `renderScale` and placed on whole device pixels;
// re-rendered only when its size, scale, finish or seed changed.
void drawPlate (juce::Graphics& g, PlateImage& cache, juce::Rectangle<int> plate, const DevicePlacement& placement,
                float renderScale, Finish finish, int seed);

// The same while `component` paints, at its device's pixel scale.
void drawPlate (juce::Graphics& g, PlateImage& cache, juce::Rectangle<int> plate, juce::Component& component, Finish finish, int seed);

// The plate with a 32-pixel margin on every side, at `scale` device pixels per pixel.
juce::Image renderPlate (int width, int height, float scale, Finish finish, int seed);

// Paints what renderPlate renders into `g`, whose origin is the margin's corner, at `scale` of its pixels per pixel.
void paintPlate (juce::Graphics& g, int width, int height, float scale, Finish finish, int seed);

// The plate face's stone texture, deterministic for a seed; `unitsToPixels` maps design units to its pixels.
juce::Image renderStoneTexture (int pixelWidth, int pixelHeight, float unitsToPixels, float scale,
                                const FinishColours& colours, int seed);
} // namespace strake::umbra
