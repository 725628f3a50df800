/*
 * Keeps the list of presets: factory presets first, then user XML files from a Presets folder in a
 * per-product user folder. It loads any entry as one undo transaction, saves, renames and deletes
 * user files, and keeps favourites in a text file shared with other instances. The current
 * preset's name is a property on the parameter tree, read and written under treeLock, and
 * currentIndex is cached against that name. Browser rows come from search or from sections.
 * isModified compares the parameters with a cached reference built from the named preset, which
 * rescan and changes to the Default file invalidate.
 */
#include "strake/processor/PresetManager.h"

#include "strake/processor/PluginState.h"
#include "strake/processor/SafeText.h"
#include "strake/processor/StateRepair.h"

#include <algorithm>
#include <cmath>

namespace strake
{
const juce::String PresetManager::fileExtension { ".strakepreset" };

namespace
{
// Measured in normalised travel, so on a 0 … 100 linear range a change under 0.05 does not count
// as an edit.
constexpr float modifiedTolerance = 0.0005f;
// These parameters keep their values across any preset load: recordHeld saves them and restoreHeld
// puts them back.
const char* const heldParameterIds[] = { "autoGain", "levelMatch" };
const juce::String initName { "Init" }, defaultName { "Default" };

// A user-typed name made safe: no separators, no reserved characters, never outside the folder.
juce::File fileInFolder (const juce::File& folder, const juce::String& typedName)
{
    // A name that trims or legalises to nothing, such as "   ", gives an empty File, which callers
    // treat as a refusal.
    const auto legal = juce::File::createLegalFileName (typedName.trim());
    if (legal.isEmpty())
        return {};

    // Built by hand: getChildFile would read a leading "~" as the home folder.
    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + legal
                           + PresetManager::fileExtension);
    // Any result whose parent is not the folder itself gives an empty File, so no file is written
    // outside it.
    return file.getParentDirectory() == folder ? file : juce::File();
}

juce::File userFolderFor (const juce::String& productId)
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Ferrin Engineering")
        .getChildFile (productId);
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& s, juce::String product,
                              std::vector<FactoryPreset> presets, juce::CriticalSection& lock)
    : state (s),
      productId (std::move (product)),
      // Found once: on Linux JUCE reads the desktop's folder settings file on every look-up.
      userFolderPath (userFolderFor (productId)),
      factoryPresets (std::move (presets)),
      treeLock (lock)
{
    // Entries are listed before the Default file is applied. Resetting first means parameters
    // missing from that file end at their defaults, not at their constructed values.
    rescan();

    if (hasDefaultPreset())
    {
        if (const auto xml = readXmlFile (defaultFile()))
        {
            resetToDefaults (state);
            applySnapshot (state, juce::ValueTree::fromXml (*xml));
        }

        // Flushing now keeps JUCE's deferred tree update out of the fresh undo history.
        state.copyState();
        if (state.undoManager != nullptr)
            state.undoManager->clearUndoHistory();
    }
}

juce::File PresetManager::userFolder() const { return userFolderPath; }

juce::File PresetManager::presetsFolder() const { return userFolder().getChildFile ("Presets"); }
juce::File PresetManager::defaultFile() const { return userFolder().getChildFile ("Default" + fileExtension); }
juce::File PresetManager::favouritesFile() const { return userFolder().getChildFile ("Favourites.txt"); }
bool PresetManager::hasDefaultPreset() const { return defaultFile().existsAsFile(); }

bool PresetManager::isUserEntry (int entryIndex) const
{
    // Out-of-range indices and factory entries both fail, so rename and delete only touch files.
    return juce::isPositiveAndBelow (entryIndex, (int) entries.size()) && ! entries[(size_t) entryIndex].isFactory;
}

juce::String PresetManager::currentPresetName() const
{
    const juce::ScopedLock sl (treeLock);
    // With no name stored, the state reads as the Default preset.
    return state.state.getProperty (ids::presetName, defaultName).toString();
}

void PresetManager::setPresetName (const juce::String& name)
{
    const juce::ScopedLock sl (treeLock);
    state.state.setProperty (ids::presetName, name, nullptr);
}

