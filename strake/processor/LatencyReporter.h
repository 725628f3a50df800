#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace strake
{
// Tells the host of a latency change. JUCE's setLatencySamples takes the processor's listener
// lock and calls every listener, which the audio thread must not do: a change found there is
// handed to the message thread, which reports it within a timer tick. Elsewhere (the message
// thread itself, an offline render, a program without a message loop) it is reported at once.
class LatencyReporter : private juce::Timer
{
public:
    explicit LatencyReporter (juce::AudioProcessor& processorToReport);
    ~LatencyReporter() override;

    // While the host prepares us nothing is processing, and it reads the latency straight after.
    void report (int samples, bool whilePreparing = false);

    // For a host with a clock of its own, whose message thread should sleep between its events:
    // the timer stops, and a change handed over by the audio thread waits for deliverPending().
    // Message thread.
    void deliverWhenAsked();
    // Any thread: a change waits to be delivered.
    bool hasPending() const noexcept { return pending.load() >= 0; }
    // Message thread.
    void deliverPending();

private:
    void timerCallback() override { deliverPending(); }

    juce::AudioProcessor& processor;
    std::atomic<int> pending{-1};
    // Whether the audio thread hands its changes over rather than reporting them itself.
    std::atomic<bool> handingOver{false};
};
} // namespace strake
