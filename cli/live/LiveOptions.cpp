#include "cli/live/LiveOptions.h"

#include "cli/command/ArgumentParser.h"

#include <optional>

namespace pallix
{
namespace
{

const juce::StringArray configKeys { "source", "preset", "state", "set", "learn" };

// A path in a file or typed: "~/" is the home folder, a relative one is taken from `base`.
juce::File resolvePath (const juce::String& text, const juce::File& base)
{
    if (text == "~" || text.startsWith ("~/"))
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (text.substring (2));
    return base.getChildFile (text);
}

std::optional<int> parseSeconds (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 3)
        return std::nullopt;
    const auto seconds = trimmed.getIntValue();
    return seconds >= 1 && seconds <= 60 ? std::optional<int> (seconds) : std::nullopt;
}
} // namespace

std::variant<juce::StringArray, Problem> LiveOptions::readConfig (const juce::File& file)
{
    if (! file.existsAsFile())
        return Problem { exitBadInput, "no config file " + file.getFullPathName().quoted() };
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());

    juce::StringArray arguments;
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        if (line.isEmpty() || line.startsWith ("#"))
            continue;
        const auto where = file.getFileName() + " line " + juce::String (i + 1) + ": ";
        if (! line.contains ("="))
            return Problem { exitUsage, where + "expected KEY = VALUE, not " + line.quoted() };
        const auto key = line.upToFirstOccurrenceOf ("=", false, false).trim();
        auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
        if (! configKeys.contains (key))
            return Problem { exitUsage, where + "unknown key " + key.quoted() + " (" + configKeys.joinIntoString (", ") + ")" };
        if (key == "state")
            value = resolvePath (value, file.getParentDirectory()).getFullPathName();
        arguments.add ("--" + key);
        arguments.add (value);
    }
    return arguments;
}

std::variant<LiveOptions, Problem> LiveOptions::parse (const juce::StringArray& commandLine)
{
    LiveOptions options;
    juce::StringArray arguments;

    // The config file's options first: they are the defaults the command line refines.
    for (int i = 1; i < commandLine.size(); ++i)
    {
        auto argument = commandLine[i];
        if (argument != "--config" && ! argument.startsWith ("--config="))
            continue;
        if (options.config != juce::File())
            return usageProblem ("--config is given twice");
        auto path = argument.fromFirstOccurrenceOf ("=", false, false);
        if (! argument.contains ("="))
        {
            if (i + 1 >= commandLine.size())
                return usageProblem ("--config needs a value");
            path = commandLine[i + 1];
        }
        if (path.trim().isEmpty())
            return usageProblem ("--config needs a value, not an empty one");
        options.config = resolvePath (path, juce::File::getCurrentWorkingDirectory());
        auto read = readConfig (options.config);
        if (auto* problem = std::get_if<Problem> (&read))
            return *problem;
        arguments.addArray (std::get<juce::StringArray> (read));
    }
    const auto fromConfig = arguments.size();
    for (int i = 1; i < commandLine.size(); ++i)
        arguments.add (commandLine[i]);

    auto startFromCommandLine = false;
    for (int i = 0; i < arguments.size(); ++i)
    {
        auto argument = arguments[i];
        if (! argument.startsWith ("--"))
            return usageProblem ("live takes options only, not " + argument.quoted());

        juce::String value;
        const auto hasValue = argument.contains ("=");
        if (hasValue)
        {
            value = argument.fromFirstOccurrenceOf ("=", false, false);
            argument = argument.upToFirstOccurrenceOf ("=", false, false);
        }

        const juce::StringArray withValue { "--source", "--preset", "--state", "--set", "--learn", "--config" };
        if (! withValue.contains (argument))
            return usageProblem ("unknown option " + argument.quoted() + " for live");
        if (auto problem = takeOptionValue (arguments, i, argument, hasValue, value))
            return *problem;

        const auto onCommandLine = i >= fromConfig;
        if (argument == "--config")
            continue;
        if (argument == "--source")
            options.source = value.trim();
        else if (argument == "--preset" || argument == "--state")
        {
            // A start named on the command line replaces the config file's, of either kind.
            if (onCommandLine && ! startFromCommandLine)
            {
                options.preset = {};
                options.state = juce::File();
            }
            startFromCommandLine = startFromCommandLine || onCommandLine;
            if (argument == "--preset")
                options.preset = value;
            else
                options.state = onCommandLine ? resolvePath (value, juce::File::getCurrentWorkingDirectory())
                                              : juce::File (value);
        }
        else if (argument == "--learn")
        {
            const auto seconds = parseSeconds (value);
            if (! seconds)
                return usageProblem ("--learn needs a whole number of seconds from 1 to 60, not " + value.quoted());
            options.learnSeconds = *seconds;
        }
        else
        {
            const auto assignment = readAssignment (value);
            if (const auto* problem = std::get_if<Problem> (&assignment))
                return *problem;
            const auto& [id, text] = std::get<std::pair<juce::String, juce::String>> (assignment);
            if (text.equalsIgnoreCase ("auto"))
                return usageProblem ("live has no " + id + "=auto; --learn SECONDS measures the room instead");
            options.overrides.emplace_back (id, text);
        }
    }

    if (options.preset.isNotEmpty() && options.state != juce::File())
        return usageProblem ("--preset and --state both name the settings to start from; give one");
    return options;
}

} // namespace pallix
