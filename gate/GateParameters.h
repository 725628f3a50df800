#pragma once

#include "gate/dsp/GateParameterTable.h"
#include "strake/processor/ChangeCountedParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <utility>

namespace gate
{
// The host layout of the gate's parameter table.
juce::AudioProcessorValueTreeState::ParameterLayout createGateLayout();

// Typed, non-owning views of the parameters, looked up once after construction.
struct GateParameters
{
    explicit GateParameters (juce::AudioProcessorValueTreeState& tree);
    ~GateParameters();
    GateParameters (const GateParameters&) = delete;
    GateParameters& operator= (const GateParameters&) = delete;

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

    // Every parameter's plain value as it stands now, in table order. Unrolled over the table
    // at compile time: a block reads sixteen values, not sixteen turns of a loop that asks each
    // row its kind.
    ParameterValues read() const noexcept { return readAll (std::make_index_sequence<parameterTable.size()>()); }

    // In table order.
    std::array<juce::RangedAudioParameter*, parameterTable.size()> all;

    // A number that moves whenever any parameter changes, or nothing when some parameter cannot
    // report its changes (then every block must read them all).
    std::optional<std::uint32_t> changeCount() const noexcept
    {
        return everyChangeCounted ? std::optional<std::uint32_t> (changes.get()) : std::nullopt;
    }

    // Release at the bottom of its knob selects auto release; this is the largest release in
    // ms that still counts as the bottom, so a block can tell without a skewed conversion.
    float autoReleaseCeilingMs;

private:
    strake::ParameterChangeCount changes;
    bool everyChangeCounted = true;

    // From each parameter's own store: a host or test may set a value without notifying anyone.
    template <size_t index>
    float valueOf() const noexcept
    {
        if constexpr (parameterTable[index].isToggle())
            return static_cast<const juce::AudioParameterBool*> (all[index])->get() ? 1.0f : 0.0f;
        else if constexpr (parameterTable[index].isChoice())
            return (float) static_cast<const juce::AudioParameterChoice*> (all[index])->getIndex();
        else
            return static_cast<const juce::AudioParameterFloat*> (all[index])->get();
    }

    template <size_t... index>
    ParameterValues readAll (std::index_sequence<index...>) const noexcept
    {
        return { valueOf<index>()... };
    }
};
} // namespace gate
