#pragma once

#include "strake/processor/StateRepair.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace gate::autoReleaseRule
{
// Release at the bottom of its range selects automatic release, and the "autoRelease" switch
// mirrors that. A release at or below this normalised position counts as the bottom.
inline constexpr float bottomOfRange = 0.0001f;
// A stored or live switch value at or above this counts as on.
inline constexpr float switchOn = 0.5f;

bool selectsAuto (float normalisedRelease) noexcept;
// The switch's value that the live release implies.
float mirroredSwitch (const juce::RangedAudioParameter& release) noexcept;

// Values leaving as a tree (a host's state, a snapshot, a preset file): the switch follows the release.
void writeMirror (juce::AudioProcessorValueTreeState& live, juce::ValueTree& stored);
// A stored tree about to go live: a switch that is on moves a release above the bottom down.
void repairStored (juce::AudioProcessorValueTreeState& live, juce::ValueTree& stored);
// The live parameters after a preset or snapshot moved them, by the same rule, as a host gesture.
void repairLive (juce::AudioProcessorValueTreeState& live);
// The live switch set from the live release, as a host gesture.
void mirrorLive (juce::AudioProcessorValueTreeState& live);

// The rule as the framework's state, preset and snapshot loading apply it.
const strake::StateRepair& stateRepair();
} // namespace gate::autoReleaseRule
