/*
 * Reads and writes the live settings file. Loading checks that the file exists, parses as a
 * snapshot and belongs to this product, then resets every parameter and applies the snapshot. The
 * window choices are copied between the file's root attributes and the state tree's properties.
 * Saving adds those properties to the preset manager's snapshot and writes through PendingOutput,
 * which must be committed. Both directions touch the window properties only under the processor's
 * tree lock.
 */
#include "cli/live/StateFile.h"

#include "cli/audiofile/PendingOutput.h"

#include "strake/processor/PluginState.h"
#include "strake/processor/SafeText.h"

#include <algorithm>
#include <cmath>

namespace pallix
{
namespace
{
// The two window properties the file keeps; loading, saving and isWindowChoice all use this list.
const juce::Identifier windowChoices[] = { strake::ids::uiScale, strake::ids::umbraFinish };

// Numbers only, as the window stores them: anything else an edited file holds there is left
// out, and the editor brings a size into its range itself.
void applyWindowChoices (gate::GateProcessor& processor, const juce::XmlElement& root)
{
    auto state = processor.getParameterTree().state;
    const juce::ScopedLock lock (processor.getTreeLock());
    for (const auto& id : windowChoices)
    {
        const auto text = root.getStringAttribute (id.toString()).trim();
        const auto value = text.getDoubleValue();
        // Only digits and points pass, so "1.5" is kept while "-1" and "1e3" are skipped.
        if (text.isEmpty() || ! text.containsOnly ("0123456789.") || ! std::isfinite (value))
            continue;
        if (id == strake::ids::uiScale)
        {
            // The scale must be positive; the other choice is cut to an integer, so "2.7" stores
            // 2.
            if (value > 0.0)
                state.setProperty (id, value, nullptr);
        }
        else
            state.setProperty (id, (int) value, nullptr);
    }
}
} // namespace

std::optional<Problem> loadStateFile (gate::GateProcessor& processor, const juce::File& file)
{
    // Quoted once for every message below.
    const auto name = file.getFullPathName().quoted();
    if (! file.existsAsFile())
        return Problem { exitBadInput, "no preset file " + name };
    const auto xml = strake::readXmlFile (file);
    if (xml == nullptr || ! xml->hasTagName (strake::ids::snapshot.toString()))
        return Problem { exitBadInput, name + " is not a preset file" };
    const auto product = xml->getStringAttribute ("plugin");
    // A file without a plugin attribute is accepted; only a different, non-empty product is
    // refused.
    if (product.isNotEmpty() && product != processor.getProductIdentifier())
        return Problem { exitBadInput, name + " is a preset of " + product.quoted() + ", not of this gate" };

    auto& tree = processor.getParameterTree();
    // Resetting first makes parameters absent from the snapshot end at their defaults instead of
    // keeping their current values.
    strake::resetToDefaults (tree);
    strake::applySnapshot (tree, juce::ValueTree::fromXml (*xml));
    applyWindowChoices (processor, *xml);
    return std::nullopt;
}

void loadWindowChoices (gate::GateProcessor& processor, const juce::File& file)
{
    // Unlike loadStateFile, this checks no product and fails silently.
    if (const auto xml = strake::readXmlFile (file); xml != nullptr && xml->hasTagName (strake::ids::snapshot.toString()))
        applyWindowChoices (processor, *xml);
}

bool isWindowChoice (const juce::Identifier& property)
{
    return std::find (std::begin (windowChoices), std::end (windowChoices), property) != std::end (windowChoices);
}

bool saveStateFile (gate::GateProcessor& processor, const juce::File& file)
{
    const auto xml = processor.getPresetManager().snapshotForFile ("pallix live").createXml();
    // Fails when the snapshot gives no XML or the folder cannot be made.
    if (xml == nullptr || ! file.getParentDirectory().createDirectory())
        return false;
    {
        const auto state = processor.getParameterTree().state;
        const juce::ScopedLock lock (processor.getTreeLock());
        for (const auto& id : windowChoices)
            if (state.hasProperty (id))
                xml->setAttribute (id, state[id].toString());
    }
    const auto text = xml->toString();
    PendingOutput output (file, true);
    // True only when the stream opened, every byte was written and the commit succeeded.
    return output.stream() != nullptr
           && std::fwrite (text.toRawUTF8(), 1, text.getNumBytesAsUTF8(), output.stream()) == text.getNumBytesAsUTF8()
           && output.commit();
}
} // namespace pallix
