#include "gate/editor/GateEditor.h"

#include "gate/GateProcessor.h"
#include "strake/editor/Help.h"
#include "strake/umbra/FinishMenu.h"
#include "strake/umbra/PearlKnobPainter.h"

namespace gate
{
GateEditor::GateEditor (GateProcessor& owner)
    : StrakeEditor (owner, "Gate",
                    { juce::Colour (0xFFD8FF4A), juce::Colour (0xFF5FD84A), juce::Colour (0xFF9BCB22), juce::Colour (0xFFBED39C) },
                    820, 620),
      gateProcessor (owner),
      screen (owner),
      plates (owner),
      outputKnob (*owner.getGateParameters().output, &owner.getUndoManager(), "Output", strake::Knob::Style::fromCentre),
      mixKnob (*owner.getGateParameters().mix, &owner.getUndoManager(), "Mix", strake::Knob::Style::fromMinimum),
      outputStrip (owner.getOutputMeter(), { &outputKnob, &mixKnob }, "Peak"),
      learning (owner)
{
    outputKnob.painter = mixKnob.painter = &strake::umbra::pearlKnobPainter();
    strake::setHelp (outputKnob, "Output: level after the gate");
    strake::setHelp (mixKnob, "Mix: blends in the dry signal for parallel gating or a softer duck (time aligned)");

    auto& body = getContent();
    body.addAndMakeVisible (screen);
    body.addAndMakeVisible (plates);
    body.addAndMakeVisible (outputStrip);

    // The finish travels with the saved state. Surfaces read the one last shown, so painting never
    // takes the tree lock; a host's restore is picked up by the poll.
    shownFinish = strake::umbra::storedFinish (gateProcessor.getParameterTree().state, gateProcessor.getTreeLock());
    plates.finish = [this] { return shownFinish; };
    outputStrip.finish = [this] { return shownFinish; };
    finishSync.startTimerHz (4);

    getHeader().extraSettingsItems = [this, safeThis = juce::Component::SafePointer<GateEditor> (this)] (juce::PopupMenu& menu)
    {
        strake::umbra::addFinishMenu (menu, gateProcessor.getParameterTree().state, gateProcessor.getTreeLock(),
                                      [safeThis]
                                      {
                                          if (safeThis != nullptr)
                                              safeThis->syncFinish();
                                      });
    };
    getHeader().closingSettingsItems = [this] (juce::PopupMenu& menu) { addLearnItems (menu); };
    learning.onStatus = [this] (const juce::String& text) { getFooter().setStatus (text); };

    finishSetup();
    adjustChips();
}

void GateEditor::layoutBody (juce::Rectangle<int> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    const auto inner = juce::jmax (0, w - 22);
    const auto stripWidth = juce::jmin (inner, 76);
    const auto stripLeft = x + inner - stripWidth;
    outputStrip.setBounds (stripLeft, y + 18, stripWidth, juce::jmax (0, h - 36));

    const auto panelLeft = juce::jmin (x, stripLeft - 6);
    const auto panelWidth = juce::jmax (0, stripLeft - 6 - x);
    screen.setBounds (panelLeft, y, panelWidth, h);
    plates.setBounds (panelLeft, y, panelWidth, h);

    // Plates at the foot of the body, at most 150 px high and 14 px apart; the plot takes what is left.
    const auto plateWidth = (stripLeft - x) - 40;
    const auto free = h - 36;
    const auto lowerHeight = juce::jmin (free, 150);
    plates.lowerPlate = { 22, 18 + free - lowerHeight, plateWidth, lowerHeight };
    const auto rest = free - lowerHeight;
    const auto g = rest - juce::jmin (rest, 14);
    const auto upperHeight = juce::jmin (g, 150);
    const auto top = g - upperHeight;
    plates.upperPlate = { 22, 18 + top, plateWidth, upperHeight };

    plates.layoutControls();
    plates.repaint();
    screen.setHiddenArea (plates.opaqueArea());
    screen.setPlotArea ({ 22, 10, plateWidth, juce::jmax (0, top - juce::jmin (top, 14) + 8) });
}

void GateEditor::syncFinish()
{
    const auto stored = strake::umbra::storedFinish (gateProcessor.getParameterTree().state, gateProcessor.getTreeLock());
    if (stored == shownFinish)
        return;
    shownFinish = stored;
    plates.repaint();
    outputStrip.repaint();
}

// Learn is one item that starts and cancels it; a low cut its last result offers is taken here too.
void GateEditor::addLearnItems (juce::PopupMenu& menu)
{
    juce::Component::SafePointer<GateEditor> safeThis (this);
    menu.addSeparator();
    menu.addItem ("Learn from input", true, learning.isListening(), [safeThis] {
        if (safeThis == nullptr)
            return;
        auto& learn = safeThis->learning;
        if (learn.isListening())
            return learn.cancel();
        learn.start();
        // Esc reaches the editor from whatever has the focus inside it, but not from nowhere.
        if (! safeThis->hasKeyboardFocus (true))
        {
            safeThis->setWantsKeyboardFocus (true);
            safeThis->grabKeyboardFocus();
        }
    });
    if (const auto lowCut = learning.getOfferedLowCut(); lowCut > 0.0f)
        menu.addItem ("Set key low cut to " + juce::String (lowCut, 0) + " Hz", [safeThis] {
            if (safeThis != nullptr)
                safeThis->learning.acceptLowCut();
        });
}

bool GateEditor::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey || getFooter().getStatus().isEmpty())
        return false;
    learning.cancel();
    return true;
}

// The gate has no loudness-matched compare: Bypass is a plain toggle and Match stays hidden.
void GateEditor::adjustChips()
{
    auto& bypass = getBypassChip();
    bypass.onAltClick = nullptr;
    strake::setHelp (bypass, "Bypass: effect off, no clicks");
    getMatchChip().setVisible (false);
}
} // namespace gate
