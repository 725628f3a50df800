#pragma once

#include "strake/editor/Palette.h"

#include <juce_graphics/juce_graphics.h>

namespace strake
{
class Knob;

// Draws a knob in a skin kit's own finish, so a skin can change how knobs look without the knob
// knowing it. The knob keeps its behaviour and layout; under any other skin, or handed no painter,
// it draws the framework's arc dial.
class KnobPainter
{
public:
    virtual ~KnobPainter() = default;

    // The skin whose knobs it draws.
    virtual Skin skin() const = 0;

    // Called inside the knob's paint, after a disabled knob has dimmed the context.
    virtual void paint (juce::Graphics& g, const Knob& knob) const = 0;
};
} // namespace strake
