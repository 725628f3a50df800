#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace strake
{
// The rules a product keeps between its own parameters, applied wherever their values leave or
// arrive together: a host's state, a preset, an A/B snapshot. The product hands one to the
// processor through its options; the framework itself keeps no such rule.
class StateRepair
{
public:
    virtual ~StateRepair() = default;

    // Values about to leave as a tree of "PARAM" children in plain units.
    virtual void beforeSaving (juce::AudioProcessorValueTreeState& live, juce::ValueTree& stored) const = 0;
    // A host's stored tree about to replace the live one.
    virtual void beforeRestoring (juce::AudioProcessorValueTreeState& live, juce::ValueTree& stored) const = 0;
    // The live values after a preset or snapshot moved them; changes go through host gestures.
    virtual void afterLoading (juce::AudioProcessorValueTreeState& live) const = 0;

    // The repair of the processor that owns the tree; one that changes nothing when it has none.
    static const StateRepair& of (juce::AudioProcessorValueTreeState& state);
};
} // namespace strake
