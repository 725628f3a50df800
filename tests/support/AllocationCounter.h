#pragma once

#include <atomic>

// Counts the heap allocations made by the thread that switched counting on. The test executable
// that includes this links AllocationCounter.cpp, which replaces the global operator new.
namespace allocation
{
extern thread_local bool counting;
extern std::atomic<int> count;

struct CountAllocations
{
    CountAllocations() { count = 0, counting = true; }
    ~CountAllocations() { counting = false; }
};
} // namespace allocation
