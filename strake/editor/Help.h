#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace strake
{
inline const juce::Identifier helpProperty { "strakeHelp" };

// Declares a component's help line, also announced by screen readers.
void setHelp (juce::Component& component, const juce::String& text);

// The help of the component or of its nearest ancestor that has one; empty if none has.
juce::String findHelp (const juce::Component* component);
} // namespace strake
