#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace strake
{
// What the framework's small buttons share: a pointing hand, keyboard focus that a click does
// not take, and a repaint when the focus ring comes or goes.
class FocusableControl : public juce::Component
{
public:
    FocusableControl()
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setWantsKeyboardFocus (true);
        setMouseClickGrabsKeyboardFocus (false);
    }

    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
};
} // namespace strake
