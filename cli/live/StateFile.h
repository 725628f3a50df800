#pragma once

#include "cli/common/Problem.h"

#include "gate/GateProcessor.h"

#include <optional>

namespace pallix
{
// The live settings' file: a preset file as the preset manager saves it (a SNAPSHOT of parameter
// values). Loaded the way the manager loads a user preset: every parameter to its default, then
// the file's values. A file of another product, or not a preset at all, is refused. Message thread.
std::optional<Problem> loadStateFile (gate::GateProcessor& processor, const juce::File& file);

// Writes the current parameters to the file in one step (a synced temporary file renamed onto
// it), so the file is whole, old or new, whenever it is read; its folder is made if need be.
bool saveStateFile (gate::GateProcessor& processor, const juce::File& file);
} // namespace pallix
