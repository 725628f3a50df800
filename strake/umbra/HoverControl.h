#pragma once

#include "strake/editor/FocusableControl.h"

namespace strake::umbra
{
// A focusable control that brightens under the pointer and redraws when it is enabled or disabled.
class HoverControl : public FocusableControl
{
public:
    bool hovered = false;

    void mouseEnter (const juce::MouseEvent&) override
    {
        hovered = true;
        repaint();
    }

    void mouseExit (const juce::MouseEvent&) override
    {
        hovered = false;
        repaint();
    }

    void enablementChanged() override { repaint(); }
};
} // namespace strake::umbra
