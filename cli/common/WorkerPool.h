#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace pallix
{
// Runs tasks on a few threads, each thread taking the next task until none is left, and waits
// for all of them. Which thread runs a task must not change its result.
class WorkerPool
{
public:
    // `work (thread, task)` for each task in [0, taskCount), on `threads` threads numbered from 0
    // (no more than there are tasks, and at least one).
    using Work = std::function<void (size_t thread, size_t task)>;

    WorkerPool (size_t threads, size_t taskCount);

    // No thread takes another task once `stop` rises; tasks already begun finish on their own.
    void stopWhen (const std::atomic<bool>& stop) noexcept { stopFlag = &stop; }
    // Runs on the calling thread ten times a second while the workers run, and once more at the end.
    void whileWaiting (std::function<void()> callback) { waiting = std::move (callback); }

    void run (const Work& work);

private:
    size_t threads, taskCount;
    const std::atomic<bool>* stopFlag = nullptr;
    std::function<void()> waiting;
};
} // namespace pallix
