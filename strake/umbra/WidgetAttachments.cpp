/*
 * Connects umbra widgets to audio parameters through juce::ParameterAttachment. A ChoiceAttachment
 * fills the dropdown's function hooks so the dropdown reads and sets the choice parameter. A
 * SwitchAttachment turns segment presses into 0 or 1 and parameter values back into a segment
 * index. Each constructor ends with sendInitialUpdate, so the widget shows the current value at
 * once. Each destructor clears the hooks that captured this.
 */
#include "strake/umbra/WidgetAttachments.h"

#include "strake/editor/Help.h"
#include "strake/editor/PressHandler.h"

namespace strake::umbra
{
// attachment is declared last, so parameter and helpTexts exist before its callback can run.
ChoiceAttachment::ChoiceAttachment (GlassDropdown& dropdownToUse, juce::AudioParameterChoice& parameterToUse,
                                    juce::UndoManager* undoManager, juce::StringArray helps)
    : dropdown (dropdownToUse),
      parameter (parameterToUse),
      helpTexts (std::move (helps)),
      attachment (parameterToUse, [this] (float) { parameterChanged(); }, undoManager)
{
    // An out-of-range index shows an empty string rather than reading past the choices.
    dropdown.getText = [this] {
        const auto i = parameter.getIndex();
        return juce::isPositiveAndBelow (i, parameter.choices.size()) ? parameter.choices[i] : juce::String();
    };
    dropdown.getIndex = [this] { return parameter.getIndex(); };
    dropdown.getCount = [this] { return parameter.choices.size(); };
    // ParameterAttachment takes the plain value, so index i selects choice i as one undoable
    // gesture.
    dropdown.setIndex = [this] (int i) { attachment.setValueAsCompleteGesture ((float) i); };

    dropdown.buildMenu = [this] (juce::PopupMenu& menu) {
        const auto current = parameter.getIndex();
        for (int i = 0; i < parameter.choices.size(); ++i)
        {
            // The menu may outlive the editor; then its items do nothing.
            menu.addItem (parameter.choices[i], true, i == current,
                          [safe = juce::Component::SafePointer<GlassDropdown> (&dropdown), i] {
                              if (safe != nullptr && safe->setIndex)
                                  safe->setIndex (i);
                          });
        }
    };

    dropdown.setTitle (parameter.getName (32));
    // Runs parameterChanged once now, so the repaint, help text and announcement match the
    // starting value.
    attachment.sendInitialUpdate();
}

ChoiceAttachment::~ChoiceAttachment()
{
    // These lambdas capture this, so they are cleared before the attachment goes away.
    dropdown.getText = nullptr;
    dropdown.getIndex = nullptr;
    dropdown.getCount = nullptr;
    dropdown.setIndex = nullptr;
    dropdown.buildMenu = nullptr;
}

void ChoiceAttachment::parameterChanged()
{
    dropdown.repaint();
    const auto i = parameter.getIndex();
    // A helpTexts array shorter than the choices leaves the last help in place for the later
    // indices.
    if (juce::isPositiveAndBelow (i, helpTexts.size()))
        setHelp (dropdown, helpTexts[i]);
    announceValueChange (dropdown);
}

SwitchAttachment::SwitchAttachment (SegmentSwitch& switchToUse, juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager)
    : segmentSwitch (switchToUse),
      attachment (parameter, [this] (float v) { parameterChanged (v); }, undoManager)
{
    segmentSwitch.onChange = [this] (int index) {
        // With one segment, pressing index 0 means on. Otherwise index 1 means on, so an OFF/ON
        // pair pressed at 1 sends 1.0.
        const auto on = index == (segmentSwitch.segments.size() == 1 ? 0 : 1);
        attachment.setValueAsCompleteGesture (on ? 1.0f : 0.0f);
    };
    attachment.sendInitialUpdate();
}

SwitchAttachment::~SwitchAttachment()
{
    segmentSwitch.onChange = nullptr;
}

void SwitchAttachment::parameterChanged (float value)
{
    auto target = (value >= 0.5f ? 1 : 0) + segmentSwitch.lowestIndex();
    if (target >= segmentSwitch.lowestIndex())
        target = juce::jmin (target, segmentSwitch.segments.size() - 1);
    // An unchanged index skips the repaint and the announcement.
    if (target == segmentSwitch.index)
        return;
    segmentSwitch.index = target;
    segmentSwitch.repaint();
    announceValueChange (segmentSwitch);
}
} // namespace strake::umbra
