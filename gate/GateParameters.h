#pragma once

#include "gate/dsp/GateParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace gate
{
// The host layout of the gate's parameter table.
juce::AudioProcessorValueTreeState::ParameterLayout createGateLayout();

// Typed, non-owning views of the parameters, looked up once after construction.
struct GateParameters
{
    explicit GateParameters (juce::AudioProcessorValueTreeState& tree);

    juce::AudioParameterFloat* threshold;
    juce::AudioParameterFloat* range;
    juce::AudioParameterFloat* ratio;
    juce::AudioParameterFloat* hysteresis;
    juce::AudioParameterFloat* attack;
    juce::AudioParameterFloat* hold;
    juce::AudioParameterFloat* release;
    juce::AudioParameterFloat* lookahead;
    juce::AudioParameterFloat* scLowCut;
    juce::AudioParameterFloat* scHighCut;
    juce::AudioParameterChoice* style;
    juce::AudioParameterBool* externalSc;
    juce::AudioParameterBool* listen;
    juce::AudioParameterBool* autoRelease;
    juce::AudioParameterFloat* mix;
    juce::AudioParameterFloat* output;

    // Every parameter's plain value as it stands now, in table order.
    ParameterValues read() const noexcept;

    // In table order.
    std::array<juce::RangedAudioParameter*, parameterTable.size()> all;

    // Release at the bottom of its knob selects auto release; this is the largest release in
    // ms that still counts as the bottom, so a block can tell without a skewed conversion.
    float autoReleaseCeilingMs;
};
} // namespace gate
