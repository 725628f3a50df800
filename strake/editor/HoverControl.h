#pragma once

#include "strake/editor/FocusableControl.h"

namespace strake
{
// Knows whether the pointer is over the component and redraws as it comes and goes. The pointer
// is tracked over a disabled component too; whether that shows is the paint's choice.
template <typename Base>
class Hoverable : public Base
{
public:
    bool hovered = false;

    void mouseEnter (const juce::MouseEvent&) override
    {
        hovered = true;
        this->repaint();
    }

    void mouseExit (const juce::MouseEvent&) override
    {
        hovered = false;
        this->repaint();
    }
};

// A focusable control that brightens under the pointer and redraws when it is enabled or disabled.
class HoverControl : public Hoverable<FocusableControl>
{
public:
    void enablementChanged() override { repaint(); }
};
} // namespace strake
