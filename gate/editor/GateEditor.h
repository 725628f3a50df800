#pragma once

#include "gate/editor/GatePlates.h"
#include "gate/editor/GateScreen.h"
#include "gate/editor/LearnFromInput.h"
#include "strake/editor/Knob.h"
#include "strake/editor/StrakeEditor.h"
#include "strake/umbra/OutputStrip.h"

namespace gate
{
class GateProcessor;

// Pallix Gate's editor: the history screen with the control plates floating over its lower part,
// and the output strip carrying the Output and Mix knobs on the right.
class GateEditor : public strake::StrakeEditor
{
public:
    explicit GateEditor (GateProcessor& gateProcessor);

    void layoutBody (juce::Rectangle<int> area) override;
    // Esc cancels Learn while it listens, and clears what it said after.
    bool keyPressed (const juce::KeyPress& key) override;

    GateScreen& getScreen() noexcept { return screen; }
    GatePlates& getPlates() noexcept { return plates; }
    strake::umbra::OutputStrip& getOutputStrip() noexcept { return outputStrip; }
    strake::Knob& getOutputKnob() noexcept { return outputKnob; }
    strake::Knob& getMixKnob() noexcept { return mixKnob; }

    // Shows the finish stored in the state, repainting what wears it when it changed.
    void syncFinish();
    strake::umbra::Finish getShownFinish() const noexcept { return shownFinish; }

    LearnFromInput& getLearning() noexcept { return learning; }

private:
    void adjustChips();
    void addLearnItems (juce::PopupMenu& menu);

    GateProcessor& gateProcessor;
    GateScreen screen;
    GatePlates plates;
    strake::Knob outputKnob, mixKnob;
    strake::umbra::OutputStrip outputStrip;
    strake::umbra::Finish shownFinish = strake::umbra::Finish::Purple;
    strake::TimedCallback finishSync { [this] { syncFinish(); } };
    LearnFromInput learning;
};
} // namespace gate
