/*
 * Two race tests on a GateProcessor. In each, a spare thread repeatedly serialises the state,
 * parses the blob and restores either an early blob or the one it just read. Meanwhile the test
 * thread switches A/B slots, loads presets, edits parameters, resizes the editor and toggles a
 * chip with undo and redo. Counters are atomics, and the host loop runs until stop is set; it is
 * joined before any expectation so the tallies are final.
 */
#include "gate/GateProcessor.h"
#include "strake/editor/ToggleChip.h"
#include "support/StateFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace statefiles;

// The host saves and restores from its own thread while the user switches A/B and loads
// presets on the message thread. Run it under ThreadSanitizer with scripts/tsan.sh.
TEST (StateThreads, HostStateCallsRaceTheMessageThreadSafely)
{
    startWithEmptyUserFolder();
    gate::GateProcessor gate;
    auto& presets = gate.getPresetManager();
    auto& ab = gate.getABCompare();
    // A complete SNAPSHOT slot is expected to hold one element per parameter less one.
    const auto snapshotSize = gate.getParameters().size() - 1;

    presets.loadPreset (2);
    ab.copyToOther();
    const auto earlier = blobOf (gate);

    std::atomic<bool> stop { false };
    std::atomic<int> blobsChecked { 0 }, tornSlots { 0 }, unreadable { 0 };

    std::thread host ([&]
    {
        for (int round = 0; ! stop.load(); ++round)
        {
            juce::MemoryBlock blob;
            gate.getStateInformation (blob);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
            if (xml == nullptr)
            {
                ++unreadable;
                continue;
            }

            // Any other child count means the slot was saved while the message thread was still
            // writing it.
            if (const auto* slot = xml->getChildByName ("AB_COMPARE")->getChildByName ("SNAPSHOT"))
                if (slot->getNumChildElements() != snapshotSize)
                    ++tornSlots;
            ++blobsChecked;

            // Every fourth round restores: rounds 0, 8 and 16 reload the blob from before the
            // race, and rounds 4, 12 and 20 reload the one just read.
            if (round % 4 == 0)
                restore (gate, round % 8 == 0 ? earlier : blob);
        }
    });

    // On a busy machine the host thread may not start before the edits are done: wait for it.
    while (blobsChecked.load() + unreadable.load() == 0)
        std::this_thread::yield();

    // Walks both A/B slots and preset indices 0 to 10, copies across on every fifth pass and sets
    // mix to 0 through 99.
    for (int i = 0; i < 300; ++i)
    {
        ab.switchTo (i % 2);
        presets.loadPreset (i % 11);
        if (i % 5 == 0)
            ab.copyToOther();
        edit (gate.getParameterTree(), "mix", (float) (i % 100));
        presets.isModified();
    }

    stop.store (true);
    host.join();

    EXPECT_GT (blobsChecked.load(), 0);
    EXPECT_EQ (tornSlots.load(), 0);
    EXPECT_EQ (unreadable.load(), 0);
    // No racing restore may leave a parameter NaN or infinite.
    for (auto* parameter : gate.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
}

namespace
{
// Depth-first search of the component tree for the first ToggleChip with that label; returns
// nullptr when none matches.
strake::ToggleChip* findChip (juce::Component& parent, const juce::String& label)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* chip = dynamic_cast<strake::ToggleChip*> (child); chip != nullptr && chip->label == label)
            return chip;
        if (auto* found = findChip (*child, label))
            return found;
    }
    return nullptr;
}
} // namespace

// The editor writes the interface scale, opens undo steps and undoes them while the host saves
// and restores.
TEST (StateThreads, EditorResizesAndChipTogglesRaceTheHostSafely)
{
    startWithEmptyUserFolder();
    gate::GateProcessor gate;
    std::unique_ptr<juce::AudioProcessorEditor> editor (gate.createEditor());
    auto* bypassChip = findChip (*editor, "Bypass");
    ASSERT_NE (bypassChip, nullptr);
    const auto earlier = blobOf (gate);

    std::atomic<bool> stop { false };
    std::atomic<int> unreadable { 0 };
    std::thread host ([&]
    {
        for (int round = 0; ! stop.load(); ++round)
        {
            const auto blob = blobOf (gate);
            if (juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()) == nullptr)
                ++unreadable;
            restore (gate, round % 2 == 0 ? earlier : blob);
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        // Widths run from 820 to 1016 and heights from 620 to 767 as i % 50 goes from 0 to 49.
        editor->setSize (820 + 4 * (i % 50), 620 + 3 * (i % 50));
        bypassChip->toggle();
        if (i % 3 == 2)
            gate.undo();
        if (i % 5 == 4)
            gate.redo();
    }

    stop.store (true);
    host.join();

    EXPECT_EQ (unreadable.load(), 0);
    // 1230 by 930 is 1.5 times the 820 by 620 the loop started from, so the scale must read 1.5
    // once the race is over.
    editor->setSize (1230, 930);
    EXPECT_FLOAT_EQ (gate.getUiScale(), 1.5f);
}
