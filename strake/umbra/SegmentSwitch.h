#pragma once

#include "strake/editor/FocusableControl.h"
#include "strake/umbra/Finish.h"

#include <functional>

namespace strake::umbra
{
// A glass window divided into segments, the chosen one lit as a raised pearl key. With a single
// segment it is an on/off key: index 0 is on, -1 off.
class SegmentSwitch : public FocusableControl
{
public:
    SegmentSwitch (juce::StringArray labels, const juce::String& title);

    std::function<void (int)> onChange;
    std::function<Finish()> finish;
    juce::StringArray segments;
    int index = 0;

    // Clamps, stores and repaints; then tells onChange, also when the clamp left the index as it was.
    // A disabled switch ignores it, whoever calls.
    void setIndex (int newIndex);

    int lowestIndex() const noexcept { return segments.size() == 1 ? -1 : 0; }

    void mouseDown (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    bool isOffOnPair() const;
    // The index a click or Return flips to on a one-segment key or an "OFF" / "ON" pair.
    int toggled() const;
    void paintLitSegment (juce::Graphics&, juce::Rectangle<float> segment, float innerTop);
};
} // namespace strake::umbra