//==============================================================================
void PresetManager::rescan()
{
    entries.clear();
    // The reference may name a file that has since changed, so it is rebuilt on the next
    // isModified.
    reference.loaded = false;

    for (size_t i = 0; i < factoryPresets.size(); ++i)
    {
        const auto& preset = factoryPresets[i];
        // factoryIndex points back into factoryPresets, and factory entries have no file.
        entries.push_back ({ preset.name, preset.category, true, (int) i, {}, preset.description });
    }

    if (presetsFolder().isDirectory())
    {
        auto files = presetsFolder().findChildFiles (juce::File::findFiles, false, "*" + fileExtension);
        // Sorting by full path ignoring case gives a stable alphabetical order whatever order the
        // filesystem returns.
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

        for (const auto& file : files)
        {
            juce::String description;
            // A file that does not read as XML is still listed, with an empty description.
            if (const auto xml = readXmlFile (file))
                description = xml->getStringAttribute ("description");
            entries.push_back ({ file.getFileNameWithoutExtension(), "User", false, -1, file, description });
        }
    }

    readFavourites();
    currentIndexName = currentPresetName();
    currentIndex = lastEntryNamed (currentIndexName);
    sendChangeMessage();
}

int PresetManager::lastEntryNamed (const juce::String& name) const
{
    // The search runs from the end, so a user preset sharing a factory preset's name wins. With
    // factory "Warm" at 2 and user "Warm" at 10, the answer is 10.
    for (int i = (int) entries.size(); --i >= 0;)
        if (entries[(size_t) i].name == name)
            return i;
    return -1;
}

int PresetManager::getCurrentIndex() const
{
    // The index is looked up again only when the stored name changed behind this object, for
    // example by an undo or a host state restore.
    if (const auto name = currentPresetName(); name != currentIndexName)
    {
        currentIndexName = name;
        currentIndex = lastEntryNamed (name);
    }
    return currentIndex;
}

//==============================================================================
void PresetManager::beginTransaction (const juce::String& name)
{
    // Without an undo manager there is nothing to group the load's changes into.
    if (state.undoManager == nullptr)
        return;

    const juce::ScopedLock sl (treeLock);
    state.undoManager->beginNewTransaction (name);
}

PresetManager::HeldValues PresetManager::recordHeld() const
{
    HeldValues held;
    for (const auto* id : heldParameterIds)
        if (auto* parameter = state.getParameter (id))
            held.emplace_back (parameter, parameter->getValue());
    return held;
}

void PresetManager::restoreHeld (const HeldValues& held)
{
    for (const auto& [parameter, value] : held)
        if (parameter->getValue() != value)
            parameter->setValueNotifyingHost (value);
}

void PresetManager::applyFactoryPreset (const FactoryPreset& preset)
{
    // Resetting first makes a factory preset a full state: every parameter it does not list lands
    // at its default. Its values are plain units, and unknown IDs are skipped.
    resetToDefaults (state);
    for (const auto& [id, value] : preset.values)
        if (auto* parameter = state.getParameter (id))
            setWithGesture (*parameter, parameter->convertTo0to1 (value));
    StateRepair::of (state).afterLoading (state);
}

void PresetManager::loadAsOneStep (const juce::String& transactionName, int entryIndex, const juce::String& name,
                                   const std::function<void()>& apply)
{
    // The transaction opens before any change, so every gesture of the load undoes as one step.
    beginTransaction (transactionName);
    {
        // loading is true only while apply runs and goes back to its old value when the block
        // ends.
        const juce::ScopedValueSetter<bool> inLoad (loading, true);
        const auto held = recordHeld();
        apply();
        // Held values return after apply, so no preset can change the parameters in
        // heldParameterIds.
        restoreHeld (held);
    }

    // The name and index are set even when apply changed nothing, for example when a user file
    // fails to read.
    currentIndex = entryIndex;
    currentIndexName = name;
    setPresetName (name);
    sendChangeMessage();
}

