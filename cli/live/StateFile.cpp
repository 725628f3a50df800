#include "cli/live/StateFile.h"

#include "cli/audiofile/PendingOutput.h"

#include "strake/processor/PluginState.h"
#include "strake/processor/SafeText.h"

namespace pallix
{
std::optional<Problem> loadStateFile (gate::GateProcessor& processor, const juce::File& file)
{
    const auto name = file.getFullPathName().quoted();
    if (! file.existsAsFile())
        return Problem { exitBadInput, "no preset file " + name };
    const auto xml = strake::readXmlFile (file);
    if (xml == nullptr || ! xml->hasTagName (strake::ids::snapshot.toString()))
        return Problem { exitBadInput, name + " is not a preset file" };
    const auto product = xml->getStringAttribute ("plugin");
    if (product.isNotEmpty() && product != processor.getProductIdentifier())
        return Problem { exitBadInput, name + " is a preset of " + product.quoted() + ", not of this gate" };

    auto& tree = processor.getParameterTree();
    strake::resetToDefaults (tree);
    strake::applySnapshot (tree, juce::ValueTree::fromXml (*xml));
    return std::nullopt;
}

bool saveStateFile (gate::GateProcessor& processor, const juce::File& file)
{
    const auto xml = processor.getPresetManager().snapshotForFile ("pallix live").createXml();
    if (xml == nullptr || ! file.getParentDirectory().createDirectory())
        return false;
    const auto text = xml->toString();
    PendingOutput output (file, true);
    return output.stream() != nullptr
           && std::fwrite (text.toRawUTF8(), 1, text.getNumBytesAsUTF8(), output.stream()) == text.getNumBytesAsUTF8()
           && output.commit();
}
} // namespace pallix
