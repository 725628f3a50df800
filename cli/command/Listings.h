#pragma once

#include "gate/GateProcessor.h"

namespace pallix
{
// The text of `pallix presets` and `pallix params`: aligned columns with a header row.
juce::String presetListing (gate::GateProcessor& processor);
juce::String parameterListing (gate::GateProcessor& processor);
} // namespace pallix
