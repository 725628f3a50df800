/*
 * Polls the condition ten times a second and sets every target's enabled state to the result. The
 * constructor also applies it once at the start.
 */
#include "strake/editor/EnableWhen.h"

namespace strake
{
EnableWhen::EnableWhen (std::function<bool()> conditionToWatch, std::initializer_list<juce::Component*> components)
    : condition (std::move (conditionToWatch)), targets (components)
{
    timerCallback();
    startTimerHz (10);
}

EnableWhen::~EnableWhen()
{
    stopTimer();
}

void EnableWhen::timerCallback()
{
    const auto enabled = condition();
    for (auto* target : targets)
        target->setEnabled (enabled);
}
} // namespace strake
