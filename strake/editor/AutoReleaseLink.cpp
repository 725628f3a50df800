#include "strake/editor/AutoReleaseLink.h"

#include "strake/editor/Knob.h"

namespace strake
{
// The switch's attachment gets no undo manager on purpose: its gesture runs inside the knob's,
// and the processor folds it into that undo step; a new transaction here would split it.
AutoReleaseLink::AutoReleaseLink (Knob& releaseKnob, juce::RangedAudioParameter& release, juce::RangedAudioParameter& autoRelease,
                                  juce::UndoManager* undoManager, Rule rule)
    : knob (releaseKnob),
      releaseParameter (release),
      autoReleaseParameter (autoRelease),
      selectsAuto (rule),
      switchAttachment (autoRelease, [this] (float) { knob.repaint(); }, nullptr),
      releaseAttachment (release, [this] (float) { knob.repaint(); }, undoManager)
{
    knob.onChange = [this] { knobChanged(); };
    knob.valueTextOverride = [this] { return isAtAuto() ? juce::String ("Auto") : juce::String(); };
}

AutoReleaseLink::~AutoReleaseLink()
{
    knob.onChange = nullptr;
    knob.valueTextOverride = nullptr;
}

bool AutoReleaseLink::isAtAuto() const
{
    return selectsAuto (releaseParameter.getValue());
}

void AutoReleaseLink::knobChanged()
{
    const auto autoOn = autoReleaseParameter.getValue() >= 0.5f;
    if (isAtAuto() != autoOn)
        switchAttachment.setValueAsCompleteGesture (autoOn ? 0.0f : 1.0f);
}
} // namespace strake
