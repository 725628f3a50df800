#pragma once

#include "cli/common/Problem.h"
#include "cli/render/RenderOptions.h"

#include "gate/GateProcessor.h"

#include <optional>

namespace pallix
{
// Puts a processor where the command line asks: a preset by name as the preset manager
// lists it (or Init, or Default), then the overrides in order, then the key switch.
class GateSetup
{
public:
    GateSetup (GateSettings settings, bool keyed);

    // Message thread: loading a preset runs through the preset manager.
    std::optional<Problem> applyTo (gate::GateProcessor& processor) const;
    // What the user may not expect from the settings, once applied.
    juce::StringArray warningsFor (const gate::GateProcessor& processor) const;

private:
    std::optional<Problem> loadPreset (strake::PresetManager& presets) const;
    std::optional<Problem> applyOverride (gate::GateProcessor& processor, const juce::String& id,
                                          const juce::String& text) const;

    GateSettings settings;
    bool keyed = false;
};
} // namespace pallix