void PresetManager::loadPreset (int entryIndex)
{
    if (! juce::isPositiveAndBelow (entryIndex, (int) entries.size()))
        return;

    // The entry is copied, so the lambda below holds its own name, file and index.
    const auto entry = entries[(size_t) entryIndex];
    loadAsOneStep ("Load preset", entryIndex, entry.name, [&]
    {
        if (entry.isFactory)
        {
            applyFactoryPreset (factoryPresets[(size_t) entry.factoryIndex]);
        }
        else if (const auto xml = readXmlFile (entry.file))
        {
            resetToDefaults (state);
            applySnapshot (state, juce::ValueTree::fromXml (*xml));
        }
    });
}

void PresetManager::loadDefault()
{
    // Default has no entry, so the index is -1. With no file, a plain reset is the result.
    loadAsOneStep ("Load default", -1, defaultName, [this]
    {
        resetToDefaults (state);
        if (const auto xml = readXmlFile (defaultFile()))
            applySnapshot (state, juce::ValueTree::fromXml (*xml));
    });
}

void PresetManager::loadInit()
{
    loadAsOneStep ("Load init", -1, initName, [this] { resetToDefaults (state); });
}

void PresetManager::revert()
{
    const auto name = currentPresetName();
    // The name is matched against the first entry that has it; a name matching no entry, "Default"
    // included, loads the Default preset.
    if (name == initName)
        return loadInit();

    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return loadPreset ((int) i);

    loadDefault();
}

void PresetManager::step (int delta)
{
    const auto n = (int) entries.size();
    if (n == 0)
        return;

    const auto current = getCurrentIndex();
    if (current < 0)
        loadPreset (delta <= 0 ? n - 1 : 0);
    else
        loadPreset (((current + delta) % n + n) % n);
}

//==============================================================================
juce::ValueTree PresetManager::snapshotForFile (const juce::String& description) const
{
    // The file carries the product ID, format version 1, the saving version and an optional
    // description next to the PARAM children that paramValuesOf reads back.
    auto snapshot = captureSnapshot (state);
    snapshot.setProperty ("plugin", productId, nullptr);
    snapshot.setProperty ("formatVersion", 1, nullptr);
    if (description.isNotEmpty())
        snapshot.setProperty ("description", description, nullptr);
    snapshot.setProperty (ids::savedBy, versionString, nullptr);
    return snapshot;
}

juce::String PresetManager::whyNameIsRefused (const juce::String& typedName)
{
    // The same trimming and legalising as fileInFolder, so the check applies to the name that
    // would actually be written. The comparison ignores case, so "init" and "DEFAULT" are refused
    // too.
    const auto legal = juce::File::createLegalFileName (typedName.trim());
    if (legal.isEmpty())
        return "Type a name for the preset.";
    // To revert and to the edited mark, "Init" and "Default" already name the clean slate and
    // the Default preset: a user preset of either name could never be told apart from them.
    if (legal.equalsIgnoreCase (initName))
        return "\"Init\" is the name of the initial settings. Choose another name.";
    if (legal.equalsIgnoreCase (defaultName))
        return "\"Default\" is the name of the Default preset. Choose another name.";
    return {};
}

bool PresetManager::saveUserPreset (const juce::String& name, const juce::String& description)
{
    if (whyNameIsRefused (name).isNotEmpty())
        return false;

    const auto file = fileInFolder (presetsFolder(), name);
    if (file == juce::File() || ! presetsFolder().createDirectory())
        return false;

    const auto xml = snapshotForFile (description).createXml();
    if (xml == nullptr || ! xml->writeTo (file))
        return false;

    // The stored name comes from the written file, so a typed name that createLegalFileName
    // altered still matches the entry rescan creates.
    setPresetName (file.getFileNameWithoutExtension());
    rescan();
    return true;
}

bool PresetManager::saveAsDefault()
{
    const auto xml = snapshotForFile ({}).createXml();
    if (xml == nullptr || ! userFolder().createDirectory() || ! xml->writeTo (defaultFile()))
        return false;

    // The Default preset's values just changed, so a reference built from them is out of date.
    reference.loaded = false;
    return true;
}

bool PresetManager::clearDefault()
{
    reference.loaded = false;
    defaultFile().moveToTrash();
    // Success means the file is gone, so clearing when no Default file exists also succeeds.
    return ! defaultFile().exists();
}

