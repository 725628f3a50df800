#pragma once

#include "cli/analysis/KeyLevels.h"

#include "gate/GainComputer.h"
#include "gate/GateProcessor.h"

#include <utility>
#include <variant>
#include <vector>

namespace pallix
{
// The gate as the preset and --set leave it, and which values the user fixed by hand: a
// suggestion keeps those.
struct GateChoice
{
    gate::GainComputer::Settings gate;
    float lowCutHz = 20.0f, highCutHz = 20000.0f;
    bool hysteresisFixed = false, rangeFixed = false;
    juce::String styleName;

    static GateChoice of (const gate::GateProcessor& processor,
                          const std::vector<std::pair<juce::String, juce::String>>& overrides);
};

struct SuggestedSettings
{
    float threshold = 0.0f, hysteresis = 0.0f, range = 0.0f;
};

// The rule, from the key's levels:
// - the close line (threshold - hysteresis) sits floorMarginDb above the floor's peaks, so
//   the floor alone never holds the gate open, and the threshold at most activityMarginDb
//   under the activity level, so onsets open it at once;
// - hysteresis is the style's, narrowed to fit between the two; the threshold then goes a
//   quarter of the remaining room up from the lowest point it may take;
// - Smooth also lifts the threshold until the floor's peaks lie range / (ratio - 1) under
//   it, where the expander reaches its full range, and otherwise suggests the range it does reach;
// - the range takes the floor down to floorTargetDb, never deeper than the style's range
//   (Ducker keeps its range: how deep to duck is a matter of taste).
// Returns the settings or why there are none.
std::variant<SuggestedSettings, juce::String> suggestSettings (const KeyLevels& key, const GateChoice& choice);

inline constexpr float floorMarginDb = 1.0f;
inline constexpr float activityMarginDb = 6.0f;
inline constexpr float floorTargetDb = -90.0f;
} // namespace pallix
