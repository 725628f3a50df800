#pragma once

#include "gate/GateProcessor.h"

#include <atomic>

namespace pallix
{
// Keeps the state file in step with the live settings and the window's interface size: every
// parameter change (from the window, Learn or a preset) and every new size is written once they
// have rested for a moment, so a drag costs one write rather than hundreds. Message thread, but
// for the change notices.
class StateKeeper : private juce::AudioProcessorListener, private juce::ValueTree::Listener, private juce::Timer
{
public:
    StateKeeper (gate::GateProcessor& processor, juce::File file);
    ~StateKeeper() override;

    // The settings differ from the file's (they came from --preset or --set): write them too.
    void markChanged() noexcept;
    // Writes what has not been written yet; at the end of the session.
    void flush();

    static constexpr int restMs = 500;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { markChanged(); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void timerCallback() override;

    gate::GateProcessor& processor;
    const juce::File file;
    juce::ValueTree state;
    std::atomic<bool> changed { false };
    bool failureReported = false;
};
} // namespace pallix
