#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Writes an image to a file, refusing blank ones; true on success.
using ImageWriter = std::function<bool (const juce::Image&, const juce::File&)>;

// Renders the header in all three skins and the gate's editor with the preset browser open,
// at 1x and 2x, into OUT_DIR (header-*.png). Nothing is written to the user's preset folders.
bool writeHeaderSheets (const juce::File& outDir, const ImageWriter& write);
