#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace strake
{
class Knob;

// Couples a release-time knob with an automatic-release switch: the knob's lowest position
// selects automatic release and reads "Auto".
class AutoReleaseLink
{
public:
    // The product's rule: whether a normalised release selects automatic release.
    using Rule = bool (*) (float normalisedRelease);

    AutoReleaseLink (Knob& releaseKnob, juce::RangedAudioParameter& release, juce::RangedAudioParameter& autoRelease,
                     juce::UndoManager* undoManager, Rule selectsAuto);
    ~AutoReleaseLink();

    bool isAtAuto() const;

private:
    void knobChanged();

    Knob& knob;
    juce::RangedAudioParameter& releaseParameter;
    juce::RangedAudioParameter& autoReleaseParameter;
    const Rule selectsAuto;
    juce::ParameterAttachment switchAttachment, releaseAttachment;

    JUCE_DECLARE_NON_COPYABLE (AutoReleaseLink)
};
} // namespace strake
