#pragma once

#include "gate/dsp/Levels.h"
#include "strake/processor/LevelMeterSource.h"

#include <juce_core/juce_core.h>

#include <cstdio>

namespace pallix
{
// The loudest input and output since the last look, as the status line shows them.
struct LevelReading
{
    float inputDb = gate::floorDb;
    float outputDb = gate::floorDb;

    // "in  -23.4 dBFS   out  -23.5 dBFS"
    juce::String text() const;
};

// Takes what the meters gathered since the last read; a reader on any one thread.
LevelReading readLevels (strake::LevelMeterSource& input, strake::LevelMeterSource& output);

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
