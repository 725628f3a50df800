#pragma once

#include "cli/common/Problem.h"
#include "strake/processor/ParameterRow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <variant>

namespace pallix
{
// What `--set ID=VALUE` accepts for a parameter: a number in the parameter's unit within its
// range, a choice by name or index, a switch as on or off.
juce::String acceptedValues (const strake::ParameterRow& row);

// The range as the plug-in shows it, e.g. "-80.0 dB to 0.0 dB", in the texts of the hosted
// parameter the row describes.
juce::String shownRange (const strake::ParameterRow& row, const juce::RangedAudioParameter& parameter);

// The normalised value for a typed value, or why it is refused. Out-of-range numbers are
// refused rather than clamped: a batch rendered with a silently different value is worse
// than a run that stops before writing anything.
std::variant<float, Problem> normalisedValue (const strake::ParameterRow& row,
                                             const juce::RangedAudioParameter& parameter, const juce::String& text);
} // namespace pallix
