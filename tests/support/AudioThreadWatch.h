#pragma once

#include <string>

// Counts what a thread must never do while it renders audio: take heap memory and wait on a
// lock. The C library's allocator and the blocking lock calls are interposed in the test
// binary; a call counts only on a thread inside an AudioThreadWatch scope. The first call from
// each distinct place is kept as a backtrace, to be named after the run.
namespace watch
{
struct Counts
{
    long allocations = 0; // malloc, calloc, realloc, aligned forms, and so operator new
    long frees = 0;       // free of a block, and so operator delete
    long nullFrees = 0;   // free (nullptr): no work, but a call on the path
    long locks = 0;       // mutex, rwlock and semaphore waits, condition waits, futex waits
    long tryLocks = 0;    // attempts that never wait

    long unsafe() const { return allocations + frees + locks; }
    Counts operator- (const Counts& earlier) const
    {
        return {allocations - earlier.allocations, frees - earlier.frees, nullFrees - earlier.nullFrees,
                locks - earlier.locks, tryLocks - earlier.tryLocks};
    }
    Counts operator+ (const Counts& more) const
    {
        return {allocations + more.allocations, frees + more.frees, nullFrees + more.nullFrees, locks + more.locks,
                tryLocks + more.tryLocks};
    }
};

// "allocations 0, frees 0, ..." per block of `blocks`.
std::string describePerBlock (const Counts& counts, int blocks);

// Arms counting for the calling thread for the scope's life.
class AudioThreadWatch
{
public:
    AudioThreadWatch();
    ~AudioThreadWatch();
    AudioThreadWatch (const AudioThreadWatch&) = delete;
    AudioThreadWatch& operator= (const AudioThreadWatch&) = delete;
};

void resetCounts();
Counts counts();

// Readies backtraces (whose first use loads a library) and starts keeping call sites afresh.
void startRecordingCallSites();
// One line per distinct call site with its count and its frames named through addr2line; frames
// in the C library and in this watcher are left out.
std::string describeCallSites (int framesPerSite = 8);
} // namespace watch
