#pragma once

#include "strake/editor/HoverControl.h"

#include <functional>

namespace strake
{
// A square button showing a stroked icon from the 24 x 24 icon grid.
class IconButton : public HoverControl
{
public:
    IconButton (const juce::Path& icon, const juce::String& help);

    std::function<void()> onClick;
    juce::Path icon;
    bool down = false;
    // False while the action is impossible (nothing to undo): the icon dims and clicks do nothing.
    bool available = true;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    bool canRun() const { return onClick != nullptr && available && isEnabled(); }
};

// Return without modifiers: the key that presses the framework's buttons and chips.
bool isPlainReturn (const juce::KeyPress& key);
} // namespace strake
