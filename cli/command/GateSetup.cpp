/*
 * Applies GateSettings to a GateProcessor in a fixed order: the preset through the processor's
 * preset manager, then each override as a normalised parameter value, then the auto-release repair
 * and mirror, then the External Sidechain switch when a key file is used. Each step returns a
 * Problem at once instead of going on, so a bad name or value stops setup before any audio is
 * touched. warningsFor reads the processor afterwards, once setup has been applied.
 */
#include "cli/command/GateSetup.h"

#include "cli/command/ParameterText.h"

#include "gate/AutoReleaseRule.h"
#include "strake/processor/PluginState.h"
#include "strake/processor/SafeText.h"

namespace pallix
{
namespace
{
// The first entry of that name, as the preset manager's revert picks it; a unique match in
// another case is taken too, so "podcast room noise" works.
int findPreset (const std::vector<strake::PresetEntry>& entries, const juce::String& name)
{
    // An exact match wins even when other entries differ from it only in case.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return (int) i;

    auto found = -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name.equalsIgnoreCase (name))
        {
            // Two matches that differ only in case make the name ambiguous, and it is reported as
            // unknown. With "Room" and "ROOM" listed, "room" gives -1.
            if (found >= 0)
                return -1;
            found = (int) i;
        }
    return found;
}
} // namespace

GateSetup::GateSetup (GateSettings gateSettings, bool isKeyed) : settings (std::move (gateSettings)), keyed (isKeyed)
{
}

std::optional<Problem> GateSetup::applyTo (gate::GateProcessor& processor) const
{
    if (auto problem = loadPreset (processor.getPresetManager()))
        return problem;

    auto autoReleaseSet = false;
    for (const auto& [id, text] : settings.overrides)
    {
        if (auto problem = applyOverride (processor, id, text))
            return problem;
        // Remembered across all overrides, so the repair below runs once, after the last one.
        autoReleaseSet = autoReleaseSet || id == gate::ids::autoRelease;
    }

    // "autoRelease" mirrors "release" at its minimum, as the editor keeps it.
    auto& tree = processor.getParameterTree();
    // repairLive runs only when an override named autoRelease. mirrorLive runs after every setup,
    // on whatever the preset and the overrides left.
    if (autoReleaseSet)
        gate::autoReleaseRule::repairLive (tree);
    gate::autoReleaseRule::mirrorLive (tree);

    // Set after the overrides, so neither a preset nor --set externalSc=off can turn the switch
    // off while a key file is used.
    if (keyed)
        strake::setWithGesture (*tree.getParameter (gate::ids::externalSc), 1.0f);
    return std::nullopt;
}

std::optional<Problem> GateSetup::loadPreset (strake::PresetManager& presets) const
{
    // An empty name leaves the processor as constructed; the --preset help calls that starting
    // from the Default preset.
    if (settings.preset.isEmpty())
        return std::nullopt;
    // Only this exact spelling goes to loadInit, and it is checked before the list is searched.
    if (settings.preset == "Init")
    {
        presets.loadInit();
        return std::nullopt;
    }

    const auto& entries = presets.getEntries();
    const auto index = findPreset (entries, settings.preset);
    if (index < 0)
    {
        // Default is only a fallback: a listed preset that findPreset matches by that name is
        // loaded from the list instead.
        if (settings.preset.equalsIgnoreCase ("Default"))
        {
            presets.loadDefault();
            return std::nullopt;
        }
        return Problem { exitUsage, "unknown preset " + settings.preset.quoted() + " (see pallix presets)" };
    }

    // The manager ignores a preset file it cannot read; a render must not.
    const auto& entry = entries[(size_t) index];
    // Only non-factory entries are read from disk, and this read only turns an unreadable file
    // into an error before loading.
    if (! entry.isFactory && strake::readXmlFile (entry.file) == nullptr)
        return Problem { exitBadInput, "cannot read the preset file " + entry.file.getFullPathName() };

    presets.loadPreset (index);
    return std::nullopt;
}

std::optional<Problem> GateSetup::applyOverride (gate::GateProcessor& processor, const juce::String& id,
                                                 const juce::String& text) const
{
    // parameterIndex returns the table size when the id is unknown, which the next line tests.
    const auto index = gate::parameterIndex (id.toStdString());
    if (index == gate::parameterTable.size())
    {
        // An id that differs only in case gets a suggestion, e.g. "Threshold" points at
        // "threshold". Any other id points at the parameter listing.
        for (const auto& row : gate::parameterTable)
            if (id.equalsIgnoreCase (row.id))
                return Problem { exitUsage, "unknown parameter " + id.quoted() + "; did you mean "
                                                + juce::String (row.id).quoted() + "?" };
        return Problem { exitUsage, "unknown parameter " + id.quoted() + " (see pallix params)" };
    }

    const auto& row = gate::parameterTable[index];
    auto* parameter = processor.getParameterTree().getParameter (row.id);
    auto value = normalisedValue (row, *parameter, text);
    if (auto* problem = std::get_if<Problem> (&value))
        return *problem;
    strake::setWithGesture (*parameter, std::get<float> (value));
    return std::nullopt;
}

juce::StringArray GateSetup::warningsFor (const gate::GateProcessor& processor) const
{
    juce::StringArray warnings;
    const auto& params = processor.getGateParameters();
    // The warning fires when External Sidechain ends up on without a key file, e.g. from a preset
    // or --set externalSc=on. The second half of the message depends on whether the style is the
    // ducker.
    if (params.externalSc->get() && ! keyed)
        warnings.add (juce::String ("External Sidechain is on but no --key was given: ")
                      + (params.style->getIndex() == (int) gate::Style::ducker ? "the ducker will not duck"
                                                                                : "the gate listens to the input itself"));
    return warnings;
}
} // namespace pallix
