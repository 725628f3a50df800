#pragma once

#include "strake/processor/FactoryPreset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <vector>

namespace strake
{
// One preset in the merged list: factory presets first, in the product's order, then the
// user's files.
struct PresetEntry
{
    juce::String name;
    juce::String category;
    bool isFactory = false;
    int factoryIndex = -1;
    juce::File file;
    juce::String description;
};

// One line of the preset browser: a section title or a preset.
struct BrowserRow
{
    bool isHeader = false;
    juce::String text;
    int entryIndex = -1;
};

// Owns the factory and user presets of one plug-in instance: loading, saving, renaming,
// deleting, the Default preset, favourites, search and the edited mark. Message thread only.
class PresetManager : public juce::ChangeBroadcaster
{
public:
    // The tree lock guards the root properties and the undo history against a host
    // restoring state from another thread.
    PresetManager (juce::AudioProcessorValueTreeState& state, juce::String productId,
                   std::vector<FactoryPreset> factoryPresets, juce::CriticalSection& treeLock);

    void rescan();
    const std::vector<PresetEntry>& getEntries() const noexcept { return entries; }
    // Follows "presetName", so a state the host restores finds its entry again.
    int getCurrentIndex() const;
    const std::vector<FactoryPreset>& getFactoryPresets() const noexcept { return factoryPresets; }
    juce::String currentPresetName() const;

    void loadPreset (int entryIndex);
    void loadDefault();
    void loadInit();
    void revert();
    void step (int delta);

    // Why a typed name cannot become a user preset, for the prompt to show; empty when it can.
    static juce::String whyNameIsRefused (const juce::String& typedName);

    bool saveUserPreset (const juce::String& name, const juce::String& description);
    bool saveAsDefault();
    bool clearDefault();
    bool hasDefaultPreset() const;
    bool renameUserPreset (int entryIndex, const juce::String& newName);
    bool deleteUserPreset (int entryIndex);

    bool isFavourite (int entryIndex) const;
    void setFavourite (int entryIndex, bool shouldBeFavourite);
    juce::String favouriteKey (int entryIndex) const;

    std::vector<int> search (const juce::String& query) const;
    std::vector<BrowserRow> buildRows (const juce::String& query) const;
    bool isModified();
    // True while a load runs: its parameter gestures belong to the load's one undo step.
    bool isLoading() const noexcept { return loading; }

    juce::File userFolder() const;
    juce::File presetsFolder() const;
    // The current parameters as a preset file holds them.
    juce::ValueTree snapshotForFile (const juce::String& description) const;

    static const juce::String fileExtension;

private:
    using HeldValues = std::vector<std::pair<juce::RangedAudioParameter*, float>>;

    bool isUserEntry (int entryIndex) const;
    juce::File defaultFile() const;
    juce::File favouritesFile() const;
    // The preset file for a user-typed name, or none when the name cleans up to nothing.
    juce::File userPresetFile (const juce::String& typedName) const;

    void beginTransaction (const juce::String& name);
    HeldValues recordHeld() const;
    static void restoreHeld (const HeldValues& held);
    void applyFactoryPreset (const FactoryPreset& preset);
    // Begins one undo transaction, applies, keeps the held parameters and names the result.
    void loadAsOneStep (const juce::String& transactionName, int entryIndex, const juce::String& name,
                        const std::function<void()>& apply);
    void setPresetName (const juce::String& name);

    void readFavourites();
    void writeFavourites() const;

    void rebuildReference (const juce::String& name);
    int lastEntryNamed (const juce::String& name) const;

    juce::AudioProcessorValueTreeState& state;
    const juce::String productId;
    const juce::File userFolderPath;
    const std::vector<FactoryPreset> factoryPresets;
    juce::CriticalSection& treeLock;

    std::vector<PresetEntry> entries;
    // The entry of the loaded preset, found for the name it was found for.
    mutable int currentIndex = -1;
    mutable juce::String currentIndexName;
    juce::StringArray favourites;

    struct Reference
    {
        juce::String name;
        bool loaded = false;
        std::map<juce::String, float> values;
    } reference;

    bool loading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace strake
