#pragma once

#include "cli/render/ConsoleReport.h"

#include <memory>

namespace pallix
{
// Renders a plan's files in parallel: one worker thread per processor, each taking the next
// file until none is left. Every file starts from a freshly prepared processor, so which
// worker renders it does not change a sample.
class BatchRunner
{
public:
    BatchRunner (std::vector<std::unique_ptr<gate::GateProcessor>> processors, const BatchPlan& plan,
                 RenderJob::Settings settings, ConsoleReport& report, const AutoThreshold* autoThreshold = nullptr);

    // The outcomes in the plan's order; files not begun when `cancel` rose count as cancelled.
    std::vector<RenderJob::Result> run (const std::atomic<bool>& cancel);

private:
    std::vector<std::unique_ptr<gate::GateProcessor>> processors;
    const BatchPlan& plan;
    const RenderJob::Settings settings;
    ConsoleReport& report;
    const AutoThreshold* autoThreshold;
};
} // namespace pallix
