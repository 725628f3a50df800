#pragma once

#include <juce_graphics/juce_graphics.h>

namespace strake::umbra
{
// The pearl knob seen from slightly above: ticks, cast and contact shadows, the side, the face with
// its grip flat, the rim and the pointer. `angle` is in radians, 0 at 12 o'clock, clockwise.
void drawPearlDial (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, float hover, bool ticks);
} // namespace strake::umbra
