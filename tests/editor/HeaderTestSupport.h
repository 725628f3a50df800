#pragma once

#include "editor/EditorTestSupport.h"
#include "support/StateFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <thread>

namespace juce
{
// JUCE's own step of the message loop on Linux and Windows; the product builds without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Delivers every message already posted: async calls, change broadcasts, modal results.
inline void deliverMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

// Runs the message loop for a while, so timers fire.
inline void runMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

// Runs the message loop until the condition holds or the time is up, so a loaded machine
// (a parallel test run) does not fail a check that only waits for a paint.
template <typename Condition>
bool runMessagesUntil (Condition&& condition, int timeoutMilliseconds = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        runMessagesFor (10);
    return condition();
}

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

namespace xserver
{
// Xlib's error event, as the library lays it out.
struct ErrorEvent
{
    int type;
    void* display;
    unsigned long resourceId, serial;
    unsigned char errorCode, requestCode, minorCode;
};
using ErrorHandler = int (*) (void*, ErrorEvent*);

inline ErrorHandler& defaultErrorHandler()
{
    static ErrorHandler handler = nullptr;
    return handler;
}

// JUCE checks whether one of its windows has the focus by walking up from the focused window,
// which may be another client's (another test on the same server) and may be destroyed between
// the two requests. A host's error handler absorbs that BadWindow; a test process is no JUCE
// application, so JUCE installs none and Xlib's default would end the process. Every other
// error still does.
inline int absorbVanishedForeignWindows (void* display, ErrorEvent* event)
{
    constexpr unsigned char badWindow = 3, queryTree = 15;
    if (event->errorCode == badWindow && event->requestCode == queryTree)
        return 0;
    return defaultErrorHandler() != nullptr ? defaultErrorHandler() (display, event) : 0;
}

// Connects to the display for the life of the process. Xvfb resets when its last client leaves
// unless told not to, and drops a connection that arrives while it resets: the write that follows
// raises SIGPIPE. So SIGPIPE is ignored while connecting and a dropped connection is tried again;
// once this process holds one, the server cannot reset (and forget its atoms) under it.
inline void* holdDisplay (void* (*open) (const char*))
{
    if (std::getenv ("DISPLAY") == nullptr)
        return nullptr;
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction (SIGPIPE, &ignore, &previous);
    void* display = nullptr;
    for (int attempt = 0; attempt < 50 && display == nullptr; ++attempt)
        if ((display = open (nullptr)) == nullptr)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
    sigaction (SIGPIPE, &previous, nullptr);
    return display;
}
} // namespace xserver

// A bare X server (Xvfb without a window manager) knows none of the window manager's atoms
// until a client names them, and JUCE sets window properties through them when a window opens
// (alert windows open one while they are built). JUCE looks them up once, so they are named
// before main, ahead of any JUCE code; the error handler is set there too.
inline const bool windowManagerAtomsNamed = [] {
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY);
    if (x11 == nullptr)
        return false;
    using SetErrorHandler = xserver::ErrorHandler (*) (xserver::ErrorHandler);
    if (const auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
        xserver::defaultErrorHandler() = setHandler (xserver::absorbVanishedForeignWindows);

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    const auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    const auto intern = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    auto* display = open != nullptr && intern != nullptr ? xserver::holdDisplay (open) : nullptr;
    if (display == nullptr)
        return false;
    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL",
                              "_NET_WM_WINDOW_TYPE_COMBO", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS",
                              "_NET_WORKAREA", "_NET_WM_STATE_FULLSCREEN", "_WIN_HINTS", "KWM_WIN_DECORATION",
                              "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE" })
        intern (display, name, 0);
    return true;
}();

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
