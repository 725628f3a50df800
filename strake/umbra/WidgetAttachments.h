#pragma once

#include "strake/umbra/GlassDropdown.h"
#include "strake/umbra/SegmentSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace strake::umbra
{
// Binds a choice parameter to a dropdown; the dropdown's help follows the choice on display.
// Declare it after the dropdown: it must not outlive it.
class ChoiceAttachment
{
public:
    ChoiceAttachment (GlassDropdown& dropdown, juce::AudioParameterChoice& parameter, juce::UndoManager* undoManager,
                      juce::StringArray helpTexts);
    ~ChoiceAttachment();

private:
    void parameterChanged();

    GlassDropdown& dropdown;
    juce::AudioParameterChoice& parameter;
    juce::StringArray helpTexts;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE (ChoiceAttachment)
};

// Binds a boolean parameter to a one-segment key (lit = on) or an "OFF" / "ON" pair (segment 1 = on).
// Declare it after the switch: it must not outlive it.
class SwitchAttachment
{
public:
    SwitchAttachment (SegmentSwitch& segmentSwitch, juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager);
    ~SwitchAttachment();

private:
    void parameterChanged (float value);

    SegmentSwitch& segmentSwitch;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE (SwitchAttachment)
};
} // namespace strake::umbra
