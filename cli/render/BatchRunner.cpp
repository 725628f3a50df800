#include "cli/render/BatchRunner.h"

#include <thread>

namespace pallix
{
BatchRunner::BatchRunner (std::vector<std::unique_ptr<gate::GateProcessor>> workers, const BatchPlan& batch,
                          RenderJob::Settings jobSettings, ConsoleReport& console, const AutoThreshold* automatic)
    : processors (std::move (workers)), plan (batch), settings (jobSettings), report (console), autoThreshold (automatic)
{
}

std::vector<RenderJob::Result> BatchRunner::run (const std::atomic<bool>& cancel)
{
    results.assign (plan.getTasks().size(), { RenderJob::Outcome::cancelled, {}, {}, 0 });

    std::vector<std::thread> threads;
    std::atomic<int> running { (int) processors.size() };
    for (auto& processor : processors)
        threads.emplace_back ([this, &processor, &cancel, &running]
        {
            work (*processor, cancel);
            --running;
            workerEnded.signal();
        });

    while (running.load() > 0)
    {
        report.update (samplesDone.load());
        workerEnded.wait (100);
    }
    for (auto& thread : threads)
        thread.join();

    report.update (samplesDone.load());
    return results;
}

void BatchRunner::work (gate::GateProcessor& processor, const std::atomic<bool>& cancel)
{
    RenderJob job (processor, settings, cancel, samplesDone, autoThreshold);
    const auto& tasks = plan.getTasks();

    for (auto index = nextTask++; index < tasks.size() && ! cancel.load(); index = nextTask++)
    {
        results[index] = job.render (tasks[index], plan.getKeyFile());
        report.fileFinished (tasks[index], results[index]);
    }
}
} // namespace pallix
