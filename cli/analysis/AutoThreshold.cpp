/*
 * Puts the suggestion analyze would make for an input file onto a gate processor: the threshold,
 * the hysteresis and, when one is suggested, the key low cut. It then describes the values it used
 * as text. The suggestion comes from suggestFor, so each call reads the whole file at least once
 * before any parameter changes.
 */
#include "cli/analysis/AutoThreshold.h"

#include "cli/analysis/Analysis.h"
#include "gate/GateProcessor.h"

namespace pallix
{
namespace
{
void setPlainValue (juce::AudioParameterFloat& parameter, float value)
{
    // The cast reaches setValue through the base class, which takes a normalised value;
    // convertTo0to1 maps the plain dB or Hz into it.
    static_cast<juce::AudioProcessorParameter&> (parameter).setValue (parameter.convertTo0to1 (value));
}
} // namespace

AutoThreshold::Outcome AutoThreshold::applyTo (gate::GateProcessor& processor, const juce::File& input) const
{
    const auto suggestion = suggestFor (input, choice);
    // An empty result means the file could not be read, and the processor is left as it was.
    if (! suggestion)
        return { false, "reading failed" };
    // A reason in place of settings also leaves the processor unchanged and is passed on in the
    // text.
    if (auto* reason = std::get_if<juce::String> (&*suggestion))
        return { false, "threshold=auto has no suggestion: " + *reason };

    const auto& settings = std::get<SuggestedSettings> (*suggestion);
    const auto& params = processor.getGateParameters();
    setPlainValue (*params.threshold, settings.threshold);
    setPlainValue (*params.hysteresis, settings.hysteresis);
    juce::String lowCut;
    // A low cut of zero means none was suggested, so the parameter keeps its value and the text
    // names none.
    if (settings.lowCutHz > 0.0f)
    {
        setPlainValue (*params.scLowCut, settings.lowCutHz);
        lowCut = ", key low cut " + juce::String (settings.lowCutHz, 0) + " Hz";
    }
    // The "(set)" mark tells the user that the hysteresis came from their own choice.
    return { true, "threshold " + juce::String (settings.threshold, 1) + " dB, hysteresis "
                       + juce::String (settings.hysteresis, 1) + " dB" + (choice.hysteresisFixed ? " (set)" : "") + lowCut };
}
} // namespace pallix
