/*
 * Installs handlers for SIGINT, SIGTERM and, where it exists, SIGHUP. Each handler only records
 * the first signal and raises a shared atomic flag, which watchForInterrupt returns for the render
 * loop to poll. stopForClosedOutput raises the same flag as if by SIGPIPE. interruptExitCode turns
 * the recorded signal into 128 plus its number.
 */
#include "cli/common/Interrupt.h"

#include <csignal>

namespace pallix
{
namespace
{
std::atomic<bool> interruptRequested { false };
std::atomic<int> stoppedBy { 0 };
static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
               "the signal handler needs lock-free flags");

void onInterrupt (int signal)
{
    int none = 0;
    // Only a 0 is replaced, so a Ctrl-C after a SIGTERM still leaves 143 as the exit code.
    stoppedBy.compare_exchange_strong (none, signal); // the first reason is the one reported
    interruptRequested.store (true);
}

void handle (int signal)
{
#if defined(SIGHUP)
    // Where SIGHUP exists, sigaction installs the handler with no signals added to its mask.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset (&action.sa_mask);
    sigaction (signal, &action, nullptr);
#else
    std::signal (signal, onInterrupt);
#endif
}
} // namespace

const std::atomic<bool>& watchForInterrupt()
{
    handle (SIGINT);
    handle (SIGTERM);
#if defined(SIGHUP)
    handle (SIGHUP);
    std::signal (SIGPIPE, SIG_IGN);
#endif
    return interruptRequested;
}

void stopForClosedOutput()
{
#if defined(SIGPIPE)
    onInterrupt (SIGPIPE);
#else
    // Where SIGPIPE is not defined, 13 is used so the exit code is still 141.
    onInterrupt (13);
#endif
}

// Before any signal stoppedBy is 0, so this returns 128.
int interruptExitCode() { return 128 + stoppedBy.load(); }
} // namespace pallix
