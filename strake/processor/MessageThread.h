#pragma once

#include <juce_events/juce_events.h>

namespace strake
{
// Whether the calling thread is the message thread. JUCE's own check takes a lock, which the
// audio thread (where hosts also send automation) must not; the id itself only changes when a
// host moves the message thread, before any audio runs.
inline bool isMessageThread() noexcept
{
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    return messages != nullptr && messages->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}
} // namespace strake
