/*
 * Parses the argument list into a Command. parseCommandLine reads the verb, answers help, presets
 * and params directly, and passes render to parseRender. parseRender walks the remaining arguments
 * once, sorting them into inputs, switches and options that take a value, then checks the
 * combination as a whole. Every failure is a usage Problem whose message ends with a pointer to
 * the help, so callers only print it and exit. Values are kept as text, apart from --jobs, which
 * becomes a number here.
 */
#include "cli/command/CommandLine.h"

namespace pallix
{
namespace
{
// Every usage error carries exitUsage and ends with the same pointer to the help.
Problem usageProblem (const juce::String& message) { return { exitUsage, message + " (see pallix help)" }; }

// Accepts one to four digits after trimming, so the count stays at most 9999 and cannot overflow.
// " 8 " gives 8, while "0", "-2", "4x" and "12345" give nothing.
std::optional<int> parseJobs (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 4)
        return std::nullopt;
    const auto jobs = trimmed.getIntValue();
    return jobs >= 1 ? std::optional<int> (jobs) : std::nullopt;
}

// Reads the arguments of `render`; options may come before, between or after the inputs.
std::variant<RenderOptions, Problem> parseRender (const juce::StringArray& arguments)
{
    RenderOptions options;
    // Without --jobs there is one job per CPU core; runCommandLine's render still limits it to the
    // number of files.
    options.jobs = juce::SystemStats::getNumCpus();

    // Starts at 1 to skip the verb itself.
    for (int i = 1; i < arguments.size(); ++i)
    {
        auto argument = arguments[i];
        // An unset variable in a script: "" would mean the working folder.
        if (argument.isEmpty())
            return usageProblem ("an input is an empty name");
        // Anything that does not start with a dash is an input, and a lone "-" is one too.
        if (! argument.startsWith ("-") || argument == "-")
        {
            options.inputs.add (argument);
            continue;
        }

        // "--name=value" and "--name value" mean the same.
        juce::String value;
        auto hasValue = false;
        // Only double-dash options split on "=". "--output=out.wav" gives the value "out.wav",
        // while "-o=out.wav" stays whole and is refused as an unknown option.
        if (argument.startsWith ("--") && argument.contains ("="))
        {
            value = argument.fromFirstOccurrenceOf ("=", false, false);
            argument = argument.upToFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }

        // Each switch names the field it sets and the value it sets it to, so --no-dither clears
        // dither while the others set their flags.
        const struct
        {
            const char* name;
            bool* flag;
            bool value;
        } switches[] = { { "--force", &options.force, true }, { "--overwrite", &options.overwrite, true },
                         { "--strict", &options.strict, true }, { "--no-dither", &options.dither, false } };
        auto isSwitch = false;
        // A repeated switch only sets the same value again. "--force=yes" is refused because
        // switches take no value.
        for (const auto& [name, flag, setTo] : switches)
            if (argument == name)
            {
                if (hasValue)
                    return usageProblem (argument + " takes no value");
                *flag = setTo;
                isSwitch = true;
            }
        if (isSwitch)
            continue;

        // The options that need a value; anything else starting with a dash is an error.
        const juce::StringArray withValue { "-o", "--output", "--preset", "--set", "--key", "--jobs", "-j" };
        if (! withValue.contains (argument))
            return usageProblem ("unknown option " + argument.quoted());

        if (! hasValue)
        {
            if (i + 1 >= arguments.size())
                return usageProblem (argument + " needs a value");
            // The next argument is taken even when it starts with a dash, so "-o --strict" makes
            // the output "--strict".
            value = arguments[++i];
        }
        // Blankness is tested on the trimmed text, but the value is stored as given.
        if (value.trim().isEmpty())
            return usageProblem (argument + " needs a value, not an empty one");

        // A repeated -o, --preset or --key replaces the earlier value.
        if (argument == "-o" || argument == "--output")
            options.output = value;
        else if (argument == "--preset")
            options.preset = value;
        else if (argument == "--key")
            options.key = value;
        else if (argument == "--jobs" || argument == "-j")
        {
            const auto jobs = parseJobs (value);
            if (! jobs)
                return usageProblem ("--jobs needs a whole number from 1, not " + value.quoted());
            options.jobs = *jobs;
        }
        else
        {
            // An "=" is required and may not come first, so "=5" and "threshold" are refused,
            // while "threshold=" passes with an empty value.
            if (! value.contains ("=") || value.startsWith ("="))
                return usageProblem ("--set needs ID=VALUE, not " + value.quoted());
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto text = value.fromFirstOccurrenceOf ("=", false, false).trim();
            // The last threshold (and key low cut) given wins, "auto" or a number.
            const auto isAuto = text.equalsIgnoreCase ("auto");
            if (id == "threshold")
                options.autoThreshold = isAuto;
            if (id == "scLowCut")
                options.autoLowCut = isAuto;
            // An auto value only sets its flag and is not stored. Any other value for threshold or
            // scLowCut clears its flag and is stored, so "--set threshold=auto --set
            // threshold=-45" leaves autoThreshold false and one override. Other ids are appended
            // in the order given.
            if (! ((id == "threshold" || id == "scLowCut") && isAuto))
                options.overrides.emplace_back (id, text);
        }
    }

    // Checked only after the loop, since inputs and options may come in any order.
    if (options.inputs.isEmpty())
        return usageProblem ("render needs at least one input file or folder");
    // The flags hold the last value given for each id, so "--set scLowCut=auto --set
    // threshold=auto" passes in that order too.
    if (options.autoLowCut && ! options.autoThreshold)
        return usageProblem ("scLowCut=auto comes with threshold=auto");
    // --force implies --overwrite, whichever order the two came in.
    options.overwrite = options.overwrite || options.force;
    if (options.output.isEmpty())
        return usageProblem ("render needs an output: -o FILE or -o FOLDER");
    return options;
}
} // namespace

