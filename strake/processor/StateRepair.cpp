#include "strake/processor/StateRepair.h"

#include "strake/processor/StrakeProcessor.h"

namespace strake
{
namespace
{
struct NoRepair final : StateRepair
{
    void beforeSaving (juce::AudioProcessorValueTreeState&, juce::ValueTree&) const override {}
    void beforeRestoring (juce::AudioProcessorValueTreeState&, juce::ValueTree&) const override {}
    void afterLoading (juce::AudioProcessorValueTreeState&) const override {}
};
} // namespace

const StateRepair& StateRepair::of (juce::AudioProcessorValueTreeState& state)
{
    static const NoRepair none;
    // Also asked while the processor is still being built: its options come first.
    if (const auto* processor = dynamic_cast<const StrakeProcessor*> (&state.processor))
        if (const auto* repair = processor->getOptions().stateRepair)
            return *repair;
    return none;
}
} // namespace strake
