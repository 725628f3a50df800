#pragma once

#include "strake/lv2/Lv2MessageLoop.h"

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace strake::lv2
{
class Instance;

// The product's editor as an LV2 UI: embedded in the host's window (ui:parent), run from the
// host's idle calls, resized both ways. It reaches the processor through instance access, so a
// host's control reaches the editor through the parameter the plug-in's control port sets; an
// edit made inside the plug-in (the editor, a preset, A/B, undo) is written back to the host's
// control port, so the host shows it and saves it. A host that offers ui:touch sees each of the
// editor's gestures as one of its own, its writes inside.
// The message pump is the first base: it hands the messages back to the loop's own thread only
// after the window and its peer are gone, or that thread would paint a half-destroyed window.
class Editor : private HostDrivenMessages,
               private juce::Component,
               private juce::ComponentListener,
               private juce::AudioProcessorParameter::Listener
{
public:
    Editor (Instance& instance, void* parentWindow, LV2UI_Write_Function write, LV2UI_Controller controller,
            const LV2UI_Resize* hostResize, const LV2UI_Touch* hostTouch);
    ~Editor() override;

    bool isValid() const noexcept { return editor != nullptr; }
    LV2UI_Widget widget() { return getWindowHandle(); }

    // What the host says its control holds, so that value is not written back to it.
    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // The host's idle call: JUCE's messages, then the edits made inside the plug-in.
    int idle();
    // The host resizes the window it gave us.
    int resizeFromHost (int width, int height);

private:
    void writeChangedParameters();
    void requestResize();

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool starting) override;
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override;
    void resized() override;
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    Instance& instance;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Resize* hostResize;
    const LV2UI_Touch* hostTouch;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool resizingFromHost = false;

    // Per control port: the value the host holds.
    std::vector<float> hostValues;
    std::atomic<bool> anyMoved { false };
};
} // namespace strake::lv2
