#pragma once

#include "cli/common/Problem.h"

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace pallix
{
struct RenderOptions
{
    juce::StringArray inputs;
    juce::String output;
    juce::String preset; // empty: start where a new plug-in instance starts
    std::vector<std::pair<juce::String, juce::String>> overrides;
    juce::String key;
    int jobs = 0;
    bool overwrite = false; // replace outputs that exist already
    bool force = false;     // also replace inputs with their renders
    bool strict = false;    // damage and clipping fail a file instead of warning
    bool dither = true;
    bool autoThreshold = false; // --set threshold=auto: each file's own suggested threshold
    bool autoLowCut = false;    // --set scLowCut=auto: and a key low cut against a hum or rumble floor
};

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
