#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace strake
{
// Keeps its targets enabled exactly while the condition holds. It polls instead of listening, so
// a condition may combine any state readable on the message thread.
class EnableWhen : private juce::Timer
{
public:
    EnableWhen (std::function<bool()> condition, std::initializer_list<juce::Component*> targets);
    ~EnableWhen() override;

private:
    void timerCallback() override;

    std::function<bool()> condition;
    std::vector<juce::Component*> targets;
};
} // namespace strake
