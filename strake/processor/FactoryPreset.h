#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace strake
{
// One factory preset as a product hands it to the framework. Values are plain (not
// normalised), in the parameter's own units; unlisted parameters take their defaults.
struct FactoryPreset
{
    juce::String name;
    juce::String category;
    std::vector<std::pair<juce::String, float>> values;
    juce::String description;
};
} // namespace strake
