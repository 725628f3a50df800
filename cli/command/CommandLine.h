#pragma once

#include "cli/common/Problem.h"
#include "cli/render/RenderOptions.h"

#include <variant>

namespace pallix
{
enum class Verb
{
    render,
    analyze,
    presets,
    params,
    help
};

// What `pallix analyze` was asked to do.
struct AnalyzeOptions
{
    juce::StringArray inputs;
    GateSettings gate;
    bool json = false;
};

struct Command
{
    Verb verb = Verb::help;
    RenderOptions render;
    AnalyzeOptions analyze;
};

// Reads the arguments after the program name; names are checked later, against the processor.
std::variant<Command, Problem> parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();
} // namespace pallix
