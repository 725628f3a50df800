#pragma once

#include "cli/common/Problem.h"
#include "cli/render/RenderOptions.h"

#include <variant>

namespace pallix
{
enum class Verb
{
    render,
    presets,
    params,
    help
};

struct Command
{
    Verb verb = Verb::help;
    RenderOptions render;
};

// Reads the arguments after the program name; names are checked later, against the processor.
std::variant<Command, Problem> parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();
} // namespace pallix
