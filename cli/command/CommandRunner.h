#pragma once

#include <juce_core/juce_core.h>

namespace pallix
{
// The whole command: parses the arguments, runs the verb they name and returns the exit code.
// Runs on the message thread.
class CommandRunner
{
public:
    static int run (const juce::StringArray& arguments);
};
} // namespace pallix
