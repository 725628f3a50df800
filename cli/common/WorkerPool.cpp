/*
 * Spreads the task indexes over worker threads, each of which claims the next index from a shared
 * atomic counter. Meanwhile the calling thread keeps calling the waiting callback until every
 * worker has ended.
 */
#include "cli/common/WorkerPool.h"

#include <juce_core/juce_core.h>

#include <thread>
#include <vector>

namespace pallix
{
// The thread count is clamped to at least 1 and at most the task count, so 8 threads for 3 tasks
// gives 3, and 0 tasks still starts 1 thread.
WorkerPool::WorkerPool (size_t threadCount, size_t tasks)
    : threads (juce::jlimit<size_t> (1, juce::jmax<size_t> (1, tasks), threadCount)), taskCount (tasks)
{
}

void WorkerPool::run (const Work& work)
{
    std::atomic<size_t> next { 0 };
    std::atomic<size_t> running { threads };
    juce::WaitableEvent threadEnded;
    const auto stopped = [this] { return stopFlag != nullptr && stopFlag->load(); };

    std::vector<std::thread> pool;
    for (size_t thread = 0; thread < threads; ++thread)
        pool.emplace_back ([&, thread]
        {
            for (auto task = next++; task < taskCount && ! stopped(); task = next++)
                work (thread, task);
            --running;
            threadEnded.signal();
        });

    while (running.load() > 0)
    {
        if (waiting)
            waiting();
        // A worker that ends signals the event, which cuts the wait short; the 100 ms timeout
        // paces the callback otherwise.
        threadEnded.wait (100);
    }
    for (auto& thread : pool)
        thread.join();
    if (waiting)
        waiting();
}
} // namespace pallix
