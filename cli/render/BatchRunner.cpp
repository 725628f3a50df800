/*
 * Runs a plan's tasks on a WorkerPool sized by the number of processors, each task rendering with
 * the processor of its thread and reporting its outcome to the shared ConsoleReport.
 */
#include "cli/render/BatchRunner.h"

#include "cli/common/WorkerPool.h"

namespace pallix
{
BatchRunner::BatchRunner (std::vector<std::unique_ptr<gate::GateProcessor>> workers, const BatchPlan& batch,
                          RenderJob::Settings jobSettings, ConsoleReport& console, const AutoThreshold* automatic)
    : processors (std::move (workers)), plan (batch), settings (jobSettings), report (console), autoThreshold (automatic)
{
}

std::vector<RenderJob::Result> BatchRunner::run (const std::atomic<bool>& cancel)
{
    const auto& tasks = plan.getTasks();
    // Every result starts as cancelled, so a task the pool never starts keeps that outcome.
    std::vector<RenderJob::Result> results (tasks.size(), { RenderJob::Outcome::cancelled, {}, {}, 0 });
    // One counter for all jobs; the waiting callback reads it for the progress bar.
    std::atomic<juce::int64> samplesDone { 0 };

    WorkerPool pool (processors.size(), tasks.size());
    pool.stopWhen (cancel);
    pool.whileWaiting ([this, &samplesDone] { report.update (samplesDone.load()); });
    pool.run ([&] (size_t thread, size_t task)
    {
        RenderJob job (*processors[thread], settings, cancel, samplesDone, autoThreshold);
        // Each task writes only its own slot, so results stay in the plan's order, whichever
        // thread finished first.
        results[task] = job.render (tasks[task], plan.getKeyFile());
        report.fileFinished (tasks[task], results[task]);
    });
    return results;
}
} // namespace pallix
