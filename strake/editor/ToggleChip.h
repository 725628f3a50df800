#pragma once

#include "strake/editor/Ease.h"
#include "strake/editor/FocusableControl.h"
#include "strake/editor/FrameCallback.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace strake
{
// A pill-shaped on/off switch with a label and an optional icon, bound to a parameter or free.
class ToggleChip : public FocusableControl
{
public:
    ToggleChip (const juce::String& label, juce::RangedAudioParameter* parameter, juce::UndoManager* undoManager);

    std::function<void (bool)> onToggle;
    // When set, an Alt-click runs this instead of toggling.
    std::function<void()> onAltClick;
    juce::String label;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool on = false;
    bool alarm = false;
    bool showIcon = false;
    juce::Path icon;
    Ease hover { 0.0f, 0.0f, 80.0f };
    Ease light { 0.0f, 0.0f, 70.0f };
    FrameClock frames;

    void toggle();
    // For an unbound chip: sets the state and lets the light ease towards it.
    void setOn (bool shouldBeOn);
    // Changes the text and the accessible title with it; repaints only on a change.
    void setLabel (const juce::String& newLabel);
    // Advances the animation to time `now` in seconds; returns whether anything moved.
    bool advanceAnimation (double now);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void parameterChanged (float value);
    void paintPill (juce::Graphics&, juce::Rectangle<float> area, juce::Colour lit);
    void paintKey (juce::Graphics&, juce::Rectangle<float> area, juce::Colour lit);

    FrameCallback vblank;
};
} // namespace strake
