/*
 * Turns live's arguments into LiveOptions. parse first looks through the command line for
 * --config, reads that file into "--key value" pairs and feeds them through the option table; it
 * then feeds the command line through the same table, so a later value replaces an earlier one and
 * --set assignments gather from both. The table from liveOptions holds each option's handler and
 * its help, and configKeys derives a config file's allowed keys from it. LiveReading carries the
 * flag telling --state where a relative path starts.
 */
#include "cli/live/LiveOptions.h"

namespace pallix
{
namespace
{

// A path in a file or typed: "~/" is the home folder, a relative one is taken from `base`.
juce::File resolvePath (const juce::String& text, const juce::File& base)
{
    // For "~" alone, substring (2) is empty and the home folder itself comes back; "~/x" gives "x"
    // under it.
    if (text == "~" || text.startsWith ("~/"))
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (text.substring (2));
    return base.getChildFile (text);
}

// The options as they are read: the config file's first, then the command line's.
struct LiveReading
{
    LiveOptions options;
    // False while the config file's arguments are read: readConfig has already made their state
    // path absolute from the file's folder.
    bool onCommandLine = false;
};

OptionTable<LiveReading> liveOptions()
{
    using Result = std::optional<Problem>;
    return {
        { { { "--source" }, "NAME",
            "the source to gate, by node name or description (pw-cli ls Node; a sink's name takes its monitor); "
            "default: the default source, followed as it changes" },
          [] (LiveReading& reading, const juce::String& value)
          {
              // Trimmed, so spaces around a name from a file or a quoted argument do not stop it
              // matching a node.
              reading.options.source = value.trim();
              return Result();
          } },
        { { { "--preset" }, "NAME", "start from a preset, as for render, instead of the settings kept in the state file" },
          [] (LiveReading& reading, const juce::String& value)
          {
              reading.options.preset = value;
              return Result();
          } },
        { { { "--state" }, "FILE",
            "where the live settings are kept (a .strakepreset as the plug-in saves it): read at the start unless "
            "--preset is given, then rewritten, whole and after a short pause, whenever they change; default: "
            "~/.config/pallix/live.strakepreset" },
          [] (LiveReading& reading, const juce::String& value)
          {
              const auto here = juce::File::getCurrentWorkingDirectory();
              // From the command line a relative path is taken from the working directory; from
              // the config file it is already a full path.
              reading.options.state = reading.onCommandLine ? resolvePath (value, here) : juce::File (value);
              return Result();
          } },
        { { { "--set" }, "ID=VALUE",
            "set a parameter after the preset (or the state file's settings), as for render; there is no threshold=auto: --learn measures the room" },
          [] (LiveReading& reading, const juce::String& value)
          {
              // readAssignment splits ID=VALUE; a malformed one stops parsing with its problem.
              const auto assignment = readAssignment (value);
              if (const auto* problem = std::get_if<Problem> (&assignment))
                  return Result (*problem);
              const auto& [id, text] = std::get<std::pair<juce::String, juce::String>> (assignment);
              // Compared ignoring case, so "AUTO" is refused too.
              if (text.equalsIgnoreCase ("auto"))
                  return Result (
                      usageProblem ("live has no " + id + "=auto; --learn SECONDS measures the room instead"));
              // Appended, never replaced, so the file's assignments stay ahead of the command
              // line's in the list.
              reading.options.overrides.emplace_back (id, text);
              return Result();
          } },
        { { { "--learn" }, "SECONDS",
            "first listen: SECONDS of quiet, then SECONDS of speech at the usual level; take Threshold, Hysteresis "
            "and Range from them by analyze's rule (a hysteresis or range given with --set is kept), print them, "
            "then gate" },
          [] (LiveReading& reading, const juce::String& value)
          {
              // Bounded to 1..60: "0", "90" or "2.5" are refused.
              const auto seconds = parseWholeNumber (value, 1, 60);
              if (! seconds)
                  return Result (
                      usageProblem ("--learn needs a whole number of seconds from 1 to 60, not " + value.quoted()));
              reading.options.learnSeconds = *seconds;
              return Result();
          } },
        { { { "--editor" }, "",
            "show the plug-in's editor in a window, \"Pallix Gate Mic\", on the live gate; closing it stops live as "
            "Ctrl-C does" },
          [] (LiveReading& reading, const juce::String&)
          {
              // No value: its help has an empty value name, so configKeys leaves it out and a
              // config file cannot set it.
              reading.options.editor = true;
              return Result();
          } },
        // Read before the others (see parse()).
        { { { "--config" }, "FILE",
            "read options from FILE, one KEY = VALUE a line, with the keys source, preset, state (relative to the "
            "file's folder), set (one line each) and learn; # starts a comment; options on the command line come "
            "after the file's" },
          [] (LiveReading&, const juce::String&) { return Result(); } },
    };
}

// A config file's keys: the names of the options that take a value, but for --config itself.
juce::StringArray configKeys()
{
    // With the table's options, the keys come out as source, preset, state, set and learn.
    juce::StringArray keys;
    for (const auto& option : liveOptions())
        if (option.help.names[0] != "--config" && option.help.value.isNotEmpty())
            keys.add (option.help.names[0].fromFirstOccurrenceOf ("--", false, false));
    return keys;
}
} // namespace

std::variant<juce::StringArray, Problem> LiveOptions::readConfig (const juce::File& file)
{
    // A missing file or a folder given as --config both end here.
    if (! file.existsAsFile())
        return Problem { exitBadInput, "no config file " + file.getFullPathName().quoted() };
    juce::StringArray lines;
    // addLines splits on line breaks, one entry per line of the file.
    lines.addLines (file.loadFileAsString());

    const auto keys = configKeys();
    juce::StringArray arguments;
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        // Only whole-line comments: a "#" after a value stays part of the value.
        if (line.isEmpty() || line.startsWith ("#"))
            continue;
        // Lines are counted from 0 here but shown from 1.
        const auto where = file.getFileName() + " line " + juce::String (i + 1) + ": ";
        if (! line.contains ("="))
            return Problem { exitUsage, where + "expected KEY = VALUE, not " + line.quoted() };
        // Split at the first "=", so "set = threshold=-40" gives the key "set" and the value
        // "threshold=-40".
        const auto key = line.upToFirstOccurrenceOf ("=", false, false).trim();
        auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
        if (! keys.contains (key))
            return Problem { exitUsage,
                             where + "unknown key " + key.quoted() + " (" + keys.joinIntoString (", ") + ")" };
        // A relative state path is taken from the config file's folder and written out in full, so
        // the handler can use it as it is.
        if (key == "state")
            value = resolvePath (value, file.getParentDirectory()).getFullPathName();
        // Each line becomes an option and its value, in the file's order.
        arguments.add ("--" + key);
        arguments.add (value);
    }
    return arguments;
}

