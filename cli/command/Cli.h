#pragma once

#include "cli/command/CommandLine.h"

namespace pallix
{
// The whole command: parses the arguments, runs the verb and returns the exit code. Runs on
// the message thread.
int runCommandLine (const juce::StringArray& arguments);
} // namespace pallix
