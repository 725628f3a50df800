#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace strake
{
// Two sets of settings, A and B: the live parameters stand for the active side, the other
// side waits in its slot. The host's state calls may come from another thread, so the
// slots and the active index are only touched under the lock; parameters never move
// while it is held.
class ABCompare : public juce::ChangeBroadcaster
{
public:
    // The undo lock guards the undo history against a host restoring state from another thread.
    ABCompare (juce::AudioProcessorValueTreeState& state, juce::CriticalSection& undoLock);

    void switchTo (int slot);
    void copyToOther();
    int getActive() const noexcept { return active.load(); }
    // True while a switch moves the parameters: their gestures belong to its one undo step.
    bool isSwitching() const noexcept { return switching; }

    // Reloads both sides from an "AB_COMPARE" tree; anything else empties them with A live.
    void restoreFromState (const juce::ValueTree& tree);
    // The "AB_COMPARE" tree for the host blob: the active index and the inactive slot.
    juce::ValueTree createStateTree() const;

private:
    juce::AudioProcessorValueTreeState& state;
    juce::CriticalSection& undoLock;
    juce::CriticalSection lock;
    juce::ValueTree slots[2];
    std::atomic<int> active { 0 };
    bool switching = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ABCompare)
};
} // namespace strake
