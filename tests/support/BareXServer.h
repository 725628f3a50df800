#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>
#include <thread>

// What a test process needs to open JUCE windows on a bare X server (Xvfb, no window manager).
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
