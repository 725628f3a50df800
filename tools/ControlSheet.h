#pragma once

#include <juce_graphics/juce_graphics.h>

namespace gate
{
class GateProcessor;
}

// A sheet of the framework's controls in each state (normal, hover, disabled, text entry),
// one row per control and skin, for checking them by eye at 1x and 2x.
juce::Image renderControlSheet (gate::GateProcessor& processor, float scale);
