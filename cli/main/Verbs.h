#pragma once

#include "cli/command/OptionTable.h"

#include <functional>
#include <vector>

namespace pallix
{
// A verb of `pallix`: how it is called, what its help says and what runs it.
struct Verb
{
    juce::StringArray names; // the first is the verb; the others mean the same
    juce::String usage;      // what follows "pallix " in the usage line
    juce::String summary;
    std::vector<OptionHelp> options;
    juce::String notes; // what `pallix VERB --help` says after the options
    std::function<int (const juce::StringArray& arguments)> run; // the verb first; returns the exit code
};

// Every verb, in the order the help lists them.
const std::vector<Verb>& verbs();
const Verb* findVerb (const juce::String& name);

// The whole command: runs the verb the arguments name (or prints its help) and returns the exit
// code. Message thread.
int runCommand (const juce::StringArray& arguments);
} // namespace pallix
