#pragma once

#include "cli/command/OptionTable.h"

#include <utility>
#include <variant>
#include <vector>

namespace pallix
{
struct LiveOptions
{
    juce::String source; // a node name or description; empty: the default source
    juce::String preset;
    juce::File state; // where the settings are kept; none: the default file (see stateFile())
    std::vector<std::pair<juce::String, juce::String>> overrides;
    int learnSeconds = 0; // 0: no learning
    bool editor = false;
    // The --config file the options came from, if any.
    juce::File config;

    // The state file: --state's, or ~/.config/pallix/live.strakepreset (under $XDG_CONFIG_HOME).
    juce::File stateFile() const;

    // What the help and the manual page list.
    static std::vector<OptionHelp> help();

    // The arguments after the program name, "live" first. A --config file's options come
    // before the command line's, so the command line wins.
    static std::variant<LiveOptions, Problem> parse (const juce::StringArray& arguments);

    // The lines of a --config file as the options they stand for.
    static std::variant<juce::StringArray, Problem> readConfig (const juce::File& file);
};
} // namespace pallix
