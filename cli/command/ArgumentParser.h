#pragma once

#include "cli/common/Problem.h"
#include "cli/render/RenderOptions.h"

#include <optional>
#include <variant>

namespace pallix
{
enum class Verb
{
    render,
    analyze,
    presets,
    params,
    help,
    version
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

// Reads the arguments after the program name into the verb and its options. Preset and
// parameter names are checked later, against the processor.
class ArgumentParser
{
public:
    static std::variant<Command, Problem> parse (const juce::StringArray& arguments);

    // What `pallix help` prints.
    static juce::String usage();};

// A usage error, pointing at the help.
Problem usageProblem (const juce::String& message);

// An option's value: the text after "=" when there was one, else the next argument (which
// `index` then moves past). Missing or blank values are usage errors.
std::optional<Problem> takeOptionValue (const juce::StringArray& arguments, int& index, const juce::String& option,
                                        bool hasValue, juce::String& value);

// Splits `--set`'s "ID=VALUE" into its trimmed halves.
std::variant<std::pair<juce::String, juce::String>, Problem> readAssignment (const juce::String& value);
} // namespace pallix
