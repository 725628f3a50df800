/*
 * Opens its own X display and interns the window-manager atoms, then shows the processor's editor
 * in a fixed-size window with a native title bar, whose close request goes to the caller's
 * callback. LiveWindow lists BareServerAtoms before DocumentWindow among its bases, so that
 * constructor runs first and the atoms exist on the server before JUCE builds the window.
 */
#include "cli/live/LiveWindow.h"

#include "strake/editor/StrakeEditor.h"

#include <X11/Xlib.h>

namespace pallix
{
BareServerAtoms::BareServerAtoms() : display (XOpenDisplay (nullptr))
{
    if (display == nullptr)
        return;
    // With only_if_exists False, XInternAtom creates each atom that is absent; the returned atom
    // values are not needed.
    for (const auto* name : { "WM_STATE", "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_CHANGE_STATE",
                              "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE",
                              "_NET_WM_WINDOW_TYPE_NORMAL" })
        XInternAtom (display, name, False);
    // Xlib queues requests, so the sync makes the server handle every intern before the window is
    // made.
    XSync (display, False);
}

BareServerAtoms::~BareServerAtoms()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

LiveWindow::LiveWindow (juce::AudioProcessor& processor, std::function<void()> closing)
    : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton),
      onClose (std::move (closing))
{
    setUsingNativeTitleBar (true);
    // The editor resizes itself (its corner, the interface size menu); the window follows it.
    setContentOwned (processor.createEditorIfNeeded(), true);
    setResizable (false, false);
    // setContentOwned with resize true has already sized the window to the editor, so this centres
    // it without changing its size.
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

LiveWindow::~LiveWindow()
{
    // The editor goes first, while the processor it watches is surely there.
    clearContentComponent();
}

void LiveWindow::setNotice (const juce::String& text)
{
    // Content that is not a StrakeEditor, or no content, leaves the notice unshown.
    if (auto* editor = dynamic_cast<strake::StrakeEditor*> (getContentComponent()))
        editor->getFooter().setStatus (text);
}

void LiveWindow::closeButtonPressed()
{
    // Without a callback the close button does nothing, because the window never closes itself.
    if (onClose)
        onClose();
}
} // namespace pallix
