#pragma once

#include <juce_graphics/juce_graphics.h>

namespace gate
{
class GateProcessor;
}

// The Umbra widgets in their states (normal, hover, focused, disabled) and two output strips with a
// signal, one carrying the gate's Output and Mix knobs, rendered at `scale` for checking them by eye.
juce::Image renderWidgetSheet (gate::GateProcessor& processor, float scale);
