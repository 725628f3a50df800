#pragma once

#include "gate/analysis/LearnTap.h"
#include "gate/analysis/SettingsSuggestion.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <optional>

namespace gate
{
class GateProcessor;

// "Learn from input": listens to the key through the processor's tap, reads floor and activity
// as `pallix analyze` does, and once that reading settles (or after 20 s of audio) sets
// Threshold, Hysteresis and Range by analyze's rule, as one undo step with one gesture per
// changed parameter. A hum or rumble floor that a key low cut would part from the words is
// reported and offered, never set unasked. Runs on the message thread.
class LearnFromInput : private juce::Timer
{
public:
    static constexpr int longestWindows = 2000;   // 20 s of 10 ms windows
    static constexpr int settledWindows = 200;    // the outcome unchanged over the last 2 s
    static constexpr int quietWindows = 100;      // 1 s near the floor: the floor is found
    static constexpr int activeWindows = 100;     // 1 s of windows 10 dB over it: the speech is found
    static constexpr int windowsPerReading = 25; // longestWindows is a multiple

    explicit LearnFromInput (GateProcessor& processor);
    ~LearnFromInput() override;

    bool isListening() const noexcept { return listening; }
    void start();
    void cancel();

    // The key low cut the last result offers (0: none), and taking the offer.
    float getOfferedLowCut() const noexcept { return offeredLowCutHz; }
    void acceptLowCut();

    // What the footer shows: progress, then the result or the reason; empty when done with.
    std::function<void (const juce::String&)> onStatus;

    // The levels the last reading stood on.
    const pallix::KeyLevels& getLevels() const noexcept { return levels; }

    // Drains the tap and reads the levels now rather than at the next tick.
    void update();

private:
    using Outcome = std::variant<pallix::SuggestedSettings, juce::String>;

    void timerCallback() override { update(); }
    // The outcome once the reading settles or time is up; nothing yet otherwise.
    std::optional<Outcome> read();
    bool settled (const Outcome& outcome);
    void finish (const Outcome& outcome);
    void apply (const pallix::SuggestedSettings& settings);
    void show (const juce::String& text);
    juce::String progress() const;

    GateProcessor& processor;
    pallix::GateChoice choice;
    std::unique_ptr<pallix::KeyLevelMeter> meter;
    pallix::KeyLevels levels;
    std::uint32_t session = 0;
    int windows = 0, windowsAtChange = 0;
    std::optional<Outcome> lastOutcome;
    bool listening = false;
    float offeredLowCutHz = 0.0f;
};
} // namespace gate
