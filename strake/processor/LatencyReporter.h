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

private:
    void timerCallback() override;

    juce::AudioProcessor& processor;
    std::atomic<int> pending{-1};
};
} // namespace strake
