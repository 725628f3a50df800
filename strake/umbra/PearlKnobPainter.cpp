/*
 * Paints a Knob in the Umbra skin from state the knob holds. A full knob gets the pearl dial at
 * its shown value and hover, a focus ring and the engraved caption. A compact knob gets only a
 * rounded focus outline. Either kind then adds the glass value box when showValueBox is set, with
 * the number and a smaller unit, unless a text entry is open.
 */
#include "strake/umbra/PearlKnobPainter.h"

#include "strake/editor/Knob.h"
#include "strake/umbra/Finish.h"
#include "strake/umbra/PearlDial.h"
#include "strake/umbra/UmbraDrawing.h"

namespace strake::umbra
{
namespace
{
// "-40.0 dB" shows its unit smaller; "3 : 1" and unit-less texts stay whole.
std::pair<juce::String, juce::String> splitUnit (const juce::String& text)
{
    const auto lastSpace = text.lastIndexOfChar (' ');
    // Requiring index 1 or later keeps a leading space from leaving an empty number.
    if (lastSpace >= 1)
    {
        const auto unit = text.substring (lastSpace + 1);
        if (! unit.containsAnyOf ("0123456789"))
            return { text.substring (0, lastSpace).trimEnd(), unit };
    }
    return { text, {} };
}
} // namespace

void PearlKnobPainter::paint (juce::Graphics& g, const Knob& knob) const
{
    const auto enabled = knob.isEnabled();
    const auto focused = knob.hasKeyboardFocus (false);
    const auto dialArea = knob.getDialBounds();
    const auto captionArea = knob.getCaptionBounds();
    if (! knob.compact)
    {
        const auto centre = dialArea.getCentre().translated (0.0f, -1.0f);
        // E.g. a 58-wide dial area gives radius 58 · 0.5 / 1.45 = 20.
        const auto radius = dialArea.getWidth() * 0.5f / 1.45f;
        // The dial is drawn with the animated shownValue and hover, not the target values.
        drawPearlDial (g, centre, radius, Knob::angleFor (knob.shownValue.current), knob.hover.current, true);
        if (focused)
        {
            g.setColour (colours::pearl.withAlpha (0.7f));
            // The ring sits 3.5 outside the dial radius and is centred on the area's centre, not
            // on the dial's raised centre.
            g.drawEllipse (juce::Rectangle<float> (2.0f * radius + 7.0f, 2.0f * radius + 7.0f).withCentre (dialArea.getCentre()), 1.2f);
        }
        drawCaption (g, knob.getCaption(), (float) captionArea.getCentreX(), (float) captionArea.getBottom() - 4.0f, 11.5f,
                     enabled ? 0.92f : 0.5f, (float) knob.getWidth() - 10.0f);
    }
    else if (focused)
    {
        g.setColour (colours::pearl.withAlpha (0.7f));
        g.drawRoundedRectangle (knob.getLocalBounds().toFloat().reduced (0.5f), 3.5f, 1.2f);
    }

    if (! knob.showValueBox)
        return;
    const auto valueArea = knob.getValueBounds().toFloat();
    drawGlassBox (g, valueArea, Finish::Black);
    // While a text entry is open, the box stays empty beneath it.
    if (knob.getTextEntry() == nullptr)
    {
        const auto [number, unit] = splitUnit (knob.valueText().trim());
        drawValueText (g, valueArea, number, 13.0f, unit, enabled ? 1.0f : 0.5f, false, colours::glassText);
    }
}

const PearlKnobPainter& pearlKnobPainter()
{
    static const PearlKnobPainter painter;
    return painter;
}
} // namespace strake::umbra
