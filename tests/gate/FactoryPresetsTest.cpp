/*
 * Checks the factory presets two ways: their names, categories, descriptions and stored pair order
 * straight from gate::createFactoryPresets, and their effect by loading each one into a real
 * GateProcessor through its preset manager. Both tests read the same `table`, which lists the
 * presets in order with only the values each one changes, and `defaults`, which supplies the value
 * of every parameter a preset leaves out. A preset's expected state is therefore its row's changes
 * laid over `defaults`.
 */
#include "gate/FactoryPresets.h"
#include "gate/GateProcessor.h"
#include "support/StateFiles.h"

#include <gtest/gtest.h>

#include <map>

using namespace statefiles;

namespace
{
// Every factory preset fully defines the sound: these are the values each one leaves.
const std::map<juce::String, float> defaults = {
    { "style", 0.0f },   { "threshold", -40.0f }, { "range", 40.0f },   { "ratio", 3.0f },
    { "attack", 0.5f },  { "hold", 40.0f },       { "release", 150.0f }, { "scLowCut", 20.0f },
    { "scHighCut", 20000.0f }, { "externalSc", 0.0f }, { "hysteresis", 4.0f }, { "lookahead", 2.0f },
    { "listen", 0.0f },  { "autoRelease", 0.0f }, { "mix", 100.0f },     { "output", 0.0f },
};

// One row per factory preset; both tests index `table` and the preset list with the same i, so row
// i must describe preset i.
struct Expected
{
    const char* name;
    const char* category;
    // Only whether the description is non-empty is compared; its text is checked just for the
    // first and last preset.
    bool hasDescription;
    // Only the values that differ from `defaults`. A "ratio" entry here also decides which key the
    // first test expects third in the stored pairs.
    std::map<juce::String, float> changes;
};

const Expected table[] = {
    { "Podcast Room Noise", "Vocals", true, { { "style", 1 }, { "threshold", -45 }, { "range", 15 }, { "ratio", 2.5f }, { "release", 300 } } },
    { "Vocal Breaths", "Vocals", false, { { "style", 1 }, { "threshold", -45 }, { "range", 12 }, { "ratio", 2.5f }, { "release", 250 } } },
    { "Tight Kick", "Drums", true, { { "threshold", -30 }, { "range", 60 }, { "attack", 0.05f }, { "hold", 30 }, { "release", 80 }, { "scHighCut", 2000 } } },
    { "Snare Gate", "Drums", false, { { "threshold", -25 }, { "range", 30 }, { "hold", 50 }, { "release", 120 }, { "scLowCut", 150 } } },
    { "Tom Cleaner", "Drums", false, { { "threshold", -32 }, { "range", 25 }, { "hold", 120 }, { "release", 300 }, { "scHighCut", 3000 } } },
    { "Hi-Hat Cleaner", "Drums", true, { { "threshold", -35 }, { "range", 25 }, { "hold", 40 }, { "release", 100 }, { "scLowCut", 2000 } } },
    { "Guitar Noise", "Guitar", false, { { "style", 1 }, { "threshold", -50 }, { "range", 40 }, { "ratio", 4 }, { "release", 200 } } },
    { "Metal Chug", "Guitar", true, { { "threshold", -32 }, { "range", 60 }, { "attack", 0.1f }, { "hold", 8 }, { "release", 40 }, { "scLowCut", 100 } } },
    { "Kick Ducks Bass", "Bass", true, { { "style", 2 }, { "threshold", -30 }, { "range", 9 }, { "attack", 1 }, { "hold", 20 }, { "release", 140 }, { "externalSc", 1 } } },
    { "Voice-over Duck", "Vocals", true, { { "style", 2 }, { "threshold", -35 }, { "range", 12 }, { "attack", 20 }, { "hold", 300 }, { "release", 800 }, { "externalSc", 1 } } },
    { "Keyed Trance Chop", "Creative", true, { { "threshold", -20 }, { "range", 80 }, { "attack", 0.1f }, { "hold", 1 }, { "release", 10 }, { "externalSc", 1 } } },
};
} // namespace

TEST (FactoryPresets, ElevenInOrderWithStyleFirstAndTheStoredPairOrder)
{
    const auto presets = gate::createFactoryPresets();
    // ASSERT stops the test here, so the loop never indexes past the shorter of the two lists.
    ASSERT_EQ (presets.size(), std::size (table));

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        EXPECT_EQ (preset.name, table[i].name);
        EXPECT_EQ (preset.category, table[i].category);
        EXPECT_EQ (preset.description.isNotEmpty(), table[i].hasDescription) << table[i].name;
        // Stops this preset's checks before front() is called on an empty list.
        ASSERT_FALSE (preset.values.empty());
        EXPECT_EQ (preset.values.front().first, "style");
        EXPECT_EQ (preset.values[1].first, "threshold");
        // Smooth presets store the ratio before the range.
        EXPECT_EQ (preset.values[2].first, table[i].changes.count ("ratio") ? "ratio" : "range") << table[i].name;
    }
    // Index 0 and index 10 are the first and last rows of `table`.
    EXPECT_TRUE (presets[0].description.startsWith ("Turns room noise down by 15 dB"));
    EXPECT_TRUE (presets[10].description.endsWith ("(it only stutters on a host with no sidechain input)."));
}

TEST (FactoryPresets, EachLoadsAsItsTableSaysWhateverCameBefore)
{
    startWithEmptyUserFolder();
    gate::GateProcessor gate;
    auto& state = gate.getParameterTree();
    auto& presets = gate.getPresetManager();

    // Every preset loads onto the same processor, so each load must overwrite both what the
    // previous preset set and the nudges made just below.
    for (size_t i = 0; i < std::size (table); ++i)
    {
        // Leave everything a preset does not list somewhere else first.
        for (const auto* id : { "hysteresis", "mix", "output", "lookahead", "listen", "ratio", "scLowCut" })
            edit (state, id, plainValue (state, id) + 1.0f);

        presets.loadPreset ((int) i);
        EXPECT_EQ (presets.currentPresetName(), table[i].name);
        // Loading must leave the preset unmodified even though the parameters were edited just
        // before it.
        EXPECT_FALSE (presets.isModified()) << table[i].name;

        // Runs over `defaults`, so every parameter listed there is checked, not only the ones the
        // row changes.
        for (const auto& [id, fallback] : defaults)
        {
            const auto found = table[i].changes.find (id);
            // For example, Tight Kick expects its own threshold of -30 but the default hysteresis
            // of 4.
            const auto expected = found != table[i].changes.end() ? found->second : fallback;
            // The tolerance is relative plus absolute: 20000 may be off by 2.0001, while 0 may be
            // off by 1e-4.
            EXPECT_NEAR (plainValue (state, id), expected, std::abs (expected) * 1.0e-4f + 1.0e-4f) << table[i].name << " " << id;
        }
    }
}
