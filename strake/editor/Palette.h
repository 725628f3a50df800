#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace strake
{
enum class Skin
{
    Instrument = 0,
    Studio = 1,
    Umbra = 2
};

struct Accent
{
    juce::Colour primary, secondary, onLight, tint;
};

// The colours of the current skin, shared by every open editor of the process.
struct Palette
{
    juce::Colour background0, background1, background2, background3, background4, background5, background6;
    juce::Colour line0, line1, line2, line3;
    juce::Colour text0, text1, text2, text3;
    juce::Colour red, amber, green, window, contrast;
    bool isDark = true;
    Accent accent;
    Skin skin = Skin::Studio;

    juce::Colour accentInk() const;
    juce::Colour popupHighlight() const;
    juce::ColourGradient accentGradient (float alpha, juce::Point<float> from, juce::Point<float> to) const;

    static Palette firstUse();
};

Palette& palette();

// Set by a product that always shows one skin; it then wins over the user's choice.
std::optional<Skin>& forcedSkin();

// Fills the palette for `skin`; under Umbra the caller's accent is replaced by the skin's own.
void applySkin (Skin skin, Accent& accent);
} // namespace strake
