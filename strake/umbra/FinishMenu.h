#pragma once

#include "strake/umbra/Finish.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace strake::umbra
{
// The finish stored in the plug-in state: Purple when absent, Black for anything but 1.
Finish storedFinish (const juce::ValueTree& state);

// The same, read under the lock that guards the state tree against a host's save and restore.
Finish storedFinish (const juce::ValueTree& state, const juce::CriticalSection& treeLock);

// Adds the "Colour" submenu choosing the finish of all umbra drawing; `onChange` runs after a choice
// (the editor repaints). The choice is saved with the plug-in state but is not an undo step; it
// is read and written under `treeLock`.
// `state` is the live tree (a host restore redirects it), so it must outlive the menu.
void addFinishMenu (juce::PopupMenu& menu, juce::ValueTree& state, juce::CriticalSection& treeLock, std::function<void()> onChange);
} // namespace strake::umbra
