#pragma once

#include <juce_graphics/juce_graphics.h>

namespace strake
{
// Drawing helpers every widget of the framework shares; the current font and colour of the
// context are used for text.
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);
void drawRaisedKey (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour colour, float pressed);
void strokeIcon (juce::Graphics& g, const juce::Path& icon, juce::Rectangle<float> area, juce::Colour colour, float thickness);

// The polished silver of the wordmark and the screen's bead, running corner to corner across `area`.
juce::ColourGradient silverGradient (juce::Rectangle<float> area, float opacity);

juce::String labelCase (const juce::String& text);

void drawFittedLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      juce::Justification justification, int maximumLines, float minimumHorizontalScale);
void drawShrunkText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, bool useEllipsis);
void drawTextLine (juce::Graphics& g, const juce::String& text, float x, float baselineY, juce::Justification justification);
} // namespace strake
