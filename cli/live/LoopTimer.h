#pragma once

#include "cli/live/PipeWireConnection.h"

#include <functional>

namespace pallix
{
// A periodic callback on PipeWire's loop thread, with the connection's lock held. Waking that
// thread alone costs one wake-up; a JUCE timer wakes its own thread and then the message thread.
// Made and destroyed under the lock.
class LoopTimer
{
public:
    LoopTimer (PipeWireConnection& connection, int periodMs, std::function<void()> callback);
    ~LoopTimer();

private:
    static void onExpired (void* data, uint64_t expirations);

    pw_loop* loop;
    std::function<void()> callback;
    spa_source* source = nullptr;
    JUCE_DECLARE_NON_COPYABLE (LoopTimer)
};
} // namespace pallix
