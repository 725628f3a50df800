// JUCE's own message thread for plug-ins on Linux needs the X11 declarations, which stay in
// this file: their macros (None, Bool, Status) would clash with code elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include "strake/lv2/Lv2MessageLoop.h"

namespace strake::lv2
{
struct MessageLoop::Shared
{
    juce::ScopedJuceInitialiser_GUI initialiser;
    juce::SharedResourcePointer<juce::MessageThread> thread;
};

MessageLoop::MessageLoop() : shared (std::make_unique<Shared>()) {}
MessageLoop::~MessageLoop() = default;

struct HostDrivenMessages::Shared
{
    juce::ScopedJuceInitialiser_GUI initialiser;
    juce::SharedResourcePointer<juce::HostDrivenEventLoop> loop;
};

HostDrivenMessages::HostDrivenMessages() : shared (std::make_unique<Shared>()) {}
HostDrivenMessages::~HostDrivenMessages() = default;

void HostDrivenMessages::dispatchPending() { shared->loop->processPendingEvents(); }
} // namespace strake::lv2
