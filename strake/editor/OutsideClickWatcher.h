#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace strake
{
// Hands every mouse press anywhere on the desktop to a callback, so that a popup or a text entry can
// close on a click elsewhere; listens to the whole desktop only while registered.
class OutsideClickWatcher : public juce::MouseListener
{
public:
    explicit OutsideClickWatcher (std::function<void (juce::Component* clicked)> onClick);
    ~OutsideClickWatcher() override;

    void setRegistered (bool shouldListen);
    bool isRegistered() const noexcept { return registered; }
    void mouseDown (const juce::MouseEvent&) override;

private:
    std::function<void (juce::Component*)> callback;
    bool registered = false;

    JUCE_DECLARE_NON_COPYABLE (OutsideClickWatcher)
};
} // namespace strake
