/*
 * Turns the command line into a Command or a Problem: help and the verbs without arguments are
 * recognised first, then render and analyze each build a list of Option entries whose apply
 * functions write straight into the options being filled, and parseVerb walks the arguments
 * matching them. Each Option holds references into the Command under construction, so a list is
 * only used while that Command is alive. Checks that involve more than one option run after the
 * walk, so options may come in any order. usage() returns the help text, and usageProblem,
 * readAssignment and takeOptionValue are shared helpers that give a usage exit code with a pointer
 * to the help.
 */
#include "cli/command/ArgumentParser.h"
#include "cli/live/LiveHelp.h"

#include "gate/GateParameters.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace pallix
{
namespace
{

// An option a verb takes: its spellings, whether a value follows, and what the value sets.
struct Option
{
    // Each spelling matches the same option, as "-o" and "--output" do.
    juce::StringArray names;
    bool takesValue = false;
    // Switches get an empty value; a Problem returned here stops parsing at that argument.
    std::function<std::optional<Problem> (const juce::String& value)> apply;
};

std::optional<Problem> none() { return std::nullopt; }

// The flag is held by reference and set to `setTo`, which lets --no-dither clear the dither flag
// rather than set one.
Option setSwitch (const char* name, bool& flag, bool setTo)
{
    return { { name }, false, [&flag, setTo] (const juce::String&) { flag = setTo; return none(); } };
}

Option setText (juce::StringArray names, juce::String& text)
{
    return { std::move (names), true, [&text] (const juce::String& value) { text = value; return none(); } };
}

// Digits only and at most four of them, from 1 up: " 12 " gives 12, while "0", "+3", "-1", "2.5"
// and "10000" are all refused, so at most 9999 jobs.
std::optional<int> parseJobs (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 4)
        return std::nullopt;
    const auto jobs = trimmed.getIntValue();
    return jobs >= 1 ? std::optional<int> (jobs) : std::nullopt;
}

// An "auto" threshold or key low cut only sets its flag and adds no override; a number for either
// clears the flag and is appended; every other assignment is appended in order, and repeats are
// kept.
std::optional<Problem> addOverride (GateSettings& settings, const juce::String& value)
{
    const auto assignment = readAssignment (value);
    if (const auto* problem = std::get_if<Problem> (&assignment))
        return *problem;
    const auto& [id, text] = std::get<std::pair<juce::String, juce::String>> (assignment);
    // The last threshold (and key low cut) given wins, "auto" or a number.
    const auto isAuto = (id == gate::ids::threshold || id == gate::ids::scLowCut) && text.equalsIgnoreCase ("auto");
    if (id == gate::ids::threshold)
        settings.autoThreshold = isAuto;
    if (id == gate::ids::scLowCut)
        settings.autoLowCut = isAuto;
    if (! isAuto)
        settings.overrides.emplace_back (id, text);
    return std::nullopt;
}

// Shared by render and analyze; both lambdas hold the settings by reference.
std::vector<Option> gateOptions (GateSettings& settings)
{
    return { setText ({ "--preset" }, settings.preset),
             { { "--set" }, true, [&settings] (const juce::String& value) { return addOverride (settings, value); } } };
}

// Reads a verb's inputs and options, which may come in any order; "--name=value" and
// "--name value" mean the same.
std::optional<Problem> parseVerb (const juce::StringArray& arguments, const std::vector<Option>& options,
                                  juce::StringArray& inputs)
{
    // The verb is the first argument, so options and inputs are read from the second on.
    const auto verb = arguments[0];
    for (int i = 1; i < arguments.size(); ++i)
    {
        auto argument = arguments[i];
        // An unset variable in a script: "" would mean the working folder.
        if (argument.isEmpty())
            return usageProblem ("an input is an empty name");
        // Anything not starting with "-" is an input, and so is a lone "-".
        if (! argument.startsWith ("-") || argument == "-")
        {
            inputs.add (argument);
            continue;
        }

        juce::String value;
        auto hasValue = false;
        // Only long options are split at "=", and at its first one: "--set=threshold=-40" gives
        // the value "threshold=-40", while "-j=4" is looked up whole and refused as unknown.
        if (argument.startsWith ("--") && argument.contains ("="))
        {
            value = argument.fromFirstOccurrenceOf ("=", false, false);
            argument = argument.upToFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }

        const auto option = std::find_if (options.begin(), options.end(),
                                          [&] (const Option& o) { return o.names.contains (argument); });
        // Most options are render's; another verb names itself as the one refusing.
        if (option == options.end())
            return usageProblem ("unknown option " + argument.quoted() + (verb == "render" ? juce::String() : " for " + verb));

        // "--force=yes" is refused rather than having its value dropped.
        if (! option->takesValue && hasValue)
            return usageProblem (argument + " takes no value");
        // takeOptionValue may advance i past the argument it takes as the value, so the loop does
        // not read it again as an input.
        if (option->takesValue)
            if (auto problem = takeOptionValue (arguments, i, argument, hasValue, value))
                return problem;
        if (auto problem = option->apply (value))
            return problem;
    }

    // Checked after every argument, so inputs may come before or after the options.
    if (inputs.isEmpty())
        return usageProblem (verb + " needs at least one input file or folder");
    return std::nullopt;
}

std::optional<Problem> parseRender (const juce::StringArray& arguments, RenderOptions& options)
{
    // The core count is set before parsing so that a -j given anywhere overrides it.
    options.jobs = juce::SystemStats::getNumCpus();
    auto accepted = gateOptions (options.gate);
    accepted.push_back (setText ({ "-o", "--output" }, options.output));
    accepted.push_back (setText ({ "--key" }, options.key));
    accepted.push_back ({ { "-j", "--jobs" }, true, [&options] (const juce::String& value)
                          {
                              const auto jobs = parseJobs (value);
                              if (! jobs)
                                  return std::optional<Problem> (usageProblem ("--jobs needs a whole number from 1, not " + value.quoted()));
                              options.jobs = *jobs;
                              return none();
                          } });
    accepted.push_back (setSwitch ("--force", options.force, true));
    accepted.push_back (setSwitch ("--overwrite", options.overwrite, true));
    accepted.push_back (setSwitch ("--strict", options.strict, true));
    accepted.push_back (setSwitch ("--no-dither", options.dither, false));

    if (auto problem = parseVerb (arguments, accepted, options.inputs))
        return problem;
    // Checked after the whole line has been read, so the order of the two --set options does not
    // matter.
    if (options.gate.autoLowCut && ! options.gate.autoThreshold)
        return usageProblem ("scLowCut=auto comes with threshold=auto");
    // --force implies --overwrite whichever order they were given in.
    options.overwrite = options.overwrite || options.force;
    if (options.output.isEmpty())
        return usageProblem ("render needs an output: -o FILE or -o FOLDER");
    return std::nullopt;
}

// Analyze takes no output or jobs, only the gate options and --json, and has no check pairing the
// two auto settings.
std::optional<Problem> parseAnalyze (const juce::StringArray& arguments, AnalyzeOptions& options)
{
    auto accepted = gateOptions (options.gate);
    accepted.push_back (setSwitch ("--json", options.json, true));
    return parseVerb (arguments, accepted, options.inputs);
}
} // namespace

