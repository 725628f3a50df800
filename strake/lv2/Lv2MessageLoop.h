#pragma once

#include <memory>

namespace strake::lv2
{
// Keeps JUCE initialised and its message loop running on a thread of its own while any
// instance lives: the host's threads are not JUCE's, and the processor's timers and
// listeners need a message thread.
class MessageLoop
{
public:
    MessageLoop();
    ~MessageLoop();

private:
    struct Shared;
    std::unique_ptr<Shared> shared;
};

// While an editor is open, the host's UI thread becomes JUCE's message thread and drives the
// messages from its idle calls; the loop's own thread pauses meanwhile.
class HostDrivenMessages
{
public:
    HostDrivenMessages();
    ~HostDrivenMessages();
    void dispatchPending();

private:
    struct Shared;
    std::unique_ptr<Shared> shared;
};
} // namespace strake::lv2
