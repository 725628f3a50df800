#pragma once

#include "strake/processor/ParameterRow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Parameter factories: each fixes a parameter's range, mapping and texts, so that every
// product of the family shows and parses values the same way.
namespace strake::params
{
// Logarithmic mapping: value = min·(max/min)^p.
juce::NormalisableRange<float> logRange (float min, float max);

std::unique_ptr<juce::AudioParameterFloat> decibels (const juce::String& id, const juce::String& name,
                                                     float min, float max, float defaultValue, float interval);
std::unique_ptr<juce::AudioParameterFloat> decibelAmount (const juce::String& id, const juce::String& name,
                                                          float min, float max, float defaultValue);
std::unique_ptr<juce::AudioParameterFloat> percent (const juce::String& id, const juce::String& name,
                                                    float min, float max, float defaultValue);
std::unique_ptr<juce::AudioParameterFloat> frequency (const juce::String& id, const juce::String& name,
                                                      float min, float max, float defaultValue);
std::unique_ptr<juce::AudioParameterFloat> ratio (const juce::String& id, const juce::String& name,
                                                  float min, float max, float defaultValue);
std::unique_ptr<juce::AudioParameterFloat> timeMs (const juce::String& id, const juce::String& name,
                                                   float min, float max, float defaultValue);

// The parameter a row describes, with the range, mapping and texts of its kind.
std::unique_ptr<juce::RangedAudioParameter> fromRow (const ParameterRow& row);

// A product's whole table, in its order, as the host sees it.
template <size_t N>
juce::AudioProcessorValueTreeState::ParameterLayout layoutOf (const std::array<ParameterRow, N>& table)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : table)
        layout.add (fromRow (row));
    return layout;
}

// Texts, shared by the factories and by parameters built by hand.
juce::String signedDecibelText (float value);
juce::String unsignedDecibelText (float value);
juce::String timeText (float milliseconds);
juce::String frequencyText (float hertz);
juce::String percentText (float value);
juce::String ratioText (float value);

// Parsers for typed-in values; the host and editor clamp the result to the range.
float numberFromText (const juce::String& text);
float timeFromText (const juce::String& text);
float frequencyFromText (const juce::String& text);
float ratioFromText (const juce::String& text);
} // namespace strake::params
