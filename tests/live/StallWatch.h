#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <time.h>
#include <vector>

// The machine's part in a glitch, measured apart from any audio: on each processor a thread at
// the priority of PipeWire's data threads wakes every millisecond and notes each time it woke
// late by more than a few milliseconds. A machine that holds back such a thread holds back every
// node of the graph on that processor alike (this one, a virtual machine, was seen to hold one
// 100 ms), and the graph's cycles are lost there whatever the nodes do.
class StallWatch
{
public:
    // Late by more than this is a stall: half the smallest quantum the tests run at (256 frames).
    static constexpr double stallSeconds = 0.0027;

    StallWatch()
    {
        const auto processors = (int) juce::jmax (1u, std::thread::hardware_concurrency());
        for (int cpu = 0; cpu < processors; ++cpu)
            probes.push_back (std::make_unique<Probe> (cpu, stop));
    }

    ~StallWatch()
    {
        stop.store (true);
        probes.clear();
    }

    static double now()
    {
        timespec t {};
        clock_gettime (CLOCK_MONOTONIC, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    // Whether a stall on any processor overlapped these seconds (of now()).
    bool stalledDuring (juce::Range<double> seconds) const
    {
        for (const auto& probe : probes)
            for (int i = 0; i < probe->count.load(); ++i)
                if (probe->stalls[(size_t) i].intersects (seconds))
                    return true;
        return false;
    }

    int stallCount() const
    {
        auto total = 0;
        for (const auto& probe : probes)
            total += probe->count.load();
        return total;
    }

private:
    struct Probe
    {
        Probe (int cpu, const std::atomic<bool>& stopFlag) : stalls (4096), stop (stopFlag)
        {
            thread = std::thread ([this, cpu] { run (cpu); });
        }

        ~Probe() { thread.join(); }

        void run (int cpu)
        {
            cpu_set_t set;
            CPU_ZERO (&set);
            CPU_SET (cpu, &set);
            pthread_setaffinity_np (pthread_self(), sizeof (set), &set);
            sched_param priority {};
            priority.sched_priority = 88;
            pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority);
            while (! stop.load())
            {
                const auto asleep = now();
                const timespec millisecond { 0, 1000000 };
                nanosleep (&millisecond, nullptr);
                const auto woke = now();
                if (woke - asleep - 0.001 > stallSeconds && count.load() < (int) stalls.size())
                {
                    stalls[(size_t) count.load()] = { asleep + 0.001, woke };
                    count.fetch_add (1);
                }
            }
        }

        std::vector<juce::Range<double>> stalls;
        std::atomic<int> count { 0 };
        const std::atomic<bool>& stop;
        std::thread thread;
    };

    std::atomic<bool> stop { false };
    std::vector<std::unique_ptr<Probe>> probes;
};
