/*
 * Keeps two sets of settings, A and B, and swaps the live parameters between them as one undoable
 * step. Snapshots are taken and applied outside the slot lock, while the slots and the active
 * index change only under it. The state tree keeps only the inactive slot, because the live
 * parameters already hold the active side.
 */
#include "strake/processor/ABCompare.h"

#include "strake/processor/PluginState.h"

namespace strake
{
ABCompare::ABCompare (juce::AudioProcessorValueTreeState& s, juce::CriticalSection& u) : state (s), undoLock (u) {}

void ABCompare::switchTo (int slot)
{
    // Any slot other than 0 or 1 is clamped: -3 means A and 7 means B.
    const auto target = juce::jlimit (0, 1, slot);
    if (target == active.load())
        return;

    auto live = captureSnapshot (state);
    juce::ValueTree next;
    {
        const juce::ScopedLock sl (lock);
        const auto current = active.load();
        // On a first visit the target slot gets a copy of the live snapshot, so switching to it
        // changes nothing audible.
        if (! slots[target].isValid())
            slots[target] = live.createCopy(); // a first visit starts from where it was left
        slots[current] = live;
        next = slots[target];
    }

    if (state.undoManager != nullptr)
    {
        const juce::ScopedLock sl (undoLock);
        state.undoManager->beginNewTransaction ("A/B switch");
    }

    {
        // Setting switching for the whole apply lets parameter gestures tell that they belong to
        // this one transaction.
        const juce::ScopedValueSetter<bool> inSwitch (switching, true);
        applySnapshot (state, next);
    }

    {
        const juce::ScopedLock sl (lock);
        // The active index changes only after the parameters have moved, so a reader never sees
        // the new side paired with the old values.
        active.store (target);
    }
    sendChangeMessage();
}

void ABCompare::copyToOther()
{
    auto live = captureSnapshot (state);
    {
        const juce::ScopedLock sl (lock);
        slots[1 - active.load()] = live;
    }
    sendChangeMessage();
}

void ABCompare::restoreFromState (const juce::ValueTree& tree)
{
    {
        const juce::ScopedLock sl (lock);
        slots[0] = slots[1] = {};
        auto restoredActive = 0;

        // The stored child becomes the inactive slot. The active slot stays empty until the next
        // switch away from it fills it from the live parameters.
        if (tree.hasType (ids::abCompare))
        {
            restoredActive = juce::jlimit (0, 1, (int) tree.getProperty (ids::active, 0));
            if (tree.getNumChildren() > 0)
                slots[1 - restoredActive] = tree.getChild (0).createCopy();
        }

        active.store (restoredActive);
    }
    sendChangeMessage();
}

juce::ValueTree ABCompare::createStateTree() const
{
    juce::ValueTree tree (ids::abCompare);
    const juce::ScopedLock sl (lock);
    const auto current = active.load();
    tree.setProperty (ids::active, current, nullptr);
    if (slots[1 - current].isValid())
        tree.appendChild (slots[1 - current].createCopy(), nullptr);
    return tree;
}
} // namespace strake
