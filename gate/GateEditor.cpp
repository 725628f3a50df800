/*
 * Sets up the shared editor shell with the name, four colours and an 820 by 620 size. It then
 * changes the footer's toggle chips.
 */
#include "gate/GateEditor.h"

#include "gate/GateProcessor.h"
#include "strake/editor/Help.h"

namespace gate
{
GateEditor::GateEditor (GateProcessor& gateProcessor)
    : StrakeEditor (gateProcessor, "Gate",
                    { juce::Colour (0xFFD8FF4A), juce::Colour (0xFF5FD84A), juce::Colour (0xFF9BCB22), juce::Colour (0xFFBED39C) },
                    820, 620)
{
    finishSetup();
    adjustChips();
}

// Left empty, so the body adds nothing to the shell's own layout.
void GateEditor::layoutBody (juce::Rectangle<int>)
{
}

// The gate has no loudness-matched compare: Bypass is a plain toggle and Match stays hidden.
void GateEditor::adjustChips()
{
    std::vector<strake::ToggleChip*> chips;
    for (auto* child : getFooter().getChildren())
        if (auto* chip = dynamic_cast<strake::ToggleChip*> (child))
            chips.push_back (chip);
    // With fewer than three chips the footer is left as it is.
    if (chips.size() < 3)
        return;

    // The first chip loses its alt-click action and gets plain help text, and the third chip is
    // hidden.
    chips[0]->onAltClick = nullptr;
    strake::setHelp (*chips[0], "Bypass: effect off, no clicks");
    chips[2]->setVisible (false);
}
} // namespace gate
