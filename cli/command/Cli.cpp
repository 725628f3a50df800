/*
 * Turns the argument list into an exit code. Analyze goes straight to its own parser and runner,
 * and the other verbs go through parseCommandLine; help, presets and params print to stdout. A
 * render plans the batch, sets up one gate processor per worker on this thread, and builds the
 * auto threshold from the first processor when it is asked for. It then hands the processors, plan
 * and report to the batch runner. Any Problem is printed once through fail and ends the run with
 * its own exit code.
 */
#include "cli/command/Cli.h"

#include "cli/command/AnalyzeCommand.h"
#include "cli/render/BatchRunner.h"
#include "cli/command/GateSetup.h"
#include "cli/common/Interrupt.h"
#include "cli/command/Listings.h"
#include "cli/audiofile/PendingOutput.h"

#include <cstdio>

namespace pallix
{
namespace
{
// Prints the problem's message as an error and passes its exit code through, so each early return
// is one line.
int fail (const Problem& problem)
{
    ConsoleReport::error (problem.message);
    return problem.exitCode;
}

// Flushes at once, so a listing reaches a pipe before the process exits.
void printOut (const juce::String& text)
{
    std::fputs (text.toRawUTF8(), stdout);
    std::fflush (stdout);
}

int render (const RenderOptions& options)
{
    // Checked before the interrupt watch or any file is touched, so this usage error leaves
    // nothing behind.
    if (options.autoThreshold && options.key.isNotEmpty())
        return fail ({ exitUsage, "threshold=auto measures each input as its own key; with --key, set the threshold" });

    // From here a signal only raises the flag; before, nothing exists that needs cleaning up.
    const auto& interrupt = watchForInterrupt();
    PendingOutput::rememberCreationMode();

    AudioFiles files;
    auto planned = BatchPlan::make (options, files);
    if (auto* problem = std::get_if<Problem> (&planned))
        return fail (*problem);
    const auto& plan = std::get<BatchPlan> (planned);

    // Every unreadable input is named; the rest still render.
    for (const auto& line : plan.getSkipped())
        ConsoleReport::error (line);
    // Skipped inputs are already printed above. The extra summary line appears only when more than
    // one was skipped, and any run with no task exits as bad input.
    if (plan.getTasks().empty())
    {
        if (plan.getSkipped().size() > 1)
            ConsoleReport::error ("nothing to render: every input was skipped");
        return exitBadInput;
    }

    // Every worker gets its own processor, set up the same way on this thread.
    const GateSetup setup (options.preset, options.overrides, plan.getKeyFile() != juce::File());
    // At least one worker and at most one per task: 3 tasks with --jobs 8 give 3 workers, and a
    // jobs value of 0 gives 1.
    const auto workers = (size_t) juce::jlimit (1, (int) plan.getTasks().size(), options.jobs);
    std::vector<std::unique_ptr<gate::GateProcessor>> processors;
    while (processors.size() < workers)
    {
        processors.push_back (std::make_unique<gate::GateProcessor>());
        if (auto problem = setup.applyTo (*processors.back()))
            return fail (*problem);
    }

    std::optional<AutoThreshold> autoThreshold;
    if (options.autoThreshold)
    {
        // Taken from the first processor only, which was set up by the same GateSetup as every
        // other one.
        auto choice = GateChoice::of (*processors.front(), options.overrides);
        choice.lowCutAuto = options.autoLowCut;
        autoThreshold.emplace (std::move (choice));
    }

    for (const auto& warning : plan.getWarnings())
        ConsoleReport::warning (warning);
    for (const auto& warning : setup.warningsFor (*processors.front()))
        ConsoleReport::warning (warning);

    if (auto problem = plan.createOutputFolders())
        return fail (*problem);

    ConsoleReport report (ConsoleReport::isTerminal (stderr), (int) plan.getTasks().size(), plan.totalSamples());
    const auto started = juce::Time::getMillisecondCounterHiRes();
    BatchRunner runner (std::move (processors), plan, { options.overwrite, options.strict, options.dither }, report,
                        autoThreshold ? &*autoThreshold : nullptr);
    const auto results = runner.run (interrupt);
    const auto wallSeconds = (juce::Time::getMillisecondCounterHiRes() - started) * 0.001;

    // An interrupt wins over any per-file outcome: there is no summary, only the signal's exit
    // code.
    if (interrupt.load())
    {
        report.interrupted (interruptExitCode());
        return interruptExitCode();
    }

    auto audioSeconds = 0.0;
    auto failed = false;
    for (size_t i = 0; i < results.size(); ++i)
    {
        if (results[i].outcome == RenderJob::Outcome::done)
            audioSeconds += (double) results[i].frames / plan.getTasks()[i].sampleRate;
        failed = failed || results[i].outcome != RenderJob::Outcome::done;
    }
    report.summary (plan.getSkipped().size(), audioSeconds, wallSeconds);
    // Any file that is not done gives exitRenderFailed even when inputs were skipped; otherwise
    // skips alone give exitBadInput.
    return failed ? exitRenderFailed : plan.getSkipped().isEmpty() ? exitOk : exitBadInput;
}
} // namespace

int runCommandLine (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
    {
        std::fputs (usageText().toRawUTF8(), stderr);
        return exitUsage;
    }

    // Handled before parseCommandLine, which would refuse analyze as an unknown command.
    if (arguments[0] == "analyze")
    {
        auto analyze = AnalyzeCommand::parse (arguments);
        if (auto* problem = std::get_if<Problem> (&analyze))
            return fail (*problem);
        return AnalyzeCommand::run (std::get<AnalyzeOptions> (analyze));
    }

    auto parsed = parseCommandLine (arguments);
    if (auto* problem = std::get_if<Problem> (&parsed))
        return fail (*problem);

    const auto& command = std::get<Command> (parsed);
    switch (command.verb)
    {
        case Verb::help:
            printOut (usageText());
            return exitOk;
        case Verb::presets:
        {
            gate::GateProcessor processor;
            printOut (presetListing (processor));
            return exitOk;
        }
        case Verb::params:
        {
            gate::GateProcessor processor;
            printOut (parameterListing (processor));
            return exitOk;
        }
        case Verb::render:
            return render (command.render);
    }
    return exitUsage;
}
} // namespace pallix
