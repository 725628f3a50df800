#include "strake/lv2/Lv2Editor.h"

#include "strake/lv2/Lv2Instance.h"
#include "strake/processor/StrakeProcessor.h"

#include <algorithm>
#include <limits>

namespace strake::lv2
{
Editor::Editor (Instance& pluginInstance, void* parentWindow, LV2UI_Write_Function writeFunction,
                LV2UI_Controller hostController, const LV2UI_Resize* resize, const LV2UI_Touch* touch)
    : instance (pluginInstance), write (writeFunction), controller (hostController), hostResize (resize),
      hostTouch (touch)
{
    const auto& parameters = instance.getParameters();
    hostValues.assign (parameters.size(), std::numeric_limits<float>::quiet_NaN());

    editor.reset (instance.getProcessor().createEditorIfNeeded());
    if (editor == nullptr)
        return;

    setSize (editor->getWidth(), editor->getHeight());
    addAndMakeVisible (*editor);
    setOpaque (true);
    setVisible (false);
    addToDesktop (0, parentWindow);
    editor->addComponentListener (this);
    setVisible (true);

    for (auto* parameter : parameters)
        parameter->addListener (this);
    // The host's controls may be stale (a state restored while no editor was open): the first
    // idle call writes what the plug-in holds.
    anyMoved.store (true);
    requestResize();
}

Editor::~Editor()
{
    for (auto* parameter : instance.getParameters())
        parameter->removeListener (this);
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        instance.getProcessor().editorBeingDeleted (editor.get());
        editor.reset();
    }
}

void Editor::portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    const auto first = instance.getLayout().firstControl;
    if (format != 0 || size != sizeof (float) || port < first || port - first >= hostValues.size())
        return;
    // The plug-in's control port sets the parameter itself; the editor follows the parameter.
    hostValues[port - first] = *static_cast<const float*> (buffer);
}

int Editor::idle()
{
    dispatchPending();
    writeChangedParameters();
    return 0;
}

void Editor::parameterValueChanged (int, float)
{
    // Any thread: the message thread for edits, the host's for a restore. The index here is the
    // processor's, so every control is looked at in idle().
    anyMoved.store (true);
}

void Editor::parameterGestureChanged (int parameterIndex, bool starting)
{
    // Touch belongs to the UI thread; gestures begun elsewhere have no host gesture to join.
    if (hostTouch == nullptr || hostTouch->touch == nullptr || ! juce::MessageManager::existsAndIsCurrentThread())
        return;
    const auto& parameters = instance.getParameters();
    const auto found = std::find_if (parameters.begin(), parameters.end(),
                                     [parameterIndex] (auto* p) { return p->getParameterIndex() == parameterIndex; });
    if (found == parameters.end())
        return;

    // Values wait for the idle call; flushing them here keeps earlier moves out of the gesture
    // and the last one inside it.
    writeChangedParameters();
    hostTouch->touch (hostTouch->handle, instance.getLayout().firstControl + (uint32_t) (found - parameters.begin()), starting);
}

void Editor::writeChangedParameters()
{
    if (! anyMoved.exchange (false))
        return;

    const auto& parameters = instance.getParameters();
    const auto first = instance.getLayout().firstControl;
    for (size_t p = 0; p < parameters.size(); ++p)
    {
        auto* parameter = parameters[p];
        const auto value = parameter->convertFrom0to1 (parameter->getValue());
        if (value == hostValues[p])
            continue;
        hostValues[p] = value;
        write (controller, first + (uint32_t) p, sizeof (float), 0, &value);
    }
}

int Editor::resizeFromHost (int width, int height)
{
    const juce::ScopedValueSetter<bool> fromHost (resizingFromHost, true);
    setSize (width, height);
    return 0;
}

void Editor::resized()
{
    if (editor != nullptr && resizingFromHost)
        editor->setBoundsConstrained (getLocalBounds());
}

void Editor::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        requestResize();
}

void Editor::requestResize()
{
    if (editor == nullptr)
        return;
    // The editor keeps its aspect ratio: the window follows the size it settled on.
    const juce::ScopedValueSetter<bool> fromEditor (resizingFromHost, false);
    setSize (editor->getWidth(), editor->getHeight());
    if (hostResize != nullptr && hostResize->ui_resize != nullptr)
        hostResize->ui_resize (hostResize->handle, editor->getWidth(), editor->getHeight());
}
} // namespace strake::lv2
