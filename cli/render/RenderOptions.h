#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace pallix
{
// Where the gate starts, as render and analyze both take it.
struct GateSettings
{
    juce::String preset; // empty: start where a new plug-in instance starts
    std::vector<std::pair<juce::String, juce::String>> overrides;
    bool autoThreshold = false; // --set threshold=auto: each file's own suggested threshold
    bool autoLowCut = false;    // --set scLowCut=auto: and a key low cut against a hum or rumble floor
};

// What `pallix render` was asked to do, as the command line gave it.
struct RenderOptions
{
    juce::StringArray inputs;
    juce::String output;
    GateSettings gate;
    juce::String key;
    int jobs = 0;
    bool overwrite = false; // replace outputs that exist already
    bool force = false;     // also replace inputs with their renders
    bool strict = false;    // damage and clipping fail a file instead of warning
    bool dither = true;
};
} // namespace pallix
