#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <time.h>
#include <vector>

// The machine's part in a glitch, measured apart from any audio: a thread at the priority of
// PipeWire's data threads wakes every millisecond and notes each time it woke late by more than
// a few milliseconds. A machine that holds back such a thread holds back every node of the graph
// alike (this one, under other virtual machines' load, was seen to hold it 100 ms), and the
// graph's cycles are lost there whatever the nodes do.
class StallWatch
{
public:
    // Late by more than this is a stall: half the smallest quantum the tests run at (256 frames).
    static constexpr double stallSeconds = 0.0027;

    StallWatch() : stalls (4096)
    {
        thread = std::thread ([this] { run(); });
    }

    ~StallWatch()
    {
        stop.store (true);
        thread.join();
    }

    static double now()
    {
        timespec t {};
        clock_gettime (CLOCK_MONOTONIC, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    // Whether a stall overlapped these seconds (of now()).
    bool stalledDuring (juce::Range<double> seconds) const
    {
        for (int i = 0; i < count.load(); ++i)
            if (stalls[(size_t) i].intersects (seconds))
                return true;
        return false;
    }

    int stallCount() const { return count.load(); }

private:
    void run()
    {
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
    std::atomic<bool> stop { false };
    std::thread thread;
};
