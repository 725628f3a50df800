/*
 * Implements the render verb. options() assembles its option table, and parse() fills
 * RenderOptions from the arguments and checks how options combine. run() plans the whole batch,
 * reports skipped inputs and warnings, and creates output folders only after every processor has
 * been set up. It sets up one GateProcessor per worker on the calling thread with the same
 * GateSetup, then hands them to a BatchRunner with a shared report and an optional AutoThreshold.
 * The interrupt handlers are installed before planning. An interrupted run returns the signal's
 * exit code instead of printing the summary.
 */
#include "cli/command/RenderCommand.h"

#include "cli/audiofile/PendingOutput.h"
#include "cli/command/GateOptions.h"
#include "cli/command/GateSetup.h"
#include "cli/common/Interrupt.h"
#include "cli/render/BatchRunner.h"

namespace pallix
{
namespace
{
// Builds a switch that ignores its empty value and stores a fixed bool in the named member;
// --no-dither uses it to store false.
Option<RenderOptions> setSwitch (const char* name, bool RenderOptions::*flag, bool setTo, const char* help)
{
    return { { { name }, {}, help }, [flag, setTo] (RenderOptions& options, const juce::String&)
             {
                 options.*flag = setTo;
                 return std::optional<Problem>();
             } };
}
} // namespace

OptionTable<RenderOptions> RenderCommand::options()
{
    OptionTable<RenderOptions> table {
        { { { "-o", "--output" }, "PATH", "an output file for one input, else a folder (created if needed)" },
          [] (RenderOptions& options, const juce::String& value)
          {
              options.output = value;
              return std::optional<Problem>();
          } },
    };
    // The gate options are lifted onto RenderOptions::gate, so --preset and --set write into
    // options.gate.
    for (auto& option : appliedTo (gateOptions(), &RenderOptions::gate))
        table.push_back (std::move (option));
    table.push_back ({ { { "--key" }, "FILE",
                         "take the key from FILE (switches External Sidechain on); it must have the input's sample "
                         "rate; past its end the key is silent, beyond the input it is unused" },
                       [] (RenderOptions& options, const juce::String& value)
                       {
                           options.key = value;
                           return std::optional<Problem>();
                       } });
    table.push_back ({ { { "-j", "--jobs" }, "N", "files rendered at once (default: the number of cores)" },
                       [] (RenderOptions& options, const juce::String& value)
                       {
                           // parseWholeNumber limits this to 1 through 9999, so "0", "-2" and "4x"
                           // are refused.
                           const auto jobs = parseWholeNumber (value, 1, 9999);
                           if (! jobs)
                               return std::optional<Problem> (
                                   usageProblem ("--jobs needs a whole number from 1, not " + value.quoted()));
                           options.jobs = *jobs;
                           return std::optional<Problem>();
                       } });
    table.push_back (setSwitch ("--overwrite", &RenderOptions::overwrite, true,
                                "replace outputs that exist already (without it they are listed and nothing is done)"));
    table.push_back (setSwitch ("--force", &RenderOptions::force, true,
                                "--overwrite, and allow an output to replace one of the inputs"));
    table.push_back (setSwitch ("--strict", &RenderOptions::strict, true,
                                "a damaged input or clipped samples fail that file instead of a warning"));
    table.push_back (setSwitch ("--no-dither", &RenderOptions::dither, false,
                                "no TPDF dither when writing fewer than 24 bits; samples are rounded"));
    return table;
}

std::variant<RenderOptions, Problem> RenderCommand::parse (const juce::StringArray& arguments)
{
    RenderOptions options;
    // The core count is set first, so --jobs overwrites it when given.
    options.jobs = juce::SystemStats::getNumCpus();
    if (auto problem = readOptions (arguments, RenderCommand::options(), options, &options.inputs))
        return *problem;
    // Checked after every option is read, so the order of the two --set options on the command
    // line does not matter.
    if (options.gate.autoLowCut && ! options.gate.autoThreshold)
        return usageProblem ("scLowCut=auto comes with threshold=auto");
    // --force implies --overwrite from here on, so later steps only test overwrite.
    options.overwrite = options.overwrite || options.force;
    if (options.output.isEmpty())
        return usageProblem ("render needs an output: -o FILE or -o FOLDER");
    return options;
}

int RenderCommand::run (const RenderOptions& options)
{
    // Refused before any file is planned or opened.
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
    // With no task left the run returns exitBadInput. The extra line appears only when more than
    // one input was skipped.
    if (plan.getTasks().empty())
    {
        if (plan.getSkipped().size() > 1)
            ConsoleReport::error ("nothing to render: every input was skipped");
        return exitBadInput;
    }

    // Every worker gets its own processor, set up the same way on this thread.
    const GateSetup setup (options.gate, plan.getKeyFile() != juce::File());
    // There are never more workers than tasks: 3 files with --jobs 8 give 3 processors.
    const auto workers = (size_t) juce::jlimit (1, (int) plan.getTasks().size(), options.jobs);
    std::vector<std::unique_ptr<gate::GateProcessor>> processors;
    while (processors.size() < workers)
    {
        processors.push_back (std::make_unique<gate::GateProcessor>());
        // A setup failure on any processor ends the run before any folder is created or any file
        // is rendered.
        if (auto problem = setup.applyTo (*processors.back()))
            return ConsoleReport::fail (*problem);
    }

    std::optional<AutoThreshold> autoThreshold;
    if (options.gate.autoThreshold)
    {
        // The auto-threshold choice is read from the first processor after setup, with the same
        // overrides every worker got.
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
    // The runner takes the processors. autoThreshold is passed as a pointer, null when
    // threshold=auto was not asked for.
    BatchRunner runner (std::move (processors), plan, { options.overwrite, options.strict, options.dither }, report,
                        autoThreshold ? &*autoThreshold : nullptr);
    const auto results = runner.run (interrupt);
    const auto wallSeconds = (juce::Time::getMillisecondCounterHiRes() - started) * 0.001;

    // When the flag was raised, the summary is replaced by the interrupted report and the signal's
    // exit code.
    if (interrupt.load())
    {
        report.interrupted (interruptExitCode());
        return interruptExitCode();
    }

    auto audioSeconds = 0.0;
    auto failed = false;
    // results[i] is read against tasks[i]. Only finished files add audio time: 441000 frames at
    // 44100 Hz add 10 seconds.
    for (size_t i = 0; i < results.size(); ++i)
    {
        if (results[i].outcome == RenderJob::Outcome::done)
            audioSeconds += (double) results[i].frames / plan.getTasks()[i].sampleRate;
        failed = failed || results[i].outcome != RenderJob::Outcome::done;
    }
    report.summary (plan.getSkipped().size(), audioSeconds, wallSeconds);
    // A failed render outranks skipped inputs and gives exitRenderFailed. Otherwise any skipped
    // input gives exitBadInput, and only a clean batch gives exitOk.
    return failed ? exitRenderFailed : plan.getSkipped().isEmpty() ? exitOk : exitBadInput;
}
} // namespace pallix