bool PresetManager::renameUserPreset (int entryIndex, const juce::String& newName)
{
    if (! isUserEntry (entryIndex) || whyNameIsRefused (newName).isNotEmpty())
        return false;

    const auto entry = entries[(size_t) entryIndex];
    const auto target = fileInFolder (entry.file.getParentDirectory(), newName);
    // The target stays in the old file's folder, and an existing target refuses the rename rather
    // than being overwritten.
    if (target == juce::File() || target.exists() || ! entry.file.moveFileTo (target))
        return false;

    const auto newEntryName = target.getFileNameWithoutExtension();
    const auto oldKey = "U:" + entry.name;
    // The file is re-read before the edit so another instance's changes survive. Only the renamed
    // preset's "U:" key is replaced, in place.
    readFavourites();
    if (const auto position = favourites.indexOf (oldKey); position >= 0)
    {
        favourites.set (position, "U:" + newEntryName);
        writeFavourites();
    }

    // If the renamed preset is the current one, the stored name follows it, so revert and
    // isModified still find it.
    if (currentPresetName() == entry.name)
        setPresetName (newEntryName);

    rescan();
    return true;
}

bool PresetManager::deleteUserPreset (int entryIndex)
{
    if (! isUserEntry (entryIndex))
        return false;

    const auto entry = entries[(size_t) entryIndex];
    const auto moved = entry.file.moveToTrash();
    // The favourite goes only once the file has really moved to the trash, but the list is
    // rescanned either way.
    if (moved)
        readFavourites();
    if (moved && favourites.contains ("U:" + entry.name))
    {
        favourites.removeString ("U:" + entry.name);
        writeFavourites();
    }

    rescan();
    return moved;
}

//==============================================================================
juce::String PresetManager::favouriteKey (int entryIndex) const
{
    if (! juce::isPositiveAndBelow (entryIndex, (int) entries.size()))
        return {};

    const auto& entry = entries[(size_t) entryIndex];
    // The prefix keeps a factory and a user preset of the same name apart, as "F:Warm" and
    // "U:Warm".
    return (entry.isFactory ? "F:" : "U:") + entry.name;
}

bool PresetManager::isFavourite (int entryIndex) const
{
    const auto key = favouriteKey (entryIndex);
    return key.isNotEmpty() && favourites.contains (key);
}

void PresetManager::setFavourite (int entryIndex, bool shouldBeFavourite)
{
    const auto key = favouriteKey (entryIndex);
    if (key.isEmpty())
        return;

    // Another instance may have changed the file since: start from what it holds now.
    readFavourites();
    // Already in the wanted state: no write and no change message.
    if (shouldBeFavourite == favourites.contains (key))
        return;

    if (shouldBeFavourite)
        favourites.add (key);
    else
        favourites.removeString (key);

    writeFavourites();
    sendChangeMessage();
}

void PresetManager::readFavourites()
{
    favourites.clear();
    juce::StringArray lines;
    lines.addLines (readUtf8File (favouritesFile()));
    // Blank lines are dropped, so a trailing newline adds no empty key.
    for (const auto& line : lines)
        if (! line.trim().isEmpty())
            favourites.add (line);
}

void PresetManager::writeFavourites() const
{
    if (! userFolder().createDirectory())
        return;

    // Keys are joined one per line, written with "\r\n" line endings and no Unicode header.
    favouritesFile().replaceWithText (favourites.joinIntoString ("\n") + "\n", false, false, "\r\n");
}

//==============================================================================
std::vector<int> PresetManager::search (const juce::String& query) const
{
    // Spaces split the query except inside quotes. Every remaining token must appear, ignoring
    // case, somewhere in the entry's name, category or description.
    auto tokens = juce::StringArray::fromTokens (query.trim(), " ", "\"");
    tokens.removeEmptyStrings();

    std::vector<int> matches;
    if (tokens.isEmpty())
        return matches;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const auto haystack = entry.name + " " + entry.category + " " + entry.description;
        if (std::all_of (tokens.begin(), tokens.end(), [&] (const juce::String& token)
                         { return haystack.containsIgnoreCase (token); }))
            matches.push_back ((int) i);
    }
    return matches;
}

