/*
 * Builds a GateChoice from the processor's current gate parameters and key filter cutoffs, then
 * marks hysteresis and range fixed when any override names them.
 */
#include "gate/analysis/GateChoice.h"

#include "gate/GateProcessor.h"

namespace pallix
{
GateChoice GateChoice::of (const gate::GateProcessor& processor,
                           const std::vector<std::pair<juce::String, juce::String>>& overrides)
{
    const auto& p = processor.getGateParameters();
    GateChoice choice;
    choice.gate = gate::GainComputer::Settings::of (p.read(), p.autoReleaseCeilingMs);
    choice.styleName = p.style->getCurrentChoiceName();
    choice.lowCutHz = p.scLowCut->get();
    choice.highCutHz = p.scHighCut->get();

    // Only the ids are read, never the values, and a repeated id leaves the flag set.
    for (const auto& [id, value] : overrides)
    {
        choice.hysteresisFixed = choice.hysteresisFixed || id == gate::ids::hysteresis;
        choice.rangeFixed = choice.rangeFixed || id == gate::ids::range;
    }
    return choice;
}
} // namespace pallix
