#pragma once

#include "strake/editor/DevicePixels.h"
#include "strake/editor/FooterBar.h"
#include "strake/editor/HeaderBar.h"
#include "strake/editor/LookAndFeel.h"
#include "strake/editor/Palette.h"
#include "strake/editor/TimedCallback.h"
#include "strake/editor/ToggleChip.h"
#include "strake/processor/StrakeProcessor.h"

#include <functional>
#include <memory>

namespace strake
{

// The editor base of every product: a content component scaled as a whole, with the header, the footer, the
// Bypass, Delta and Match chips, the shared look and feel, and free or host-driven resizing at a
// fixed aspect ratio. Products place their body in layoutBody and call finishSetup last.
class StrakeEditor : public juce::AudioProcessorEditor, public LiveResizeView
{
public:
    class Content : public juce::Component
    {
    public:
        Content();

        std::function<void (juce::Rectangle<int>)> onResized;
        juce::Rectangle<float> frame;
        juce::Image noise;

        void paint (juce::Graphics&) override;
        void resized() override;
    };

    StrakeEditor (StrakeProcessor& processor, const juce::String& productWord, Accent accent, int baseWidth, int baseHeight);
    ~StrakeEditor() override;

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;
    virtual void layoutBody (juce::Rectangle<int> area) = 0;

    // The header's "Interface size" and "Skin" menu actions.
    void setInterfaceScale (float scale);
    void chooseSkin (Skin chosen);

    // Timed steps, run by their timers.
    void syncChips();
    void settleResize();
    void checkHostSize();

    Content& getContent() noexcept { return content; }
    HeaderBar& getHeader() noexcept { return header; }
    FooterBar& getFooter() noexcept { return footer; }
    ToggleChip& getBypassChip() noexcept { return bypassChip; }
    ToggleChip& getDeltaChip() noexcept { return deltaChip; }
    ToggleChip& getMatchChip() noexcept { return matchChip; }
    bool isLiveResizing() const noexcept override { return liveResizing; }

    static int getOpenEditorCount() noexcept;
    static juce::String matchLabelFor (float gainDb);

protected:
    void finishSetup();

    StrakeProcessor& strakeProcessor;
    const juce::String productWord;
    const int baseWidth, baseHeight;
    const Accent accent;

private:
    class Constrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        std::function<bool()> userIsDragging;
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                          bool stretchingTop, bool stretchingLeft, bool stretchingBottom, bool stretchingRight) override;
    };

    void buildChips();
    void layoutContent (juce::Rectangle<int> bounds);
    void applyEffectiveSkin (Skin chosen);
    void setUiScale (float scale);
    float getUiScale() const;
    void setSizeForScale (float scale);

    std::shared_ptr<LookAndFeel> lookAndFeel;
    Content content;
    HeaderBar header;
    FooterBar footer { content };
    Constrainer constrainer;
    ToggleChip bypassChip, deltaChip, matchChip;
    TimedCallback chipSync { [this] { syncChips(); } };
    bool liveResizing = false;
    int lastSettledWidth = 0, lastSettledHeight = 0;
    int lastCorrectedWidth = 0, lastCorrectedHeight = 0;
    bool correctionPending = false;
    int savedRenderer = -1;
    TimedCallback resizeSettle { [this] { settleResize(); } };
    TimedCallback hostSizeCheck { [this] { checkHostSize(); } };
    int lastNudgedParentWidth = 0, lastNudgedParentHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrakeEditor)
};

// Keeps opening the editor from giving any control the keyboard focus.
class NoDefaultFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
};
} // namespace strake
