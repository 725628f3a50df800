#pragma once

#include "gate/analysis/SettingsSuggestion.h"
#include "cli/live/InputTap.h"
#include "cli/live/LiveReport.h"

namespace pallix
{
// --learn: listens to the raw input for a stretch of quiet and then a sentence, as the user is
// asked to give them, and sets Threshold, Hysteresis and Range by analyze's own rule from the
// key levels of both together. The gate keeps running meanwhile with the settings it started with.
class RoomLearning
{
public:
    RoomLearning (gate::GateProcessor& processor, GateChoice choice, double sampleRate, int numChannels, int seconds,
                  LiveReport& report);

    // The data thread feeds this while learning.
    InputTap& getTap() noexcept { return tap; }

    // Main loop, about ten times a second: measures what came in and moves through the
    // phases. True once the settings are chosen (or kept, when the rule has none).
    bool update();

private:
    void finish();

    gate::GateProcessor& processor;
    const GateChoice choice;
    LiveReport& report;
    InputTap tap;
    KeyLevelMeter meter;
    const int seconds;
    const juce::int64 phaseFrames;
    juce::int64 measured = 0;
    bool askedForSpeech = false;
};
} // namespace pallix
