#pragma once

#include <juce_graphics/juce_graphics.h>

// The Umbra widgets in their states (normal, hover, focused, disabled) and the output strip with a
// signal, rendered at `scale` for checking them by eye.
juce::Image renderWidgetSheet (float scale);
