#pragma once

#include "strake/umbra/Finish.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace strake::umbra
{
// A recessed glass window for values.
void drawGlassBox (juce::Graphics& g, juce::Rectangle<float> area, Finish finish);

// An engraved, upper-case caption centred on `centreX`; a positive `maximumWidth` makes it tighten and shrink to fit.
void drawCaption (juce::Graphics& g, const juce::String& text, float centreX, float baselineY, float size, float alpha,
                  float maximumWidth = 0.0f);

// Fonts and placement of a number with its smaller unit.
struct ValueTextLayout
{
    juce::Font numberFont, unitFont;
    float numberWidth = 0.0f, x = 0.0f, baselineY = 0.0f;
};
ValueTextLayout layoutValueText (juce::Rectangle<float> area, const juce::String& number, float size,
                                 const juce::String& unit, bool leftAligned);

void drawValueText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& number, float size,
                    const juce::String& unit, float alpha, bool leftAligned, juce::Colour colour);

// The keyboard focus outline of umbra widgets, drawn only while `component` has the focus.
void drawUmbraFocus (juce::Graphics& g, juce::Component& component, float cornerRadius);
} // namespace strake::umbra
