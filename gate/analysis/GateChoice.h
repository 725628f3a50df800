#pragma once

#include "gate/dsp/GainComputer.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace gate
{
class GateProcessor;
}

namespace pallix
{
// The gate as the preset and --set leave it, and which values the user fixed by hand: a
// suggestion keeps those.
struct GateChoice
{
    gate::GainComputer::Settings gate;
    float lowCutHz = 20.0f, highCutHz = 20000.0f;
    bool hysteresisFixed = false, rangeFixed = false;
    // scLowCut=auto: a floor of hum or rumble gets the key low cut that parts it from the activity.
    bool lowCutAuto = false;
    juce::String styleName;

    static GateChoice of (const gate::GateProcessor& processor,
                          const std::vector<std::pair<juce::String, juce::String>>& overrides);
};
} // namespace pallix
