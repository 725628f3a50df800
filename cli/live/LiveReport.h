#pragma once

#include "gate/dsp/ScreenFeed.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <optional>

namespace pallix
{
// What the gate did since the last look, from the processor's screen feed.
struct GateReading
{
    float inputDb = gate::floorDb; // the loudest input peak
    float gainDb = 0.0f;     // the deepest gain reduction
    bool open = false;       // open at the end

    // "in  -23.4 dBFS   gain  -0.0 dB   OPEN"
    juce::String text() const;
};

// Drains the screen feed the editor would otherwise drain; main thread only (the feed's
// single consumer). Nothing when no audio has run since the last read.
std::optional<GateReading> readGate (gate::ScreenFeed& feed);

// Where live talks to the user. On a terminal: one status line, rewritten in place, with the
// events printed above it. Through a pipe: the events alone, one a line, flushed at once.
class LiveReport
{
public:
    LiveReport (std::FILE* stream, bool terminal);
    ~LiveReport();

    bool isTerminal() const noexcept { return terminal; }
    void event (const juce::String& line);
    void status (const juce::String& line);

private:
    void clearStatus();

    std::FILE* stream;
    const bool terminal;
    bool statusShown = false;
};
} // namespace pallix
