/*
 * Interposes the C allocator, futex waits, and the blocking and try forms of pthread and semaphore
 * locks. Calls made on a thread holding an AudioThreadWatch are tallied by kind before being
 * passed to the C library. Each wrapper calls note, which bumps a shared atomic tally and, while
 * recording is on, stores the call's backtrace in a fixed table of distinct call sites. counts and
 * describePerBlock read the tallies, and describeCallSites stops recording and names each site's
 * return addresses with nm. resetCounts clears only the tallies; startRecordingCallSites clears
 * the sites.
 */
#include "support/AudioThreadWatch.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <linux/futex.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The allocator underneath malloc: forwarding to it needs no symbol lookup, which itself allocates.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace watch
{
namespace
{
enum Kind
{
    allocation,
    release,
    nullRelease,
    lock,
    tryLock,
    kinds
};

// A count rather than a flag, so nested watches on one thread keep it armed until the outermost
// ends; being thread_local, it lets only calls on an arming thread be noted.
thread_local int armed = 0;
// Set while noting, so a malloc or lock made by the noting itself, such as inside backtrace,
// returns at once instead of recursing.
thread_local bool noting = false;
std::array<std::atomic<long>, kinds> tallies{};

// Call sites, kept in fixed storage: recording happens inside the interposed calls.
constexpr int maxSites = 64, depth = 24;
// Two calls share a site when their kind, depth and every frame match; hits counts them.
struct Site
{
    std::array<void*, depth> frames{};
    int size = 0;
    Kind kind = allocation;
    std::atomic<long> hits{0};
};
std::array<Site, maxSites> sites;
std::atomic<int> siteCount{0};
std::atomic<bool> recording{false};
// Held while one thread searches or extends sites. A thread that finds it taken drops its record,
// so that call appears in the tally but in no site.
std::atomic_flag recorder = ATOMIC_FLAG_INIT;

__attribute__ ((noinline)) void recordSite (Kind kind)
{
    std::array<void*, depth> frames;
    const auto size = backtrace (frames.data(), depth);
    if (recorder.test_and_set (std::memory_order_acquire))
        return;

    const auto known = siteCount.load();
    auto* site = std::find_if (sites.begin(), sites.begin() + known,
                               [&] (const Site& s)
                               {
                                   return s.kind == kind && s.size == size &&
                                          std::equal (frames.begin(), frames.begin() + size, s.frames.begin());
                               });
    // With no match and room left, the unused slot at index known becomes the new site. With all
    // 64 slots used, site equals the array's end and the hit is lost.
    if (site == sites.begin() + known && known < maxSites)
    {
        site->frames = frames;
        site->size = size;
        site->kind = kind;
        siteCount.store (known + 1);
    }
    if (site != sites.begin() + maxSites)
        site->hits.fetch_add (1);
    recorder.clear (std::memory_order_release);
}

__attribute__ ((noinline)) void note (Kind kind)
{
    // Nothing is noted on a thread with no live watch.
    if (armed == 0 || noting)
        return;

    noting = true;
    tallies[(size_t)kind].fetch_add (1, std::memory_order_relaxed);
    // Try-locks are tallied but never recorded as sites.
    if (kind != tryLock && recording.load (std::memory_order_relaxed))
        recordSite (kind);
    noting = false;
}

// The C library's own function. The condition waits are asked for by version: a plain lookup
// finds their pre-2.3.2 forms, which misread today's condition variables.
template <typename Function>
Function next (Function& cached, const char* name)
{
    if (cached == nullptr)
        if (auto* current = dlvsym (RTLD_NEXT, name, "GLIBC_2.3.2"); current != nullptr && std::strncmp (name, "pthread_cond_", 13) == 0)
            cached = reinterpret_cast<Function> (current);
    if (cached == nullptr)
        cached = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
    return cached;
}

// tryLock and the kinds count both fall through to try-lock.
const char* kindName (Kind kind)
{
    switch (kind)
    {
    case allocation:
        return "allocation";
    case release:
        return "free";
    case nullRelease:
        return "free(nullptr)";
    case lock:
        return "lock";
    case tryLock:
    case kinds:
        break;
    }
    return "try-lock";
}

// A module's function symbols by address, from its symbol table (its dynamic one when stripped).
struct SymbolTable
{
    std::vector<std::pair<std::uintptr_t, std::string>> functions;

    explicit SymbolTable (const std::string& module)
    {
        // -C demangles, --defined-only drops undefined symbols, and -n sorts by address, which
        // nameAt relies on; the -D run reads the dynamic table when the first run yields nothing.
        for (const auto* options : {"-C --defined-only -n", "-D -C --defined-only -n"})
        {
            read ("nm " + std::string (options) + " '" + module + "' 2>/dev/null");
            if (! functions.empty())
                return;
        }
    }

    void read (const std::string& command)
    {
        auto* pipe = popen (command.c_str(), "r");
        if (pipe == nullptr)
            return;
        std::array<char, 4096> line;
        while (fgets (line.data(), (int)line.size(), pipe) != nullptr)
        {
            char* end = nullptr;
            const auto address = (std::uintptr_t)strtoull (line.data(), &end, 16);
            // Keeps lines made of a hex address, a space and a text or weak symbol type. For
            // example, 0000000000001139 T main yields address 0x1139 and name main. end[1] is
            // tested for 0 because strchr also matches the string's terminator.
            if (end == line.data() || end[0] != ' ' || std::strchr ("tTwW", end[1]) == nullptr || end[1] == 0)
                continue;
            functions.emplace_back (address, std::string (end + 3, strcspn (end + 3, "\n")));
        }
        pclose (pipe);
    }

    std::string nameAt (std::uintptr_t offset) const
    {
        // Finds the last function starting at or below offset: with starts at 0x100 and 0x200,
        // offset 0x1f0 names the first, and 0x50 gives ?.
        const auto after = std::upper_bound (functions.begin(), functions.end(), offset,
                                             [] (std::uintptr_t o, const auto& f) { return o < f.first; });
        return after == functions.begin() ? "?" : std::prev (after)->second;
    }
};

// "function [module]" for one return address.
std::string nameFrame (void* address)
{
    // One table per module, so nm runs once per module.
    static std::map<std::string, SymbolTable> tables;
    Dl_info info{};
    if (dladdr (address, &info) == 0 || info.dli_fname == nullptr)
        return "?";
    // An empty module name stands for the main program, which is read through /proc/self/exe.
    const std::string module = *info.dli_fname != 0 ? info.dli_fname : "/proc/self/exe";
    auto table = tables.find (module);
    if (table == tables.end())
        table = tables.emplace (module, SymbolTable (module)).first;
    // A return address points just past its call, so stepping back one byte keeps a call that ends
    // its function attributed to that function. Subtracting the load base gives the offset within
    // the module that nameAt looks up.
    const auto offset = (std::uintptr_t)address - (std::uintptr_t)info.dli_fbase - 1;
    return table->second.nameAt (offset).substr (0, 160) + " [" + module.substr (module.rfind ('/') + 1) + "]";
}
} // namespace

AudioThreadWatch::AudioThreadWatch()
{
    ++armed;
}
AudioThreadWatch::~AudioThreadWatch()
{
    --armed;
}

void resetCounts()
{
    for (auto& tally : tallies)
        tally.store (0);
}

Counts counts()
{
    return {tallies[allocation].load(), tallies[release].load(), tallies[nullRelease].load(), tallies[lock].load(),
            tallies[tryLock].load()};
}

std::string describePerBlock (const Counts& counts, int blocks)
{
    std::array<char, 256> text;
    // Using at least one block avoids dividing by zero; 960 allocations over 480 blocks print as
    // 2.00.
    const auto per = [blocks] (long count) { return (double)count / std::max (1, blocks); };
    snprintf (text.data(), text.size(),
              "per block: %.2f allocations, %.2f frees, %.2f free(nullptr), %.2f locks, %.2f try-locks (%d blocks)",
              per (counts.allocations), per (counts.frees), per (counts.nullFrees), per (counts.locks),
              per (counts.tryLocks), blocks);
    return text.data();
}

void startRecordingCallSites()
{
    // Calls backtrace once before recording starts, so any first-call setup it does runs outside
    // the interposed calls.
    std::array<void*, 4> warmUp;
    backtrace (warmUp.data(), (int)warmUp.size());
    // Old frames stay in the slots, but a zero siteCount hides them.
    for (auto& site : sites)
        site.hits.store (0);
    siteCount.store (0);
    recording.store (true);
}

std::string describeCallSites (int framesPerSite)
{
    // Recording stops first, so the allocations made while naming frames (nm pipes, strings, the
    // table map) add no sites.
    recording.store (false);
    std::string text;
    for (int s = 0; s < siteCount.load(); ++s)
    {
        const auto& site = sites[(size_t)s];
        text += std::to_string (site.hits.load()) + " x " + kindName (site.kind) + "\n";
        int named = 0;
        // The first three frames are the recorder, the note and the interposed call.
        for (int f = 3; f < site.size && named < framesPerSite; ++f)
        {
            const auto frame = nameFrame (site.frames[(size_t)f]);
            // Frames inside the C library are skipped and do not count toward framesPerSite.
            if (frame.find ("[libc.so") != std::string::npos)
                continue;
            text += "    " + frame + "\n";
            ++named;
        }
    }
    return text;
}
} // namespace watch

