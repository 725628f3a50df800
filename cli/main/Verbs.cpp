/*
 * Holds the table of verbs the command line knows and sends each call to one of them. runCommand
 * looks up the first argument with findVerb, answers a --help found anywhere after it with
 * verbHelp, and otherwise hands the whole argument list, verb included, to that verb's run
 * function. The table is built once, on the first call to verbs(), and kept in a function-local
 * static, so the pointers findVerb returns stay valid for the rest of the run. Verbs whose parsing
 * can fail go through runParsed, which turns a Problem into its printed message and exit code.
 */
#include "cli/main/Verbs.h"

#include "cli/command/AnalyzeCommand.h"
#include "cli/command/Listings.h"
#include "cli/command/RenderCommand.h"
#include "cli/main/Help.h"
#include "cli/render/ConsoleReport.h"

#include <cstdio>

#if PALLIX_LIVE
    #include "cli/live/LiveCommand.h"
#endif

namespace pallix
{
namespace
{
// Flushed at once, so text on stdout is not held back in the buffer behind lines written later on
// stderr.
void printOut (const juce::String& text)
{
    std::fputs (text.toRawUTF8(), stdout);
    std::fflush (stdout);
}

// A Problem from parsing is printed and its exit code returned; otherwise the parsed options go to
// run, and run's exit code is returned.
template <typename Options>
int runParsed (const std::variant<Options, Problem>& parsed, int (*run) (const Options&))
{
    if (const auto* problem = std::get_if<Problem> (&parsed))
        return ConsoleReport::fail (*problem);
    return run (std::get<Options> (parsed));
}

// A verb that takes no arguments and prints a text.
std::function<int (const juce::StringArray&)> printing (std::function<juce::String()> text)
{
    // The text function is kept in the closure and called only when the verb runs, so the
    // processor behind the presets or params listing is made then, not when the table is built.
    return [text] (const juce::StringArray& arguments)
    {
        // arguments[0] is the verb itself, so any second element is an extra argument: "presets x"
        // fails with a usage problem naming "presets".
        if (arguments.size() > 1)
            return ConsoleReport::fail (usageProblem (arguments[0] + " takes no arguments"));
        printOut (text());
        return (int) exitOk;
    };
}

int help (const juce::StringArray& arguments)
{
    // "help VERB" is that verb's help; anything else gets the overview.
    const auto* verb = arguments.size() > 1 ? findVerb (arguments[1]) : nullptr;
    // A name after help that is no verb, as in "help foo", falls back to the overview instead of
    // failing, and still exits with exitOk.
    printOut (verb != nullptr ? verbHelp (*verb) : overviewHelp());
    return exitOk;
}

// The push order is the order the help lists the verbs; each entry gives names, usage, summary,
// option help, notes and runner, and "live" is present only when PALLIX_LIVE is set.
std::vector<Verb> makeVerbs()
{
    std::vector<Verb> table;
    table.push_back ({ { "render" }, "render INPUT... -o OUTPUT [options]", "gate files or folders (WAV, FLAC, AIFF)",
                       helpOf (RenderCommand::options()),
                       "A folder input renders every audio file directly inside it. Outputs keep the input's format, "
                       "bit depth (32-bit integer too), sample rate and metadata; the plug-in's latency is removed. "
                       "A damaged input (a header promising more than the file holds, FLAC decoding errors) is "
                       "rendered as far as it goes, with a warning on its line; an unreadable one is skipped and the "
                       "rest render. Outputs appear only when complete, so an interrupted run leaves no partial file.",
                       [] (const juce::StringArray& arguments)
                       { return runParsed (RenderCommand::parse (arguments), RenderCommand::run); } });
    table.push_back ({ { "analyze" }, "analyze INPUT... [options]",
                       "measure files and suggest Threshold, Hysteresis, Range",
                       helpOf (AnalyzeCommand::options()),
                       "--preset and --set choose the style and key filters to suggest for; a hysteresis or range "
                       "you set is kept, and scLowCut=auto suggests with the key low cut a hum floor calls for. "
                       "Levels are of the key as the gate hears it; 'man pallix' gives the rule behind the suggestion.",
                       [] (const juce::StringArray& arguments)
                       { return runParsed (AnalyzeCommand::parse (arguments), AnalyzeCommand::run); } });
#if PALLIX_LIVE
    table.push_back ({ { "live" }, "live [options]", "gate a microphone live: a PipeWire source \"Pallix Gate Mic\"",
                       LiveOptions::help(),
                       "On a terminal live keeps one status line (input level, gain reduction, OPEN or closed); "
                       "through a pipe it prints only events: started, source lost, source back, stopped. Ctrl-C, "
                       "SIGTERM or closing the --editor window removes the source and exits with 0; 4 means PipeWire "
                       "is not running, 5 that the --source does not exist, 6 that another live runs the Gate Mic "
                       "already.",
                       [] (const juce::StringArray& arguments)
                       { return runParsed (LiveOptions::parse (arguments), LiveCommand::run); } });
#endif
    // presets and params take no options and have no notes; each call constructs a fresh processor
    // only to read its presets or parameters.
    table.push_back ({ { "presets" }, "presets", "list the factory and user presets", {}, {},
                       printing ([]
                                 {
                                     gate::GateProcessor processor;
                                     return presetListing (processor);
                                 }) });
    table.push_back ({ { "params" }, "params", "list the parameters, their ranges and defaults", {}, {},
                       printing ([]
                                 {
                                     gate::GateProcessor processor;
                                     return parameterListing (processor);
                                 }) });
    // "--help" and "-h" are names of this verb, so "pallix --help" reaches the overview:
    // runCommand searches for --help only from index 1, which skips the verb name.
    table.push_back ({ { "help", "--help", "-h" }, "help [VERB]",
                       "list the verbs and exit codes; with a VERB, its options", {}, {}, help });
    // PALLIX_VERSION must be a string literal, since it is joined to "pallix " at compile time.
    table.push_back ({ { "--version", "-V" }, "--version, -V", "print the name and version", {}, {},
                       printing ([] { return juce::String ("pallix " PALLIX_VERSION "\n"); }) });
    return table;
}
} // namespace

// Initialised on the first call only; later calls return the same vector, so the Verb addresses
// never change.
const std::vector<Verb>& verbs()
{
    static const auto table = makeVerbs();
    return table;
}

// Every name of every verb is compared exactly, case included; the first verb that lists the name
// wins, and nullptr means no verb has it.
const Verb* findVerb (const juce::String& name)
{
    for (const auto& verb : verbs())
        if (verb.names.contains (name))
            return &verb;
    return nullptr;
}

int runCommand (const juce::StringArray& arguments)
{
    // A bare "pallix" is a usage error: the overview goes to stderr, not stdout, and the exit code
    // is exitUsage.
    if (arguments.isEmpty())
    {
        std::fputs (overviewHelp().toRawUTF8(), stderr);
        return exitUsage;
    }
    const auto* verb = findVerb (arguments[0]);
    // An unknown first argument fails before any --help check, so "pallix foo --help" is a usage
    // error, not help.
    if (verb == nullptr)
        return ConsoleReport::fail (usageProblem ("unknown command " + arguments[0].quoted()));
    // Every verb answers --help, wherever it comes among the arguments.
    if (arguments.indexOf ("--help", false, 1) >= 0)
    {
        // Help wins over running: "render a.wav -o b.wav --help" prints the render help and
        // renders nothing.
        printOut (verbHelp (*verb));
        return exitOk;
    }
    // The verb receives the full list, its own name at index 0.
    return verb->run (arguments);
}
} // namespace pallix
