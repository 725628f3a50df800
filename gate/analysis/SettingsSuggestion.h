#pragma once

#include "gate/analysis/GateChoice.h"
#include "gate/analysis/KeyLevels.h"

#include <variant>

namespace pallix
{
struct SuggestedSettings
{
    float threshold = 0.0f, hysteresis = 0.0f, range = 0.0f;
    float lowCutHz = 0.0f; // the key low cut scLowCut=auto chose, 0 when it kept the preset's
    juce::String warning;  // why to listen before trusting it; empty when floor and activity lie well apart
};

// The rule, from the key's levels:
// - floor and activity closer than minimumSeparationDb: no suggestion; closer than
//   clearSeparationDb: a suggestion with a warning;
// - the close line (threshold - hysteresis) sits floorMarginDb above the floor's loudest
//   peaks, so the floor alone never holds the gate open; the hysteresis is how far those
//   stand above the floor's typical peak (2 to 4 dB), so a word's tail that falls through
//   the floor's band closes the gate once; the threshold goes no higher, so the first
//   syllable of a word opens the gate as soon as it stands out of the floor;
// - the threshold stays activityMarginDb under the activity where it can (the hysteresis
//   narrows to 1 dB first); above the activity's typical peak less 3 dB it would cut
//   words: no suggestion;
// - Smooth also lifts the threshold until the floor's peaks lie range / (ratio - 1) under
//   it, where the expander reaches its full range, and otherwise suggests the range it does reach;
// - the range takes the floor down to floorTargetDb, never deeper than the style's range
//   (Ducker keeps its range: how deep to duck is a matter of taste).
// Returns the settings or why there are none.
std::variant<SuggestedSettings, juce::String> suggestSettings (const KeyLevels& key, const GateChoice& choice);

inline constexpr float minimumSeparationDb = 10.0f;
inline constexpr float clearSeparationDb = 20.0f;
inline constexpr float floorMarginDb = 1.0f;
inline constexpr float activityMarginDb = 6.0f;
inline constexpr float floorTargetDb = -90.0f;
} // namespace pallix
