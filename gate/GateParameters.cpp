/*
 * Builds the host parameter layout from the gate's parameter table, and binds typed pointers to
 * the tree's parameters once at construction. The constructor looks up each named parameter, then
 * fills `all` in table order and points every change-reporting parameter at one shared counter. If
 * any parameter cannot report, change counting is marked incomplete. The destructor unhooks the
 * counter again.
 */
#include "gate/GateParameters.h"

#include "gate/AutoReleaseRule.h"

#include "strake/processor/Params.h"

namespace gate
{
namespace
{
// Returns null when the id is missing or has another type; the assert catches that only in debug
// builds.
template <typename Parameter>
Parameter* find (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    auto* parameter = dynamic_cast<Parameter*> (tree.getParameter (id));
    jassert (parameter != nullptr);
    return parameter;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createGateLayout()
{
    return strake::params::layoutOf (parameterTable);
}

// autoReleaseCeilingMs reads release, so release must stay declared before it in the struct.
GateParameters::GateParameters (juce::AudioProcessorValueTreeState& tree)
    : threshold (find<juce::AudioParameterFloat> (tree, ids::threshold)),
      range (find<juce::AudioParameterFloat> (tree, ids::range)),
      ratio (find<juce::AudioParameterFloat> (tree, ids::ratio)),
      hysteresis (find<juce::AudioParameterFloat> (tree, ids::hysteresis)),
      attack (find<juce::AudioParameterFloat> (tree, ids::attack)),
      hold (find<juce::AudioParameterFloat> (tree, ids::hold)),
      release (find<juce::AudioParameterFloat> (tree, ids::release)),
      lookahead (find<juce::AudioParameterFloat> (tree, ids::lookahead)),
      scLowCut (find<juce::AudioParameterFloat> (tree, ids::scLowCut)),
      scHighCut (find<juce::AudioParameterFloat> (tree, ids::scHighCut)),
      style (find<juce::AudioParameterChoice> (tree, ids::style)),
      externalSc (find<juce::AudioParameterBool> (tree, ids::externalSc)),
      listen (find<juce::AudioParameterBool> (tree, ids::listen)),
      autoRelease (find<juce::AudioParameterBool> (tree, ids::autoRelease)),
      mix (find<juce::AudioParameterFloat> (tree, ids::mix)),
      output (find<juce::AudioParameterFloat> (tree, ids::output)),
      autoReleaseCeilingMs (release->convertFrom0to1 (autoReleaseRule::bottomOfRange))
{
    for (size_t i = 0; i < all.size(); ++i)
    {
        all[i] = find<juce::RangedAudioParameter> (tree, parameterTable[i].id);
        // One parameter without reporting makes changeCount() return nothing, so every block
        // rereads all values.
        if (auto* reporting = dynamic_cast<strake::ReportsChanges*> (all[i]))
            reporting->reportChangesTo (&changes);
        else
            everyChangeCounted = false;
    }
}

// Detaching matters because the parameters outlive this object and would otherwise write into its
// freed counter.
GateParameters::~GateParameters()
{
    // The tree, and its parameters, outlive these views.
    for (auto* parameter : all)
        if (auto* reporting = dynamic_cast<strake::ReportsChanges*> (parameter))
            reporting->reportChangesTo (nullptr);
}
} // namespace gate
