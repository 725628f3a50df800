#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace gate
{
// The gate's parameter IDs: the vocabulary of automation, state, presets and the editor.
namespace ids
{
inline constexpr const char* threshold = "threshold";
inline constexpr const char* range = "range";
inline constexpr const char* ratio = "ratio";
inline constexpr const char* hysteresis = "hysteresis";
inline constexpr const char* attack = "attack";
inline constexpr const char* hold = "hold";
inline constexpr const char* release = "release";
inline constexpr const char* lookahead = "lookahead";
inline constexpr const char* scLowCut = "scLowCut";
inline constexpr const char* scHighCut = "scHighCut";
inline constexpr const char* style = "style";
inline constexpr const char* externalSc = "externalSc";
inline constexpr const char* listen = "listen";
inline constexpr const char* autoRelease = "autoRelease";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
} // namespace ids

enum class Style
{
    classic = 0,
    smooth = 1,
    ducker = 2
};

// The sixteen gate parameters, in the order the host sees them.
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

    // Release at the bottom of its knob selects auto release; this is the largest release in
    // ms that still counts as the bottom, so a block can tell without a skewed conversion.
    float autoReleaseCeilingMs;
};
} // namespace gate
