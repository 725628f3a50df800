#pragma once

#include "editor/EditorTestSupport.h"
#include "support/BareXServer.h"
#include "support/MessageLoop.h"
#include "support/StateFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <thread>

// A mouse that acts through the window's peer, as the operating system would: hit testing,
// modal blocking and global mouse listeners all take part.
class Pointer
{
public:
    explicit Pointer (juce::Component& topLevelWindow) : window (topLevelWindow) {}

    void click (juce::Component& target, juce::Point<float> local)
    {
        const auto at = window.getLocalPoint (&target, local);
        send (at, {});
        send (at, juce::ModifierKeys::leftButtonModifier);
        send (at, {});
        time += 600; // never a double click
    }

    void click (juce::Component& target)
    {
        click (target, target.getLocalBounds().toFloat().getCentre());
    }

    void moveTo (juce::Component& target, juce::Point<float> local)
    {
        send (window.getLocalPoint (&target, local), {});
    }

    // Presses at `from`, moves to `to` with the button held and lets go there.
    void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to)
    {
        const auto start = window.getLocalPoint (&target, from), end = window.getLocalPoint (&target, to);
        send (start, {});
        send (start, juce::ModifierKeys::leftButtonModifier);
        send ((start + end) / 2.0f, juce::ModifierKeys::leftButtonModifier);
        send (end, juce::ModifierKeys::leftButtonModifier);
        send (end, {});
        time += 600;
    }

private:
    void send (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        time += 20;
        if (auto* peer = window.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons, 0.0f, 0.0f, time);
    }

    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// Types text into whatever text editor is given, one key at a time.
inline void typeInto (juce::TextEditor& editor, const juce::String& text)
{
    for (auto c : text)
        editor.keyPressed (juce::KeyPress (0, {}, c));
    deliverMessages();
}

inline void press (juce::Component& component, int keyCode)
{
    component.keyPressed (juce::KeyPress (keyCode));
    deliverMessages();
}

// The component that draws a list row and takes its clicks.
inline juce::Component* rowComponentOf (juce::ListBox& list, int row)
{
    return list.getComponentAt (list.getRowPosition (row, true).getCentre());
}

// Tests that open windows (prompts, the end-to-end session) need an X display; without one they
// skip, and the HeaderUnderXvfb test runs them under Xvfb.
inline bool hasDisplay()
{
    return std::getenv ("DISPLAY") != nullptr;
}

// A host-free window around a component, so the pointer can reach it through a real peer.
struct OnDesktop
{
    explicit OnDesktop (juce::Component& c) : component (c)
    {
        component.addToDesktop (0);
        component.setVisible (true);
    }
    ~OnDesktop() { component.removeFromDesktop(); }

    juce::Component& component;
};
