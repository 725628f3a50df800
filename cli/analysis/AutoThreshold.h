#pragma once

#include "gate/analysis/SettingsSuggestion.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace pallix
{
// render's --set threshold=auto: each file gets the threshold analyze suggests for it, the
// suggested hysteresis unless the user set one, and with scLowCut=auto the suggested key low cut.
class AutoThreshold
{
public:
    explicit AutoThreshold (GateChoice gateChoice) : choice (std::move (gateChoice)) {}

    struct Outcome
    {
        bool applied = false;
        juce::String text; // the values used, or why there are none
    };

    // Any thread, with the processor its caller owns: the values are set as a host's
    // automation sets them, without notifying listeners, before the processor is prepared.
    Outcome applyTo (gate::GateProcessor& processor, const juce::File& input) const;

private:
    GateChoice choice;
};
} // namespace pallix