// Any help spelling returns the Command as it was default-constructed; a verb that takes no
// arguments refuses any extra one, so "pallix presets x" is a usage error.
std::variant<Command, Problem> ArgumentParser::parse (const juce::StringArray& arguments)
{
    const auto verb = arguments[0];
    Command command;
    if (verb == "help" || verb == "--help" || verb == "-h")
        return command;
    // --version and -V map to the same verb.
    const std::pair<const char*, Verb> bareVerbs[] = {
        { "presets", Verb::presets }, { "params", Verb::params }, { "--version", Verb::version }, { "-V", Verb::version }
    };
    for (const auto& [name, bareVerb] : bareVerbs)
        if (verb == name)
        {
            if (arguments.size() > 1)
                return usageProblem (verb + " takes no arguments");
            command.verb = bareVerb;
            return command;
        }

    std::optional<Problem> problem;
    if (verb == "render")
    {
        command.verb = Verb::render;
        problem = parseRender (arguments, command.render);
    }
    else if (verb == "analyze")
    {
        command.verb = Verb::analyze;
        problem = parseAnalyze (arguments, command.analyze);
    }
    else
        problem = usageProblem ("unknown command " + verb.quoted());

    // A Problem from either verb or an unknown verb wins over the partly filled Command.
    if (problem)
        return *problem;
    return command;
}

