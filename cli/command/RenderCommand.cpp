#include "cli/command/RenderCommand.h"

#include "cli/audiofile/PendingOutput.h"
#include "cli/command/GateSetup.h"
#include "cli/common/Interrupt.h"
#include "cli/render/BatchRunner.h"

namespace pallix
{
int RenderCommand::run (const RenderOptions& options)
{
    if (options.gate.autoThreshold && options.key.isNotEmpty())
        return ConsoleReport::fail ({ exitUsage, "threshold=auto measures each input as its own key; with --key, set the threshold" });

    // From here a signal only raises the flag; before, nothing exists that needs cleaning up.
    const auto& interrupt = watchForInterrupt();
    PendingOutput::rememberCreationMode();

    AudioFiles files;
    auto planned = BatchPlan::make (options, files);
    if (auto* problem = std::get_if<Problem> (&planned))
        return ConsoleReport::fail (*problem);
    const auto& plan = std::get<BatchPlan> (planned);

    // Every unreadable input is named; the rest still render.
    for (const auto& line : plan.getSkipped())
        ConsoleReport::error (line);
    if (plan.getTasks().empty())
    {
        if (plan.getSkipped().size() > 1)
            ConsoleReport::error ("nothing to render: every input was skipped");
        return exitBadInput;
    }

    // Every worker gets its own processor, set up the same way on this thread.
    const GateSetup setup (options.gate, plan.getKeyFile() != juce::File());
    const auto workers = (size_t) juce::jlimit (1, (int) plan.getTasks().size(), options.jobs);
    std::vector<std::unique_ptr<gate::GateProcessor>> processors;
    while (processors.size() < workers)
    {
        processors.push_back (std::make_unique<gate::GateProcessor>());
        if (auto problem = setup.applyTo (*processors.back()))
            return ConsoleReport::fail (*problem);
    }

    std::optional<AutoThreshold> autoThreshold;
    if (options.gate.autoThreshold)
    {
        auto choice = GateChoice::of (*processors.front(), options.gate.overrides);
        choice.lowCutAuto = options.gate.autoLowCut;
        autoThreshold.emplace (std::move (choice));
    }

    for (const auto& warning : plan.getWarnings())
        ConsoleReport::warning (warning);
    for (const auto& warning : setup.warningsFor (*processors.front()))
        ConsoleReport::warning (warning);

    if (auto problem = plan.createOutputFolders())
        return ConsoleReport::fail (*problem);

    ConsoleReport report (ConsoleReport::isTerminal (stderr), (int) plan.getTasks().size(), plan.totalSamples());
    const auto started = juce::Time::getMillisecondCounterHiRes();
    BatchRunner runner (std::move (processors), plan, { options.overwrite, options.strict, options.dither }, report,
                        autoThreshold ? &*autoThreshold : nullptr);
    const auto results = runner.run (interrupt);
    const auto wallSeconds = (juce::Time::getMillisecondCounterHiRes() - started) * 0.001;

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
    return failed ? exitRenderFailed : plan.getSkipped().isEmpty() ? exitOk : exitBadInput;
}
} // namespace pallix
