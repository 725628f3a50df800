#pragma once

#include "cli/common/Problem.h"

#include "gate/GateProcessor.h"

#include <optional>

namespace pallix
{
// The live settings' file: a preset file as the preset manager saves it (a SNAPSHOT of parameter
// values), whose root also carries the window's own choices, its interface size and colour.
// Loaded the way the manager loads a user preset: every parameter to its default, then the
// file's values. A file of another product, or not a preset at all, is refused. Message thread.
std::optional<Problem> loadStateFile (gate::GateProcessor& processor, const juce::File& file);

// The window's choices alone, for a start whose settings come from elsewhere (--preset); a file
// that is missing or unreadable leaves them as they are.
void loadWindowChoices (gate::GateProcessor& processor, const juce::File& file);

// Whether a property of the processor's state tree is one of the window's choices the file keeps.
bool isWindowChoice (const juce::Identifier& property);

// Writes the current parameters and the window's choices to the file in one step (a synced
// temporary file renamed onto it), so the file is whole, old or new, whenever it is read; its
// folder is made if need be.
bool saveStateFile (gate::GateProcessor& processor, const juce::File& file);
} // namespace pallix