juce::String ArgumentParser::usage()
{
    // The live usage line and help text are only part of Linux builds.
    return juce::String ("pallix: renders audio files through Pallix Gate, sample for sample as the plug-in does.\n"
                         "\n"
                         "Usage:\n"
                         "  pallix render INPUT... -o OUTPUT [options]   gate files or folders (WAV, FLAC, AIFF)\n"
                         "  pallix analyze INPUT... [options]            measure files and suggest Threshold, Hysteresis, Range\n")
#if JUCE_LINUX
           + liveUsageLine()
#endif
           + "  pallix presets                              list the factory and user presets\n"
           "  pallix params                               list the parameters, their ranges and defaults\n"
           "  pallix help                                 show this text\n"
           "  pallix --version, -V                        print the name and version\n"
           "\n"
           "Render options:\n"
           "  -o, --output PATH    an output file for one input, else a folder (created if needed)\n"
           "  --preset NAME        a preset from 'pallix presets', or Init or Default;\n"
           "                       without it the render starts from your Default preset, as a new plug-in does\n"
           "  --set ID=VALUE       set a parameter after the preset, e.g. --set threshold=-45 --set style=Smooth;\n"
           "                       numbers in the parameter's unit (dB, ms, Hz, %), choices by name, switches on/off;\n"
           "                       a value outside the range is refused;\n"
           "                       threshold=auto takes each file's suggested threshold (and hysteresis, unless\n"
           "                       set) as analyze gives it, and the report line shows the values used;\n"
           "                       with it, scLowCut=auto takes the key low cut analyze suggests for a floor of\n"
           "                       hum or rumble (and keeps the preset's for any other floor)\n"
           "  --key FILE           take the key from FILE (switches External Sidechain on); it must have the\n"
           "                       input's sample rate; past its end the key is silent, beyond the input it is unused\n"
           "  -j, --jobs N         files rendered at once (default: the number of cores)\n"
           "  --overwrite          replace outputs that exist already (without it they are listed and nothing is done)\n"
           "  --force              --overwrite, and allow an output to replace one of the inputs\n"
           "  --strict             a damaged input or clipped samples fail that file instead of a warning\n"
           "  --no-dither          no TPDF dither when writing fewer than 24 bits\n"
           "\n"
           "A folder input renders every audio file directly inside it. Outputs keep the input's format,\n"
           "bit depth (32-bit integer too), sample rate and metadata; the plug-in's latency is removed.\n"
           "A damaged input (a header promising more than the file holds, FLAC decoding errors) is rendered\n"
           "as far as it goes, with a warning on its line; an unreadable one is skipped and the rest render.\n"
           "Outputs appear only when complete, so an interrupted run leaves no partial file.\n"
           "\n"
           "Analyze options: --preset and --set as for render (the style and key filters to suggest for; a\n"
           "hysteresis or range you set is kept; scLowCut=auto suggests with the key low cut a hum floor calls\n"
           "for), and --json for a JSON array with one object per file:\n"
           "  file, path, seconds, samples, sampleRate, channels, samplePeakDb, truePeakDb (dBTP),\n"
           "  truePeakOversampling, loudnessLufs (integrated, ITU-R BS.1770-4), floorDb, floorSpreadDb,\n"
           "  floorPeakDb, activityDb, activityPeakDb, separationDb, floorKind (low: most of the floor's energy\n"
           "  below 150 Hz; else broadband), floorLowShare, lowCutHz and lowCutGainDb (the key low cut that parts a\n"
           "  low floor from the activity, and by how much; null when none helps), style, suggestion {threshold,\n"
           "  hysteresis, range, openShare, lowCutHz (null unless scLowCut=auto used one), warning (null when floor\n"
           "  and activity lie 20 dB or more apart)} or null with noSuggestion (the reason), warnings (what was\n"
           "  wrong with the file, as render reports it; a table row gets a warning line); a level that does not\n"
           "  exist (silence) is null.\n"
           "Levels are of the key as the gate hears it (after the key filters, the louder channel each sample) in\n"
           "10 ms windows, from the whole distribution of them: floor, the median RMS of the lowest level around\n"
           "which 5% of the windows crowd (within 2 dB); floorSpread, that crowd's spread below it; floorPeak, the\n"
           "floor plus the 99th percentile crest (peak over RMS) of its clean windows plus the spread; activity,\n"
           "the median RMS of the windows within 10 dB of the loudest 1%, and activityPeak their median peak.\n"
           "The rule: under 10 dB of separation no suggestion, under 20 dB a suggestion with a warning. The close\n"
           "line (threshold - hysteresis) 1 dB above floorPeak, the hysteresis how far the floor's loudest peaks\n"
           "stand above its typical one (2 to 4 dB, narrowed to 1 dB when the threshold would come within 6 dB\n"
           "of the activity), the threshold no higher, so words open the gate as soon as they leave the floor;\n"
           "over activityPeak - 3 dB it would cut words: no suggestion. Smooth raises it until the floor gets the\n"
           "whole range (range / (ratio - 1) above floorPeak), else suggests the range it reaches. The range takes\n"
           "the floor to -90 dBFS, no deeper than the style's; Ducker keeps its range. openShare: the share of time\n"
           "the gate's own detector would be open (Ducker: ducking) with the suggestion. Silence, steady noise or\n"
           "tone, under 1 s, and a floor too close to the activity get \"no suggestion\" and the reason.\n"
           "\n"
#if JUCE_LINUX
           + liveHelpText() + "\n"
#endif
           + "Exit codes: 0 every file rendered (warnings allowed unless --strict), 1 a render or an analysis failed,\n"
           "2 bad arguments, 3 bad input files (nothing rendered, or some skipped), and when stopped:\n"
           "130 Ctrl-C (SIGINT), 143 SIGTERM, 129 SIGHUP (terminal closed), 141 output pipe closed.\n";
}
// Every usage Problem carries exitUsage and the same hint pointing at the help.
Problem usageProblem (const juce::String& message)
{
    return { exitUsage, message + " (see pallix help)" };
}

