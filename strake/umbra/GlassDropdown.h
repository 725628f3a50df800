#pragma once

#include "strake/editor/HoverControl.h"
#include "strake/umbra/Finish.h"

#include <functional>

namespace strake::umbra
{
// A glass window showing the current choice of a list; a click or Return opens the menu.
// The owner supplies what to show and what to do through the hooks; an empty hook is skipped.
class GlassDropdown : public HoverControl
{
public:
    GlassDropdown() = default;

    std::function<juce::String()> getText;
    std::function<void (juce::PopupMenu&)> buildMenu;
    std::function<Finish()> finish;
    std::function<int()> getIndex;
    std::function<int()> getCount;
    std::function<void (int)> setIndex;

    void showMenu();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    bool step (int delta);
};

// A choice text drawn as a number with a smaller unit: "12.5 ms" splits, "-12 dB" stays whole
// (only digits and a point make a number). Both parts come back in capitals.
struct SplitValueText
{
    juce::String number, unit;
};
SplitValueText splitValueText (const juce::String& text);
} // namespace strake::umbra