using watch::note;

extern "C"
{
    void* malloc (size_t size)
    {
        note (watch::allocation);
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        note (watch::allocation);
        return __libc_calloc (count, size);
    }

    void* realloc (void* block, size_t size)
    {
        note (watch::allocation);
        return __libc_realloc (block, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        note (watch::allocation);
        return __libc_memalign (alignment, size);
    }

    // Goes through memalign, so the call is noted once.
    void* aligned_alloc (size_t alignment, size_t size)
    {
        return memalign (alignment, size);
    }

    int posix_memalign (void** block, size_t alignment, size_t size)
    {
        // Alignment must be a power of two and a multiple of the pointer size. On 64 bits, 24 is a
        // multiple of 8, but 24 & 23 is 16, so it gets EINVAL.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        *block = memalign (alignment, size);
        return *block != nullptr ? 0 : ENOMEM;
    }

    void free (void* block)
    {
        // A free of nullptr is tallied apart from real frees.
        note (block != nullptr ? watch::release : watch::nullRelease);
        __libc_free (block);
    }

    long syscall (long number, ...)
    {
        va_list list;
        va_start (list, number);
        // How many arguments a syscall takes depends on its number, so six are read and all six
        // are handed on.
        std::array<long, 6> arguments;
        for (auto& argument : arguments)
            argument = va_arg (list, long);
        va_end (list);

        if (number == SYS_futex)
        {
            // FUTEX_CMD_MASK strips the private and clock flags, so a private wait still matches
            // FUTEX_WAIT. Only waiting operations count as a lock, not wakes.
            const auto operation = (int)arguments[1] & FUTEX_CMD_MASK;
            if (operation == FUTEX_WAIT || operation == FUTEX_WAIT_BITSET || operation == FUTEX_LOCK_PI ||
                operation == FUTEX_WAIT_REQUEUE_PI)
                note (watch::lock);
        }

        using Syscall = long (*) (long, ...);
        static Syscall real = nullptr;
        return watch::next (real, "syscall") (number, arguments[0], arguments[1], arguments[2], arguments[3],
                                              arguments[4], arguments[5]);
    }
}

// Each lock call is counted, then handed on to the C library's own.
#define WATCH_FORWARD(kind, name, parameters, arguments)                                                               \
    extern "C" int name parameters                                                                                     \
    {                                                                                                                  \
        note (watch::kind);                                                                                            \
        static decltype (&::name) real = nullptr;                                                                      \
        return watch::next (real, #name) arguments;                                                                    \
    }

// Blocking acquisitions, condition waits and semaphore waits are tallied as lock; the try forms
// below are tallied as tryLock.
WATCH_FORWARD (lock, pthread_mutex_lock, (pthread_mutex_t * m), (m))
WATCH_FORWARD (lock, pthread_mutex_timedlock, (pthread_mutex_t * m, const timespec* t), (m, t))
WATCH_FORWARD (lock, pthread_mutex_clocklock, (pthread_mutex_t * m, clockid_t c, const timespec* t), (m, c, t))
WATCH_FORWARD (lock, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
WATCH_FORWARD (lock, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
WATCH_FORWARD (lock, pthread_rwlock_timedrdlock, (pthread_rwlock_t * l, const timespec* t), (l, t))
WATCH_FORWARD (lock, pthread_rwlock_timedwrlock, (pthread_rwlock_t * l, const timespec* t), (l, t))
WATCH_FORWARD (lock, pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
WATCH_FORWARD (lock, pthread_cond_timedwait, (pthread_cond_t * c, pthread_mutex_t* m, const timespec* t), (c, m, t))
WATCH_FORWARD (lock, pthread_cond_clockwait, (pthread_cond_t * c, pthread_mutex_t* m, clockid_t k, const timespec* t),
               (c, m, k, t))
WATCH_FORWARD (lock, pthread_spin_lock, (pthread_spinlock_t * l), (l))
WATCH_FORWARD (lock, sem_wait, (sem_t * s), (s))
WATCH_FORWARD (lock, sem_timedwait, (sem_t * s, const timespec* t), (s, t))
WATCH_FORWARD (lock, sem_clockwait, (sem_t * s, clockid_t c, const timespec* t), (s, c, t))
WATCH_FORWARD (tryLock, pthread_mutex_trylock, (pthread_mutex_t * m), (m))
WATCH_FORWARD (tryLock, pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l))
WATCH_FORWARD (tryLock, pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l))
WATCH_FORWARD (tryLock, pthread_spin_trylock, (pthread_spinlock_t * l), (l))
WATCH_FORWARD (tryLock, sem_trywait, (sem_t * s), (s))
