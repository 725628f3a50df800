/*
 * Reads and writes the umbra finish, which is kept as a property of the plug-in state tree. The
 * locked storedFinish wraps the plain reader. addFinishMenu reads the current finish under the
 * lock and builds a two-item submenu that ticks it; each item's action writes its finish under the
 * same lock and then runs onChange.
 */
#include "strake/umbra/FinishMenu.h"

#include "strake/processor/PluginState.h"

namespace strake::umbra
{
Finish storedFinish (const juce::ValueTree& state)
{
    // The value is compared only with Purple's stored integer, so any other stored value reads as
    // Black, and a missing property reads as Purple.
    return (int) state.getProperty (ids::umbraFinish, (int) Finish::Purple) == (int) Finish::Purple ? Finish::Purple : Finish::Black;
}

Finish storedFinish (const juce::ValueTree& state, const juce::CriticalSection& treeLock)
{
    const juce::ScopedLock sl (treeLock);
    return storedFinish (state);
}

void addFinishMenu (juce::PopupMenu& menu, juce::ValueTree& state, juce::CriticalSection& treeLock, std::function<void()> onChange)
{
    const auto current = storedFinish (state, treeLock);
    juce::PopupMenu finishes;
    for (const auto& [name, finish] : { std::pair { "Purple", Finish::Purple }, std::pair { "Black", Finish::Black } })
        finishes.addItem (name, true, finish == current, [&state, &treeLock, onChange, finish = finish] {
            {
                const juce::ScopedLock sl (treeLock);
                // Passing no undo manager keeps the choice out of the undo history; the inner
                // scope releases the lock before onChange runs.
                state.setProperty (ids::umbraFinish, (int) finish, nullptr);
            }
            if (onChange)
                onChange();
        });
    menu.addSubMenu ("Colour", finishes, true);
}
} // namespace strake::umbra