juce::File LiveOptions::stateFile() const
{
    // A default-constructed File stands for "no --state given".
    if (state != juce::File())
        return state;
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("pallix/live.strakepreset");
}

std::vector<OptionHelp> LiveOptions::help()
{
    return helpOf (liveOptions());
}

std::variant<LiveOptions, Problem> LiveOptions::parse (const juce::StringArray& commandLine)
{
    LiveReading reading;
    auto& options = reading.options;
    // The list starts with the same first element as the command line, so both have the same shape
    // when passed to readOptions.
    juce::StringArray arguments { commandLine[0] };

    // The config file's options first: they are the defaults the command line refines.
    for (int i = 1; i < commandLine.size(); ++i)
    {
        auto argument = commandLine[i];
        // Both "--config FILE" and "--config=FILE" are recognised; every other argument waits for
        // the second pass.
        if (argument != "--config" && ! argument.startsWith ("--config="))
            continue;
        // options.config is set by the first --config found, so a second one is caught here.
        if (options.config != juce::File())
            return usageProblem ("--config is given twice");
        // Without an "=" this is empty and the path is taken from the next argument instead.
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
    const auto table = liveOptions();
    // The file's options are read first, with onCommandLine still false.
    if (auto problem = readOptions (arguments, table, reading, nullptr))
        return *problem;
    reading.onCommandLine = true;
    // The command line still holds --config; its table entry accepts it and does nothing.
    if (auto problem = readOptions (commandLine, table, reading, nullptr))
        return *problem;
    return options;
}

} // namespace pallix