std::vector<BrowserRow> PresetManager::buildRows (const juce::String& query) const
{
    std::vector<BrowserRow> rows;

    if (query.trim().isNotEmpty())
    {
        auto matches = search (query);
        // A stable partition puts favourites first and keeps list order inside both groups.
        std::stable_partition (matches.begin(), matches.end(), [this] (int i) { return isFavourite (i); });

        const auto count = (int) matches.size();
        // The heading counts the matches: 1 gives "1 preset", 3 gives "3 presets", and 0 gives "No
        // presets match" with no rows after it.
        rows.push_back ({ true, count == 0 ? juce::String ("No presets match")
                                           : juce::String (count) + (count == 1 ? " preset" : " presets"),
                          -1 });
        for (const auto i : matches)
            rows.push_back ({ false, entries[(size_t) i].name, i });
        return rows;
    }

    std::vector<int> favouriteRows;
    for (int i = 0; i < (int) entries.size(); ++i)
        if (isFavourite (i))
            favouriteRows.push_back (i);

    // The Favourites section appears only when there is a favourite, and its entries show again in
    // their own sections below.
    if (! favouriteRows.empty())
    {
        rows.push_back ({ true, "Favourites", -1 });
        for (const auto i : favouriteRows)
            rows.push_back ({ false, entries[(size_t) i].name, i });
    }

    // An entry with no category is filed under "Factory". Sections keep the order of their first
    // entry, so factory categories come before "User".
    const auto sectionOf = [] (const PresetEntry& entry)
    { return entry.category.isEmpty() ? juce::String ("Factory") : entry.category; };

    juce::StringArray sections;
    for (const auto& entry : entries)
        sections.addIfNotAlreadyThere (sectionOf (entry));

    for (const auto& section : sections)
    {
        rows.push_back ({ true, section, -1 });
        for (int i = 0; i < (int) entries.size(); ++i)
            if (sectionOf (entries[(size_t) i]) == section)
                rows.push_back ({ false, entries[(size_t) i].name, i });
    }
    return rows;
}

//==============================================================================
namespace
{
std::map<juce::String, float> paramValuesOf (const juce::XmlElement& xml)
{
    std::map<juce::String, float> values;
    for (const auto* child : xml.getChildWithTagNameIterator ("PARAM"))
        if (const auto value = (float) child->getDoubleAttribute ("value"); ! std::isnan (value))
            values[child->getStringAttribute ("id")] = value;
    return values;
}
} // namespace

void PresetManager::rebuildReference (const juce::String& name)
{
    reference = { name, false, {} };

    if (name == initName)
    {
        // Init has no values, so isModified compares every parameter with its default.
        reference.loaded = true;
        return;
    }

    if (name == defaultName)
    {
        // A missing or unreadable Default file also leaves no values, so the comparison falls back
        // to defaults.
        if (const auto xml = readXmlFile (defaultFile()))
            reference.values = paramValuesOf (*xml);
        reference.loaded = true;
        return;
    }

    for (const auto& entry : entries)
    {
        if (entry.name != name)
            continue;

        if (entry.isFactory)
        {
            for (const auto& [id, value] : factoryPresets[(size_t) entry.factoryIndex].values)
                reference.values[id] = value;
            reference.loaded = true;
            return;
        }

        // An unreadable user file moves the search on to later entries of the same name. If
        // nothing loads, the reference stays unloaded and isModified reports no edits.
        if (const auto xml = readXmlFile (entry.file))
        {
            reference.values = paramValuesOf (*xml);
            reference.loaded = true;
            return;
        }
    }
}

bool PresetManager::isModified()
{
    const auto name = currentPresetName();
    // The reference is rebuilt only when it was invalidated or the current name changed.
    if (! reference.loaded || reference.name != name)
        rebuildReference (name);
    if (! reference.loaded)
        return false;

    for (auto* parameter : state.processor.getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (p == nullptr || p->paramID == bypassId)
            continue;

        const auto found = reference.values.find (p->paramID);
        // Parameters the preset does not list are compared with their defaults, as loads reset
        // before applying. The comparison is in normalised units, against modifiedTolerance.
        const auto expected = found != reference.values.end() ? p->convertTo0to1 (found->second) : p->getDefaultValue();
        if (std::abs (expected - p->getValue()) > modifiedTolerance)
            return true;
    }
    return false;
}
} // namespace strake
