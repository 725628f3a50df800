#pragma once

#include "strake/editor/AutoReleaseLink.h"
#include "strake/editor/EnableWhen.h"
#include "strake/editor/Knob.h"
#include "strake/umbra/GlassDropdown.h"
#include "strake/umbra/PearlKey.h"
#include "strake/umbra/Plate.h"
#include "strake/umbra/SegmentSwitch.h"
#include "strake/umbra/WidgetAttachments.h"

#include <array>
#include <functional>
#include <memory>

namespace gate
{
class GateProcessor;

// The gate's control panel: two stone plates floating over the lower part of the screen with
// every gate control. Outside the plates it lets the mouse through to the screen behind.
class GatePlates : public juce::Component
{
public:
    explicit GatePlates (GateProcessor& processor);
    ~GatePlates() override;

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    // Places the controls inside the two plates; call after changing them.
    void layoutControls();
    // Where the plates hide what lies behind them.
    juce::RectangleList<int> opaqueArea() const;

    std::function<strake::umbra::Finish()> finish;
    juce::Rectangle<int> upperPlate, lowerPlate;

    strake::umbra::GlassDropdown styleBox;
    strake::Knob lookaheadKnob, thresholdKnob, rangeKnob, ratioKnob, hysteresisKnob;
    strake::Knob attackKnob, holdKnob, releaseKnob, scLowCutKnob, scHighCutKnob;
    strake::umbra::SegmentSwitch extScSwitch;
    strake::umbra::PearlKey listenKey;

private:
    std::array<strake::Knob*, 10> knobs();
    strake::umbra::Finish currentFinish() const;
    void setListen (bool on);
    void paintPlateUnder (juce::Graphics& g, const juce::Component& control);

    GateProcessor& processor;
    strake::umbra::ChoiceAttachment styleAttachment;
    strake::umbra::SwitchAttachment extScAttachment;
    strake::AutoReleaseLink releaseLink;
    juce::ParameterAttachment listenAttachment;
    bool listenOn = false;
    std::unique_ptr<strake::EnableWhen> ratioRule;
    strake::umbra::PlateImage plateCaches[2];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GatePlates)
};

// The Listen key's headphones on the 24 x 24 icon grid.
juce::Path headphoneIcon();
} // namespace gate
