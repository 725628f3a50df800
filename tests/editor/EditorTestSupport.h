#pragma once

#include "strake/editor/StrakeEditor.h"
#include "support/TestProduct.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A plain product editor over the test product: the shell with an empty body.
class TestEditor : public strake::StrakeEditor
{
public:
    explicit TestEditor (TestProduct& product, int width = 820, int height = 620)
        : StrakeEditor (product, "Test", { juce::Colour (0xFFD8FF4A), juce::Colour (0xFF5FD84A), juce::Colour (0xFF9BCB22),
                                           juce::Colour (0xFFBED39C) }, width, height)
    {
        finishSetup();
    }

    void layoutBody (juce::Rectangle<int> area) override { bodyArea = area; }

    juce::Rectangle<int> bodyArea;
};

// A mouse event as the component would receive it, at `position` with the given modifiers.
inline juce::MouseEvent mouseEventFor (juce::Component& component, juce::Point<float> position,
                                       juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, position, now, clicks, false };
}

// Counts the host gestures of one parameter.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended) += 1; }

    juce::AudioProcessorParameter& parameter;
    int begun = 0, ended = 0;
};

// Sets the skin for one test and restores the default afterwards.
struct ScopedSkin
{
    explicit ScopedSkin (strake::Skin skin, strake::Accent accent = {})
    {
        strake::applySkin (skin, accent);
    }
    ~ScopedSkin()
    {
        strake::palette() = strake::Palette::firstUse();
    }
};
