#include "gate/GateParameters.h"

#include "gate/AutoReleaseRule.h"

#include "strake/processor/Params.h"

namespace gate
{
namespace
{
std::unique_ptr<juce::AudioParameterFloat> makeLookahead()
{
    // 10·p²: the middle of the control is 2.5 ms, where most settings live.
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withStringFromValueFunction ([] (float v, int) { return strake::params::timeText (v); })
                          .withValueFromStringFunction ([] (const juce::String& t) {
                              return strake::params::timeFromText (t);
                          })
                          .withAutomatable (false);
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ids::lookahead, 1 }, "Lookahead",
                                                        juce::NormalisableRange<float> (0.0f, 10.0f, 0.0f, 0.5f), 2.0f,
                                                        attributes);
}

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
    namespace params = strake::params;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (params::decibels (ids::threshold, "Threshold", -80.0f, 0.0f, -40.0f, 0.0f));
    layout.add (params::decibelAmount (ids::range, "Range", 0.0f, 80.0f, 40.0f));
    layout.add (params::ratio (ids::ratio, "Ratio", 1.1f, 20.0f, 3.0f));
    layout.add (params::decibelAmount (ids::hysteresis, "Hysteresis", 0.0f, 20.0f, 4.0f));
    layout.add (params::timeMs (ids::attack, "Attack", 0.01f, 100.0f, 0.5f));
    layout.add (params::timeMs (ids::hold, "Hold", 0.1f, 1000.0f, 40.0f));
    layout.add (params::timeMs (ids::release, "Release", 5.0f, 3000.0f, 150.0f));
    layout.add (makeLookahead());
    layout.add (params::frequency (ids::scLowCut, "SC Low Cut", 20.0f, 2000.0f, 20.0f));
    layout.add (params::frequency (ids::scHighCut, "SC High Cut", 60.0f, 20000.0f, 20000.0f));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ids::style, 1 }, "Style",
                                                              juce::StringArray { "Classic", "Smooth", "Ducker" }, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids::externalSc, 1 },
                                                            "External Sidechain", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids::listen, 1 }, "SC Listen", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids::autoRelease, 1 }, "Auto Release",
                                                            false, juce::AudioParameterBoolAttributes().withAutomatable (false)));
    layout.add (params::percent (ids::mix, "Mix", 0.0f, 100.0f, 100.0f));
    layout.add (params::decibels (ids::output, "Output", -24.0f, 24.0f, 0.0f, 0.0f));
    return layout;
}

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
}
} // namespace gate
