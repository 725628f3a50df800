#pragma once

#include "cli/main/Verbs.h"

namespace pallix
{
// What `pallix help` prints: every verb in a line, and the exit codes.
juce::String overviewHelp();

// What `pallix VERB --help` prints: its usage, options and notes.
juce::String verbHelp (const Verb& verb);
} // namespace pallix
