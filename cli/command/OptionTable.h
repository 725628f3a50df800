#pragma once

#include "cli/common/Problem.h"

#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace pallix
{
// What the help and the manual page say of an option.
struct OptionHelp
{
    juce::StringArray names; // every spelling, the short one first: "-o", "--output"
    juce::String value;      // what follows it, as the help names it ("PATH"); empty for a switch
    juce::String text;       // one paragraph, wrapped where it is shown
};

// An option a verb takes, its help, and what its value does to the verb's settings.
template <typename Settings>
struct Option
{
    OptionHelp help;
    std::function<std::optional<Problem> (Settings& settings, const juce::String& value)> apply;
};

template <typename Settings>
using OptionTable = std::vector<Option<Settings>>;

template <typename Settings>
std::vector<OptionHelp> helpOf (const OptionTable<Settings>& table)
{
    std::vector<OptionHelp> help;
    for (const auto& option : table)
        help.push_back (option.help);
    return help;
}

// The same options applied to a part of larger settings, as render and analyze take the gate's.
template <typename Settings, typename Part>
OptionTable<Settings> appliedTo (const OptionTable<Part>& table, Part Settings::*part)
{
    OptionTable<Settings> lifted;
    for (const auto& option : table)
        lifted.push_back ({ option.help, [apply = option.apply, part] (Settings& settings, const juce::String& value)
                            { return apply (settings.*part, value); } });
    return lifted;
}

// Applies the option at an index of the table to the value it was given.
using OptionApplier = std::function<std::optional<Problem> (size_t option, const juce::String& value)>;

// Reads a verb's arguments, the verb first, then options in any order; "--name=value" and
// "--name value" mean the same. `inputs` collects the other arguments; without it the verb takes
// options only.
std::optional<Problem> readArguments (const juce::StringArray& arguments, const std::vector<OptionHelp>& options,
                                      const OptionApplier& apply, juce::StringArray* inputs);

template <typename Settings>
std::optional<Problem> readOptions (const juce::StringArray& arguments, const OptionTable<Settings>& table,
                                    Settings& settings, juce::StringArray* inputs)
{
    const auto apply = [&] (size_t option, const juce::String& value) { return table[option].apply (settings, value); };
    return readArguments (arguments, helpOf (table), apply, inputs);
}

// A usage error, pointing at the help.
Problem usageProblem (const juce::String& message);

// An option's value: the text after "=" when there was one, else the next argument (which
// `index` then moves past). Missing or blank values are usage errors.
std::optional<Problem> takeOptionValue (const juce::StringArray& arguments, int& index, const juce::String& option,
                                        bool hasValue, juce::String& value);

// Splits `--set`'s "ID=VALUE" into its trimmed halves.
std::variant<std::pair<juce::String, juce::String>, Problem> readAssignment (const juce::String& value);

// A count typed as digits alone, from `lowest` to `highest`.
std::optional<int> parseWholeNumber (const juce::String& text, int lowest, int highest);
} // namespace pallix
