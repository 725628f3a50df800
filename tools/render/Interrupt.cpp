/*
 * Installs one handler for SIGINT and SIGTERM that only stores true in a lock-free atomic; callers
 * poll the returned flag.
 */
#include "tools/render/Interrupt.h"

#include <csignal>

namespace pallix
{
namespace
{
std::atomic<bool> interruptRequested { false };
static_assert (std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

void onInterrupt (int) { interruptRequested.store (true); }
} // namespace

const std::atomic<bool>& watchForInterrupt()
{
    std::signal (SIGINT, onInterrupt);
    std::signal (SIGTERM, onInterrupt);
    return interruptRequested;
}
} // namespace pallix
