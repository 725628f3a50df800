#pragma once

#include "cli/common/Problem.h"

#include <utility>
#include <variant>
#include <vector>

namespace pallix
{
// The exit codes only `pallix live` has, beside the renderer's.
enum LiveExitCode
{
    exitNoPipeWire = 4, // no PipeWire daemon to connect to, or it went away
    exitNoSource = 5,   // the source named with --source does not exist
};

struct LiveOptions
{
    juce::String source; // a node name or description; empty: the default source
    juce::String preset;
    juce::File state; // a preset file to start from instead of a preset by name
    std::vector<std::pair<juce::String, juce::String>> overrides;
    int learnSeconds = 0; // 0: no learning
    // The --config file the options came from, if any.
    juce::File config;

    // The arguments after the program name, "live" first. A --config file's options come
    // before the command line's, so the command line wins.
    static std::variant<LiveOptions, Problem> parse (const juce::StringArray& arguments);

    // The lines of a --config file as the options they stand for.
    static std::variant<juce::StringArray, Problem> readConfig (const juce::File& file);
};
} // namespace pallix
