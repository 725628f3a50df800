#pragma once

#include "strake/editor/KnobPainter.h"

namespace strake::umbra
{
// The Umbra knob: the pearl dial with its engraved caption over a glass value box, or the glass
// box alone for a compact knob.
class PearlKnobPainter : public KnobPainter
{
public:
    Skin skin() const override { return Skin::Umbra; }
    void paint (juce::Graphics& g, const Knob& knob) const override;
};

// One painter for every knob to share: it keeps no state.
const PearlKnobPainter& pearlKnobPainter();
} // namespace strake::umbra
