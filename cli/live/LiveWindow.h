#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

struct _XDisplay;

namespace pallix
{
// JUCE reads window-manager properties through atoms it only looks up, never makes, and fails
// the window when one is missing, as on an X server without a window manager. Made here first,
// and kept (by this connection) while the window lives.
class BareServerAtoms
{
public:
    BareServerAtoms();
    ~BareServerAtoms();

private:
    _XDisplay* display = nullptr;
    JUCE_DECLARE_NON_COPYABLE (BareServerAtoms)
};

// `--editor`: the plug-in's own editor on the live processor, in a window of its own titled
// "Pallix Gate Mic", sized by the editor as a host would size it. Message thread.
class LiveWindow : private BareServerAtoms, public juce::DocumentWindow
{
public:
    static constexpr const char* title = "Pallix Gate Mic";

    // `onClose`: the user asked the window to close (its close button or the window manager).
    LiveWindow (juce::AudioProcessor& processor, std::function<void()> onClose);
    ~LiveWindow() override;

    // A line for the editor's footer, such as a lost microphone; empty: none.
    void setNotice (const juce::String& text);

    void closeButtonPressed() override;

private:
    std::function<void()> onClose;
};
} // namespace pallix
