#pragma once

#include "strake/editor/Ease.h"
#include "strake/editor/FrameCallback.h"
#include "strake/editor/OutsideClickWatcher.h"
#include "strake/editor/Palette.h"
#include "strake/editor/Wheel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace strake
{
class KnobPainter;

// The framework's rotary control for one ranged parameter: a dial, a caption and a value box.
// Every change it makes is one host gesture and one undo step.
class Knob : public juce::Component
{
public:
    // Where the arc dial's value arc starts; a painter may draw no arc.
    enum class Style
    {
        fromMinimum = 0,
        fromCentre = 1
    };

    Knob (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager, const juce::String& caption,
          Style style = Style::fromMinimum);
    ~Knob() override;

    // Called after every value change the knob makes.
    std::function<void()> onChange;
    // Maps a proposed normalised value (given the current one) to the value to set.
    std::function<float (float proposed, float current)> valueFilter;
    // A non-empty result replaces the parameter's text in the value box, for screen readers and for copying.
    std::function<juce::String()> valueTextOverride;

    // Draws the knob in a skin kit's finish, under that kit's skin, instead of the arc dial; it must outlive the knob.
    const KnobPainter* painter = nullptr;
    // Used by the arc dial instead of the palette accent.
    std::optional<Accent> customAccent;
    bool showValueBox = true;
    // Umbra only: the knob is its value box alone. Lay the knob out again after changing it.
    bool compact = false;
    // Instrument only: dial diameter at most 100 (0), 70 (1) or 52 (2) pixels.
    int sizeClass = 1;

    // The opaque surface the knob sits on. Given one, a knob on whole device pixels keeps what it
    // shows, surface and all, as one image at the device scale and copies it while nothing shown
    // changed. `paint` draws the surface in the knob's coordinates; `version` changes whenever
    // that drawing would.
    struct Backdrop
    {
        std::function<void (juce::Graphics&)> paint;
        std::function<juce::int64()> version;
    };
    Backdrop backdrop;

    // A plain value to reset to instead of the parameter's default.
    std::function<float()> defaultValue;
    wheel::StepFunction wheelStep;
    // Normalised step per wheel notch when there is no step function.
    float wheelFallbackStep = 0.04f;

    Ease shownValue { 0.0f, 0.0f, 45.0f };
    Ease hover { 0.0f, 0.0f, 80.0f };
    Ease drag { 0.0f, 0.0f, 60.0f };

    // Whether painting in `g`, the knob's context or its parent's, copies the layer, which covers
    // the knob's bounds with opaque pixels.
    bool paintsThroughLayer (juce::Graphics& g);

    // Sets a normalised value through the filter; outside a running gesture it is a complete one.
    void setNormalised (float normalised, bool partOfGesture = false);
    void resetToDefault();
    juce::String valueText() const;
    // The pointer's angle in radians for a normalised value: 0 at 12 o'clock, clockwise, 270 degrees in all.
    static float angleFor (float normalised);
    void showTextEntry();
    void showMenu();
    // Sets the value from typed text; returns whether a value was set.
    bool applyTypedValue (const juce::String& text);

    // The context menu as it would show now (paste depends on the clipboard).
    juce::PopupMenu createMenu() const;
    void handleMenuResult (int itemId);
    // Clipboard text worth offering to paste: short and holding a digit.
    static bool isPasteable (const juce::String& clipboardText);

    float getNormalised() const noexcept { return value; }
    juce::RangedAudioParameter& getParameter() const noexcept { return *parameter; }
    const juce::String& getCaption() const noexcept { return caption; }
    Style getStyle() const noexcept { return style; }
    bool isDragging() const noexcept { return dragging; }
    juce::TextEditor* getTextEntry() const noexcept { return textEntry.get(); }
    OutsideClickWatcher& getOutsideClickWatcher() noexcept { return outsideClickWatcher; }
    juce::Rectangle<float> getDialBounds() const noexcept { return dialArea; }
    juce::Rectangle<int> getCaptionBounds() const noexcept { return captionArea; }
    juce::Rectangle<int> getValueBounds() const noexcept { return valueArea; }

    // Advances the animation to time `now` in seconds; returns whether anything moved.
    bool advanceAnimation (double now);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    class ValueInterface;

private:
    void parameterChanged (float plainValue);
    void closeTextEntry();
    void destroyTextEntry (juce::TextEditor* entry);
    void paintKnob (juce::Graphics&);
    void paintThroughLayer (juce::Graphics&);
    void paintArcDial (juce::Graphics&);
    juce::Colour dialAccent() const;

    juce::RangedAudioParameter* parameter;
    juce::ParameterAttachment attachment;
    juce::String caption;
    Style style;

    float value = 0.0f;
    FrameClock frames;
    FrameCallback vblank;

    bool armed = false, dragging = false;
    juce::Point<float> dragAnchor;
    float dragStartValue = 0.0f;
    bool dragFine = false;

    juce::Rectangle<float> dialArea;
    juce::Rectangle<int> captionArea, valueArea;

    std::unique_ptr<juce::TextEditor> textEntry;
    OutsideClickWatcher outsideClickWatcher;

    wheel::NotchCounter wheelNotches;

    // Everything the layer's pixels depend on.
    struct LayerKey
    {
        float scale = 0.0f, value = 0.0f, hover = 0.0f, drag = 0.0f;
        bool enabled = false, focused = false, typing = false, compactBox = false, valueBox = false;
        int skin = -1;
        juce::int64 backdrop = 0;
        juce::String text;

        auto tied() const
        {
            return std::tie (scale, value, hover, drag, enabled, focused, typing, compactBox, valueBox, skin, backdrop, text);
        }
        bool operator== (const LayerKey& other) const { return tied() == other.tied(); }
    };
    juce::Image layer;
    LayerKey layerKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace strake
