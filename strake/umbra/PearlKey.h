#pragma once

#include "strake/editor/HoverControl.h"

#include <functional>

namespace strake::umbra
{
// A square pearl push key with a stroked icon; lit while `isOn` says so.
class PearlKey : public HoverControl
{
public:
    PearlKey (const juce::Path& icon, const juce::String& title);

    std::function<void()> onPress;
    // Set it before the key is shown: screen readers learn once whether it is a toggle.
    std::function<bool()> isOn;
    juce::Path icon;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void press();
};
} // namespace strake::umbra
