#include "strake/processor/StateIO.h"

#include "strake/processor/PluginState.h"
#include "strake/processor/SafeText.h"
#include "strake/processor/StateRepair.h"

#include <cmath>

namespace strake
{
StateIO::StateIO (juce::AudioProcessorValueTreeState& parameterTree, ABCompare& ab, juce::CriticalSection& lock)
    : parameters (parameterTree), abCompare (ab), treeLock (lock)
{
}

void StateIO::write (juce::MemoryBlock& destination)
{
    juce::ValueTree copy;
    {
        const juce::ScopedLock sl (treeLock);
        copy = parameters.copyState();
    }

    StateRepair::of (parameters).beforeSaving (parameters, copy);

    copy.appendChild (abCompare.createStateTree(), nullptr);
    copy.setProperty (ids::stateVersion, currentStateVersion, nullptr);
    copy.setProperty (ids::savedBy, versionString, nullptr);

    if (const auto xml = copy.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

void StateIO::read (const void* data, int sizeInBytes, const std::function<void (juce::ValueTree&, int)>& upgrade)
{
    const auto xml = readXmlBlob (data, sizeInBytes);
    // hasTagName ignores case; the root name is case-sensitive.
    if (xml == nullptr || xml->getTagName() != ids::state.toString())
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    // A negative version is garbage, not a reason to call the upgrade two billion times.
    for (auto version = juce::jmax (0, (int) tree.getProperty (ids::stateVersion, 0)); version < currentStateVersion;
         ++version)
        upgrade (tree, version);

    fillMissingParameters (tree);
    StateRepair::of (parameters).beforeRestoring (parameters, tree);

    tree.removeProperty (ids::stateVersion, nullptr);
    tree.removeProperty (ids::savedBy, nullptr);
    // The first "AB_COMPARE" counts; any further one must not stay behind in the live tree.
    const auto abTree = tree.getChildWithName (ids::abCompare);
    for (auto stale = abTree; stale.isValid(); stale = tree.getChildWithName (ids::abCompare))
        tree.removeChild (stale, nullptr);

    ++restoresRunning;
    {
        const juce::ScopedLock sl (treeLock);
        parameters.replaceState (tree);
    }
    --restoresRunning;
    abCompare.restoreFromState (abTree);
}

void StateIO::fillMissingParameters (juce::ValueTree& tree) const
{
    const auto defaultOf = [] (juce::RangedAudioParameter& p) { return (double) p.convertFrom0to1 (p.getDefaultValue()); };

    // A NaN has no place in any range: it counts as missing, in every copy of a duplicated ID.
    for (auto child : tree)
        if (auto* p = parameters.getParameter (child[ids::id].toString()); p != nullptr && std::isnan ((double) child[ids::value]))
            child.setProperty (ids::value, defaultOf (*p), nullptr);

    for (auto* parameter : parameters.processor.getParameters())
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! tree.getChildWithProperty (ids::id, p->paramID).isValid())
                tree.appendChild ({ ids::param, { { ids::id, p->paramID }, { ids::value, defaultOf (*p) } } }, nullptr);
}
} // namespace strake
