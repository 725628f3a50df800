#pragma once

#include "cli/common/Problem.h"

#include "gate/GateProcessor.h"

#include <optional>

namespace pallix
{
// --state FILE: a preset file as the preset manager saves it (a SNAPSHOT of parameter values),
// loaded the way the manager loads a user preset: every parameter to its default, then the
// file's values. A file of another product, or not a preset at all, is refused. Message thread.
std::optional<Problem> loadStateFile (gate::GateProcessor& processor, const juce::File& file);
} // namespace pallix
