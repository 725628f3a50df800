#pragma once

#include "strake/umbra/Finish.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace strake::umbra
{
// The finish stored in the plug-in state: Purple when absent, Black for anything but 1.
Finish storedFinish (const juce::ValueTree& state);

// Adds the "Colour" submenu choosing the finish of all umbra drawing; `onChange` runs after a choice
// (the editor repaints). The choice is saved with the plug-in state but is not an undo step.
void addFinishMenu (juce::PopupMenu& menu, juce::ValueTree state, std::function<void()> onChange);
} // namespace strake::umbra
