/*
 * Adds a timer source to the connection's loop and arms it to fire every periodMs. Each firing
 * reaches the stored callback through the static onExpired, which gets this object as its data.
 * The destructor removes the source.
 */
#include "cli/live/LoopTimer.h"

namespace pallix
{
LoopTimer::LoopTimer (PipeWireConnection& connection, int periodMs, std::function<void()> onTick)
    : loop (connection.getLoop()), callback (std::move (onTick))
{
    source = pw_loop_add_timer (loop, onExpired, this);
    if (source == nullptr)
        return;
    timespec period {};
    period.tv_sec = periodMs / 1000;
    // The leftover milliseconds become nanoseconds, so 1500 ms gives 1 s and 500000000 ns. The
    // same period is both the first expiry and the interval, which makes the timer repeat.
    period.tv_nsec = (long) (periodMs % 1000) * 1000000L;
    pw_loop_update_timer (loop, source, &period, &period, false);
}

LoopTimer::~LoopTimer()
{
    if (source != nullptr)
        pw_loop_destroy_source (loop, source);
}

void LoopTimer::onExpired (void* data, uint64_t)
{
    static_cast<LoopTimer*> (data)->callback();
}
} // namespace pallix
