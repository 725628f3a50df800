/*
 * Calls a function on each vertical blank of a component's window. When no blank has come for 250
 * ms while the component has a window, a 60 Hz timer calls it instead and flushes the window's
 * pending repaints, and the next real blank drops the timer back to a 4 Hz watch.
 */
#include "strake/editor/FrameCallback.h"

namespace strake
{
namespace
{
// Without a blank for this long the window is taken to have none.
constexpr double blankTimeoutMs = 250.0;
} // namespace

FrameCallback::~FrameCallback()
{
    stopTimer();
}

void FrameCallback::attach (juce::Component* owner, std::function<void()> callback)
{
    component = owner;
    onFrame = std::move (callback);
    vblank = juce::VBlankAttachment (owner, [this] {
        lastBlankMs = juce::Time::getMillisecondCounterHiRes();
        if (standingIn)
        {
            standingIn = false;
            startTimerHz (4);
        }
        if (onFrame)
            onFrame();
    });
    // Starting the clock here gives the first blank a full timeout before the timer steps in.
    lastBlankMs = juce::Time::getMillisecondCounterHiRes();
    startTimerHz (4);
}

void FrameCallback::timerCallback()
{
    auto* peer = component != nullptr ? component->getPeer() : nullptr;
    if (peer == nullptr || juce::Time::getMillisecondCounterHiRes() - lastBlankMs < blankTimeoutMs)
        return;

    if (! standingIn)
    {
        standingIn = true;
        startTimerHz (60);
    }
    if (onFrame)
        onFrame();
    peer->performAnyPendingRepaintsNow();
}
} // namespace strake
