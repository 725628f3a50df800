#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace strake
{
// Accessibility for the framework's pressable controls: the only action is press. The state
// getter adds its flags (checkable, checked, ...) to JUCE's own state, so the control still
// reports itself as focusable and focused.
class PressHandler : public juce::AccessibilityHandler
{
public:
    PressHandler (juce::Component& owner, juce::AccessibilityRole accessibilityRole, std::function<void()> press,
                  std::function<juce::AccessibleState()> stateGetter = {}, Interfaces extraInterfaces = {});

    juce::AccessibleState getCurrentState() const override;

private:
    std::function<juce::AccessibleState()> state;
};

std::unique_ptr<juce::AccessibilityHandler> pressHandler (juce::Component& component, juce::AccessibilityRole role,
                                                          std::function<void()> press,
                                                          std::function<juce::AccessibleState()> state = {});

// A read-only value a screen reader announces as text.
class TextValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit TextValue (std::function<juce::String()> textGetter) : getter (std::move (textGetter)) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return getter ? getter() : juce::String(); }
    void setValueAsString (const juce::String&) override {}

private:
    std::function<juce::String()> getter;
};

// Tells screen readers that what the control shows has changed.
void announceValueChange (juce::Component& component);
} // namespace strake
