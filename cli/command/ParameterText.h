#pragma once

#include "cli/common/Problem.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <variant>

namespace pallix
{
// What `--set ID=VALUE` accepts for a parameter: a number in the parameter's unit within its
// range, a choice by name or index, a switch as on or off.
juce::String acceptedValues (const juce::RangedAudioParameter& parameter);

// The range as the plug-in shows it, e.g. "-80.0 dB to 0.0 dB".
juce::String shownRange (const juce::RangedAudioParameter& parameter);

// The normalised value for a typed value, or why it is refused. Out-of-range numbers are
// refused rather than clamped: a batch rendered with a silently different value is worse
// than a run that stops before writing anything.
std::variant<float, Problem> normalisedValue (const juce::RangedAudioParameter& parameter, const juce::String& text);
} // namespace pallix
