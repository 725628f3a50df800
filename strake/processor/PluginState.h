#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace strake
{
// Names of the persistent state: the parameter tree, its snapshot and the host blob.
namespace ids
{
inline const juce::Identifier state { "STRAKE_STATE" };
inline const juce::Identifier param { "PARAM" };
inline const juce::Identifier id { "id" };
inline const juce::Identifier value { "value" };
inline const juce::Identifier presetName { "presetName" };
inline const juce::Identifier uiScale { "uiScale" };
inline const juce::Identifier umbraFinish { "umbraFinish" };
inline const juce::Identifier stateVersion { "stateVersion" };
inline const juce::Identifier savedBy { "savedBy" };
inline const juce::Identifier abCompare { "AB_COMPARE" };
inline const juce::Identifier active { "active" };
inline const juce::Identifier snapshot { "SNAPSHOT" };
} // namespace ids

inline constexpr int currentStateVersion = 1;
inline const juce::String versionString { STRAKE_VERSION_STRING };
inline const juce::String bypassId { "bypass" };

// The values of every parameter except "bypass" at one moment, as a "SNAPSHOT" tree, with the
// product's repair applied.
juce::ValueTree captureSnapshot (juce::AudioProcessorValueTreeState& state);

// Moves the parameters named by the snapshot to its values, one host gesture each, then applies
// the product's repair.
void applySnapshot (juce::AudioProcessorValueTreeState& state, const juce::ValueTree& snapshot);

// Moves every parameter except "bypass" to its default, one host gesture each.
void resetToDefaults (juce::AudioProcessorValueTreeState& state);

// Sets a normalised value inside a begin/set/end gesture unless it is already there.
void setWithGesture (juce::RangedAudioParameter& parameter, float normalised);
} // namespace strake