std::variant<std::pair<juce::String, juce::String>, Problem> readAssignment (const juce::String& value)
{
    // A missing "=" or an empty id is refused; an empty value such as "threshold=" passes here.
    if (! value.contains ("=") || value.startsWith ("="))
        return usageProblem ("--set needs ID=VALUE, not " + value.quoted());
    // Split at the first "=" with both sides trimmed: "threshold = -45" gives ("threshold", "-45")
    // and "a=b=c" gives ("a", "b=c").
    return std::pair { value.upToFirstOccurrenceOf ("=", false, false).trim(),
                       value.fromFirstOccurrenceOf ("=", false, false).trim() };
}

std::optional<Problem> takeOptionValue (const juce::StringArray& arguments, int& index, const juce::String& option,
                                        bool hasValue, juce::String& value)
{
    // Without an inline value the next argument is taken whatever it looks like, so "-o --force"
    // sets the output to "--force"; at the end of the line there is nothing to take and the option
    // is refused.
    if (! hasValue)
    {
        if (index + 1 >= arguments.size())
            return usageProblem (option + " needs a value");
        value = arguments[++index];
    }
    // A blank value is refused whichever way it came, "--output=" or "-o ''".
    if (value.trim().isEmpty())
        return usageProblem (option + " needs a value, not an empty one");
    return std::nullopt;
}
} // namespace pallix
