/*
 * Builds the gate's control panel: ten knobs, a style dropdown, a sidechain switch and a Listen
 * key, each bound to a processor parameter with undo. The editor sets upperPlate and lowerPlate
 * and then calls layoutControls, which places every control at offsets from those two rectangles.
 * paint draws both plates from plateCaches and then adds captions and dividers. Each knob's
 * backdrop calls paintPlateUnder, which draws from the same caches and seeds, so the plate behind
 * a knob matches the plate around it.
 */
#include "gate/editor/GatePlates.h"

#include "gate/AutoReleaseRule.h"
#include "gate/GateProcessor.h"
#include "strake/editor/Help.h"
#include "strake/umbra/PearlKnobPainter.h"
#include "strake/umbra/UmbraDrawing.h"

namespace gate
{
namespace
{
using strake::Knob;

constexpr int knobWidth = 90, knobHeight = 120;
// drawPlate gets one seed per plate. paint and paintPlateUnder pass the same seed for a plate, so
// a knob's backdrop and the plate itself are drawn alike.
constexpr int upperSeed = 7, lowerSeed = 19;

// Knobs centred on evenly spaced columns between a and b of plate P.
void layoutKnobRow (std::initializer_list<Knob*> knobs, juce::Rectangle<int> plate, float a, float b)
{
    // Each knob gets an equal share of [a, b]. For example, a 500 px plate with a = 134, b = 494
    // and four knobs gives 90 px columns, centred 179, 269, 359 and 449 px from the plate's left
    // edge.
    const auto column = (b - a) / (float) knobs.size();
    auto i = 0;
    for (auto* knob : knobs)
    {
        // The post-increment numbers the knobs from 0, and the 0.5 places each centre in the
        // middle of its column.
        const auto centre = (float) plate.getX() + a + ((float) i++ + 0.5f) * column;
        knob->setBounds (juce::roundToInt (centre - knobWidth / 2.0f), plate.getY() + 18, knobWidth, knobHeight);
    }
}

// A dark one-pixel line with a faint light line just to its right, 106 px tall, starting 22 px
// below the plate's top.
void drawDivider (juce::Graphics& g, int x, int plateTop)
{
    g.setColour (juce::Colour (0x8C000000));
    g.fillRect (x, plateTop + 22, 1, 106);
    g.setColour (juce::Colour (0x1FEBEBF2));
    g.fillRect (x + 1, plateTop + 22, 1, 106);
}
} // namespace

juce::Path headphoneIcon()
{
    juce::Path icon;
    icon.startNewSubPath (4.5f, 16.0f);
    icon.lineTo (4.5f, 12.5f);
    icon.cubicTo (4.5f, 8.0f, 7.8f, 4.5f, 12.0f, 4.5f);
    icon.cubicTo (16.2f, 4.5f, 19.5f, 8.0f, 19.5f, 12.5f);
    icon.lineTo (19.5f, 16.0f);
    icon.addRoundedRectangle (3.5f, 13.5f, 4.5f, 6.5f, 1.5f);
    icon.addRoundedRectangle (16.0f, 13.5f, 4.5f, 6.5f, 1.5f);
    return icon;
}

GatePlates::GatePlates (GateProcessor& gateProcessor)
    : lookaheadKnob (*gateProcessor.getGateParameters().lookahead, &gateProcessor.getUndoManager(), "Lookahead"),
      thresholdKnob (*gateProcessor.getGateParameters().threshold, &gateProcessor.getUndoManager(), "Thresh"),
      rangeKnob (*gateProcessor.getGateParameters().range, &gateProcessor.getUndoManager(), "Range"),
      ratioKnob (*gateProcessor.getGateParameters().ratio, &gateProcessor.getUndoManager(), "Ratio"),
      hysteresisKnob (*gateProcessor.getGateParameters().hysteresis, &gateProcessor.getUndoManager(), "Hyst"),
      attackKnob (*gateProcessor.getGateParameters().attack, &gateProcessor.getUndoManager(), "Attack"),
      holdKnob (*gateProcessor.getGateParameters().hold, &gateProcessor.getUndoManager(), "Hold"),
      releaseKnob (*gateProcessor.getGateParameters().release, &gateProcessor.getUndoManager(), "Release"),
      scLowCutKnob (*gateProcessor.getGateParameters().scLowCut, &gateProcessor.getUndoManager(), "SC Low Cut"),
      scHighCutKnob (*gateProcessor.getGateParameters().scHighCut, &gateProcessor.getUndoManager(), "SC High Cut"),
      extScSwitch ({ "OFF", "ON" }, "External sidechain"),
      listenKey (headphoneIcon(), "Listen"),
      processor (gateProcessor),
      styleAttachment (styleBox, *gateProcessor.getGateParameters().style, &gateProcessor.getUndoManager(),
                       { "Style Classic: hard gate, fully open or closed",
                         "Style Smooth: gentle expander, natural fades (Ratio sets how gentle)",
                         "Style Ducker: turns the signal down while the sidechain is loud" }),
      extScAttachment (extScSwitch, *gateProcessor.getGateParameters().externalSc, &gateProcessor.getUndoManager()),
      releaseLink (releaseKnob, *gateProcessor.getGateParameters().release, *gateProcessor.getGateParameters().autoRelease,
                   &gateProcessor.getUndoManager(), autoReleaseRule::selectsAuto),
      listenAttachment (*gateProcessor.getGateParameters().listen,
                        [this] (float value)
                        {
                            // The parameter is read as a switch: 0.5 and above is on. The key is
                            // repainted because its isOn reads listenOn.
                            listenOn = value >= 0.5f;
                            listenKey.repaint();
                        },
                        &gateProcessor.getUndoManager())
{
    using strake::setHelp;
    setHelp (thresholdKnob, "Threshold: the gate opens above this level. Drag the dashed line on the screen too");
    setHelp (rangeKnob, "Range: how much the closed gate turns the signal down");
    setHelp (ratioKnob, "Ratio: expansion strength (Smooth style only)");
    setHelp (hysteresisKnob, "Hysteresis: closes this many dB below the threshold (the dotted CLOSE line). Stops chattering");
    setHelp (attackKnob, "Attack: how fast the gate opens (Ducker: how fast it ducks)");
    setHelp (holdKnob, "Hold: minimum time the gate stays open");
    setHelp (releaseKnob, "Release: how fast the gate closes (Ducker: how fast it recovers). All the way down = Auto release: "
                          "closes in about 40 ms after a short hit, up to about 0.6 s after a long open stretch (Ducker: after a long duck)");
    setHelp (lookaheadKnob, "Lookahead: opens just before the hit so transients aren't cut (adds latency). Drag or double-click to type");
    setHelp (scLowCutKnob, "SC Low Cut: ignore rumble and low drum bleed in the detector");
    setHelp (scHighCutKnob, "SC High Cut: ignore cymbal and hi-hat bleed in the detector");
    setHelp (extScSwitch, "Ext SC: key the gate from the external sidechain (inputs 3/4)");
    setHelp (listenKey, "Listen: hear the filtered sidechain while setting the filters");

    // Widgets ask for the finish each time they paint, so a finish change shows on their next
    // repaint without rewiring anything.
    const auto widgetFinish = [this] { return currentFinish(); };
    styleBox.finish = widgetFinish;
    extScSwitch.finish = widgetFinish;

    listenKey.isOn = [this] { return listenOn; };
    // The press only changes the parameter. listenOn follows once the attachment's callback
    // reports the new value.
    listenKey.onPress = [this] { setListen (! listenOn); };
    // Sets listenOn from the parameter's current value before the first paint.
    listenAttachment.sendInitialUpdate();

    // The ratio knob is enabled only while the style index, rounded, is the smooth style.
    ratioRule = std::make_unique<strake::EnableWhen> (
        [this] { return juce::roundToInt (processor.getGateParameters().style->getIndex()) == (int) Style::smooth; },
        std::initializer_list<juce::Component*> { &ratioKnob });

    for (auto* knob : knobs())
    {
        knob->painter = &strake::umbra::pearlKnobPainter();
        // The key function hashes the finish, both plate rectangles and the knob's position. Its
        // value therefore changes whenever the plate painted under that knob could change.
        knob->backdrop = { [this, knob] (juce::Graphics& g) { paintPlateUnder (g, *knob); },
                           [this, knob] {
                               return (juce::String ((int) currentFinish()) + upperPlate.toString() + lowerPlate.toString()
                                       + knob->getPosition().toString())
                                   .hashCode64();
                           } };
    }
    // Setting compact alone triggers nothing, so the knob is laid out and redrawn here to take it
    // up.
    lookaheadKnob.compact = true;
    lookaheadKnob.resized();
    lookaheadKnob.repaint();

    for (auto* child : std::initializer_list<juce::Component*> { &styleBox, &lookaheadKnob, &thresholdKnob, &rangeKnob, &ratioKnob,
                                                                 &hysteresisKnob, &attackKnob, &holdKnob, &releaseKnob,
                                                                 &scLowCutKnob, &scHighCutKnob, &extScSwitch, &listenKey })
        addAndMakeVisible (child);
}

GatePlates::~GatePlates() = default;

// Only the ten knobs. The dropdown, switch and key get no pearl painter or backdrop, and paint
// never excludes them from the clip.
std::array<Knob*, 10> GatePlates::knobs()
{
    return { &lookaheadKnob, &thresholdKnob, &rangeKnob, &ratioKnob, &hysteresisKnob, &attackKnob, &holdKnob,
             &releaseKnob, &scLowCutKnob, &scHighCutKnob };
}

strake::umbra::Finish GatePlates::currentFinish() const
{
    // Without a finish source this falls back to Purple, the same default the editor starts with.
    return finish ? finish() : strake::umbra::Finish::Purple;
}

// The plate under a control, in the control's coordinates, from the cache the plates draw from.
void GatePlates::paintPlateUnder (juce::Graphics& g, const juce::Component& control)
{
    // The plates' rectangles are in this component's space, so shifting the origin by the
    // control's position draws them correctly in the control's own space. A control that overlaps
    // the upper plate uses cache 0; any other control uses cache 1, matching paint.
    g.setOrigin (-control.getPosition());
    const auto upper = upperPlate.intersects (control.getBounds());
    strake::umbra::drawPlate (g, plateCaches[upper ? 0 : 1], upper ? upperPlate : lowerPlate, *this, currentFinish(),
                              upper ? upperSeed : lowerSeed);
}

void GatePlates::setListen (bool on)
{
    // Recording a complete gesture makes each toggle a single host change and a single undo step.
    listenAttachment.setValueAsCompleteGesture (on ? 1.0f : 0.0f);
}

bool GatePlates::hitTest (int x, int y)
{
    // Points outside both plates are refused, so clicks there reach the screen behind.
    return upperPlate.contains (x, y) || lowerPlate.contains (x, y);
}

void GatePlates::layoutControls()
{
    const auto& u = upperPlate;
    const auto& l = lowerPlate;
    // The lower plate is also measured with the upper plate's width; layoutBody gives both plates
    // the same width. With uw = 500, attack, hold and release share 6 to 230, the filters 234 to
    // 408, the switch sits at 425 and the key at 437.
    const auto uw = (float) u.getWidth();

    styleBox.setBounds (u.getX() + 14, u.getY() + 38, 104, 30);
    lookaheadKnob.setBounds (u.getX() + 29, u.getY() + 104, 74, 23);
    layoutKnobRow ({ &thresholdKnob, &rangeKnob, &ratioKnob, &hysteresisKnob }, u, 134.0f, uw - 6.0f);
    layoutKnobRow ({ &attackKnob, &holdKnob, &releaseKnob }, l, 6.0f, 0.46f * uw);
    layoutKnobRow ({ &scLowCutKnob, &scHighCutKnob }, l, 0.46f * uw + 4.0f, uw - 92.0f);
    extScSwitch.setBounds (juce::roundToInt ((float) l.getX() + uw - 75.0f), l.getY() + 40, 54, 28);
    listenKey.setBounds (juce::roundToInt ((float) l.getX() + uw - 63.0f), l.getY() + 103, 30, 30);
}

juce::RectangleList<int> GatePlates::opaqueArea() const
{
    auto area = strake::umbra::plateOpaqueArea (upperPlate);
    area.add (strake::umbra::plateOpaqueArea (lowerPlate));
    return area;
}

void GatePlates::paint (juce::Graphics& g)
{
    using namespace strake::umbra;
    // The screen's frames repaint the plot above the plates: most calls need nothing from here.
    const auto plateFinish = currentFinish();
    // Any repaint region within 32 px of a plate redraws it, since drawPlate may paint beyond the
    // plate's rectangle.
    const auto shadowMargin = 32;
    {
        // A knob copying its layer covers the plate under it.
        juce::Graphics::ScopedSaveState underKnobs (g);
        // The saved state restores the clip after the plates, so the knob exclusions never hide
        // the captions or dividers drawn later.
        for (auto* knob : knobs())
            if (knob->isVisible() && g.clipRegionIntersects (knob->getBounds()) && knob->paintsThroughLayer (g))
                g.excludeClipRegion (knob->getBounds());
        if (g.clipRegionIntersects (upperPlate.expanded (shadowMargin)))
            drawPlate (g, plateCaches[0], upperPlate, *this, plateFinish, upperSeed);
        if (g.clipRegionIntersects (lowerPlate.expanded (shadowMargin)))
            drawPlate (g, plateCaches[1], lowerPlate, *this, plateFinish, lowerSeed);
    }

    const auto& u = upperPlate;
    const auto& l = lowerPlate;
    const auto uw = (float) u.getWidth();
    const auto caption = [&g] (const char* text, float centreX, float baselineY, float size, float alpha)
    {
        // The test box is 120 px wide around the centre. It spans from two text sizes above the
        // baseline to one below, so captions outside the dirty region are skipped.
        if (g.clipRegionIntersects (juce::Rectangle<float> (centreX - 60.0f, baselineY - 2.0f * size, 120.0f, 3.0f * size).toNearestIntEdges()))
            drawCaption (g, text, centreX, baselineY, size, alpha);
    };
    caption ("Style", (float) u.getX() + 66.0f, (float) u.getY() + 30.0f, 11.5f, 0.92f);
    caption ("Lookahead", (float) u.getX() + 66.0f, (float) u.getY() + 96.0f, 10.5f, 0.55f);
    caption ("Ext SC", (float) l.getX() + uw - 48.0f, (float) l.getY() + 30.0f, 11.5f, 0.8f);
    caption ("Listen", (float) l.getX() + uw - 48.0f, (float) l.getY() + 92.0f, 11.5f, 0.8f);

    if (! u.isEmpty() && g.clipRegionIntersects (u))
        drawDivider (g, juce::roundToInt ((float) u.getX() + 132.0f), u.getY());
    if (! l.isEmpty() && g.clipRegionIntersects (l))
        drawDivider (g, juce::roundToInt ((float) l.getX() + 0.46f * uw + 2.0f), l.getY());
}
} // namespace gate
