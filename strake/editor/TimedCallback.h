#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace strake
{
// A timer that runs a function; JUCE 7 lacks juce::TimedCallback.
class TimedCallback : public juce::Timer
{
public:
    explicit TimedCallback (std::function<void()> callbackToRun) : callback (std::move (callbackToRun)) {}
    ~TimedCallback() override { stopTimer(); }

    void timerCallback() override { callback(); }

private:
    std::function<void()> callback;
};
} // namespace strake