// arguments[0] is the verb; runCommandLine calls this only with a non-empty list.
std::variant<Command, Problem> parseCommandLine (const juce::StringArray& arguments)
{
    const auto verb = arguments[0];
    // Help ignores whatever follows it and returns the default Command, whose verb is help.
    if (verb == "help" || verb == "--help" || verb == "-h")
        return Command {};
    if (verb == "presets" || verb == "params")
    {
        if (arguments.size() > 1)
            return usageProblem (verb + " takes no arguments");
        // The render options stay at their defaults for these verbs.
        return Command { verb == "presets" ? Verb::presets : Verb::params, {} };
    }
    if (verb != "render")
        return usageProblem ("unknown command " + verb.quoted());

    // parseRender reads from index 1 of the same list, past the verb.
    auto render = parseRender (arguments);
    if (auto* problem = std::get_if<Problem> (&render))
        return *problem;
    // The options are moved out of the variant into the Command.
    return Command { Verb::render, std::get<RenderOptions> (std::move (render)) };
}

// Fixed text, printed to stdout by help and to stderr when no arguments are given.
juce::String usageText()
{
    return "pallix: renders audio files through Pallix Gate, sample for sample as the plug-in does.\n"
           "\n"
           "Usage:\n"
           "  pallix render INPUT... -o OUTPUT [options]   gate files or folders (WAV, FLAC, AIFF)\n"
           "  pallix analyze INPUT... [options]            measure files and suggest Threshold, Hysteresis, Range\n"
           "  pallix presets                              list the factory and user presets\n"
           "  pallix params                               list the parameters, their ranges and defaults\n"
           "  pallix help                                 show this text\n"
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
           "Exit codes: 0 every file rendered (warnings allowed unless --strict), 1 a render or an analysis failed,\n"
           "2 bad arguments, 3 bad input files (nothing rendered, or some skipped), and when stopped:\n"
           "130 Ctrl-C (SIGINT), 143 SIGTERM, 129 SIGHUP (terminal closed), 141 output pipe closed.\n";
}
} // namespace pallix
