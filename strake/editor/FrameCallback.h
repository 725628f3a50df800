#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace strake
{
// Runs a function once per display frame of a component's window. JUCE 7 on Windows takes its
// frames, and the moment it paints what was repainted, from the display's vertical blank; where it
// cannot have one (Wine, some remote and virtual displays) the editor would freeze after its first
// paint. Then a timer stands in for the blank and paints the window's pending repaints itself.
class FrameCallback : private juce::Timer
{
public:
    FrameCallback() = default;
    ~FrameCallback() override;

    void attach (juce::Component* owner, std::function<void()> callback);

    bool isStandingIn() const noexcept { return standingIn; }

private:
    void timerCallback() override;

    juce::Component* component = nullptr;
    std::function<void()> onFrame;
    juce::VBlankAttachment vblank;
    double lastBlankMs = 0.0;
    bool standingIn = false;

    JUCE_DECLARE_NON_COPYABLE (FrameCallback)
};
} // namespace strake
