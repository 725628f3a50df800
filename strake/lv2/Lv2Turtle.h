#pragma once

#include "strake/lv2/Lv2Product.h"

#include <juce_core/juce_core.h>

namespace strake
{
class StrakeProcessor;

namespace lv2
{
// The bundle's description, written from the product's table and a processor made for the
// purpose: manifest.ttl lists the plug-in, its editor and its factory presets; dsp.ttl holds the
// plug-in with its ports, presets.ttl the presets' control values and ui.ttl the editor.
struct BundleFiles
{
    juce::String binary; // the module's file name inside the bundle
    bool withUi = false;
};

juce::String manifestTurtle (const Product& product, const StrakeProcessor& processor, const BundleFiles& files);
juce::String pluginTurtle (const Product& product, const StrakeProcessor& processor, const BundleFiles& files);
juce::String presetsTurtle (const Product& product, const StrakeProcessor& processor);
juce::String uiTurtle (const Product& product);

// Writes the four files into the bundle folder; false when one could not be written.
bool writeBundle (const Product& product, const juce::File& bundle, const BundleFiles& files);

// The URIs the description and the module share.
juce::String uiUri (const Product& product);
juce::String presetUri (const Product& product, const juce::String& presetName);
} // namespace lv2
} // namespace strake
