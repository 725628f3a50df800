/*
 * Reads a verb's command line against a list of OptionHelp entries and hands each recognised
 * option, by its index, to a caller's applier. When the verb takes inputs, the other arguments are
 * collected as inputs. takeOptionValue supplies an option's value from "=" or from the next
 * argument, and usageProblem gives every refusal a pointer to the help. readAssignment and
 * parseWholeNumber check the texts that --set and count options take. The first problem found
 * stops the reading.
 */
#include "cli/command/OptionTable.h"

#include <algorithm>

namespace pallix
{
std::optional<Problem> readArguments (const juce::StringArray& arguments, const std::vector<OptionHelp>& options,
                                      const OptionApplier& apply, juce::StringArray* inputs)
{
    const auto verb = arguments[0];
    for (int i = 1; i < arguments.size(); ++i)
    {
        auto argument = arguments[i];
        // With inputs, "-x" is an option and a lone "-" is an input. Without inputs, only "--"
        // marks an option, so "-o" is refused as a stray argument.
        const auto isOption = inputs != nullptr ? argument.startsWith ("-") && argument != "-"
                                                : argument.startsWith ("--");
        if (! isOption)
        {
            if (inputs == nullptr)
                return usageProblem (verb + " takes options only, not " + argument.quoted());
            // An unset variable in a script: "" would mean the working folder.
            if (argument.isEmpty())
                return usageProblem ("an input is an empty name");
            inputs->add (argument);
            continue;
        }

        juce::String value;
        auto hasValue = false;
        // Only long options split at "=", and at the first one only. "--set=threshold=-45" gives
        // the option "--set" and the value "threshold=-45".
        if (argument.startsWith ("--") && argument.contains ("="))
        {
            value = argument.fromFirstOccurrenceOf ("=", false, false);
            argument = argument.upToFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }

        // Spellings are matched exactly and with case, so "-o" and "--output" reach the same
        // entry, but "--Output" does not.
        const auto option = std::find_if (options.begin(), options.end(),
                                          [&] (const OptionHelp& o) { return o.names.contains (argument); });
        // Most options are render's; another verb names itself as the one refusing.
        if (option == options.end())
            return usageProblem ("unknown option " + argument.quoted()
                                 + (verb == "render" ? juce::String() : " for " + verb));

        const auto takesValue = option->value.isNotEmpty();
        if (! takesValue && hasValue)
            return usageProblem (argument + " takes no value");
        // takeOptionValue may advance i past the value, so the loop never reads that value as an
        // input.
        if (takesValue)
            if (auto problem = takeOptionValue (arguments, i, argument, hasValue, value))
                return problem;
        // A switch reaches the applier with an empty value.
        if (auto problem = apply ((size_t) std::distance (options.begin(), option), value))
            return problem;
    }

    // Only verbs that collect inputs require at least one.
    if (inputs != nullptr && inputs->isEmpty())
        return usageProblem (verb + " needs at least one input file or folder");
    return std::nullopt;
}

Problem usageProblem (const juce::String& message)
{
    return { exitUsage, message + " (see pallix help)" };
}

std::optional<Problem> takeOptionValue (const juce::StringArray& arguments, int& index, const juce::String& option,
                                        bool hasValue, juce::String& value)
{
    if (! hasValue)
    {
        // An option in last place has no value to take. A next argument that starts with "-" is
        // still taken, so "-o -x" sets the output to "-x".
        if (index + 1 >= arguments.size())
            return usageProblem (option + " needs a value");
        value = arguments[++index];
    }
    // "--output=" and a value of spaces alone are refused. A value with other text keeps its
    // spaces here.
    if (value.trim().isEmpty())
        return usageProblem (option + " needs a value, not an empty one");
    return std::nullopt;
}

std::variant<std::pair<juce::String, juce::String>, Problem> readAssignment (const juce::String& value)
{
    // "=5" is refused. "threshold=" passes with an empty value, which is left to the parameter's
    // own check.
    if (! value.contains ("=") || value.startsWith ("="))
        return usageProblem ("--set needs ID=VALUE, not " + value.quoted());
    return std::pair { value.upToFirstOccurrenceOf ("=", false, false).trim(),
                       value.fromFirstOccurrenceOf ("=", false, false).trim() };
}

std::optional<int> parseWholeNumber (const juce::String& text, int lowest, int highest)
{
    const auto trimmed = text.trim();
    // Nine digits at most: the value fits an int before the range is checked.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 9)
        return std::nullopt;
    const auto number = trimmed.getIntValue();
    return number >= lowest && number <= highest ? std::optional<int> (number) : std::nullopt;
}
} // namespace pallix
