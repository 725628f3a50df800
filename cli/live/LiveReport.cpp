#include "cli/live/LiveReport.h"

#include <cmath>

namespace pallix
{
juce::String GateReading::text() const
{
    const auto level = inputDb > gate::silenceDb ? juce::String (inputDb, 1) : juce::String ("-inf");
    const auto reduction = std::abs (gainDb) < 0.05f ? juce::String ("0.0") : juce::String (gainDb, 1);
    return "in " + level.paddedLeft (' ', 6) + " dBFS   gain " + reduction.paddedLeft (' ', 6) + " dB   "
           + (open ? "OPEN" : "closed");
}

std::optional<GateReading> readGate (gate::ScreenFeed& feed)
{
    gate::ScreenColumn columns[64];
    std::uint8_t states[64];
    std::optional<GateReading> reading;
    for (;;)
    {
        const auto count = feed.levelQueue.drain (columns, 64);
        const auto stateCount = feed.stateQueue.drain (states, count);
        if (count == 0)
            return reading;
        if (! reading)
            reading.emplace();
        for (int i = 0; i < count; ++i)
        {
            reading->inputDb = std::max (reading->inputDb, columns[i].inputDb);
            reading->gainDb = std::min (reading->gainDb, columns[i].gainDb);
        }
        if (stateCount > 0)
            reading->open = states[stateCount - 1] != 0;
    }
}

LiveReport::LiveReport (std::FILE* s, bool isTerminal) : stream (s), terminal (isTerminal) {}

LiveReport::~LiveReport() { clearStatus(); }

void LiveReport::clearStatus()
{
    if (statusShown)
        std::fputs ("\r\033[K", stream);
    statusShown = false;
}

void LiveReport::event (const juce::String& line)
{
    clearStatus();
    std::fputs ((line + "\n").toRawUTF8(), stream);
    std::fflush (stream);
}

void LiveReport::status (const juce::String& line)
{
    if (! terminal)
        return;
    std::fputs (("\r\033[K" + line).toRawUTF8(), stream);
    std::fflush (stream);
    statusShown = true;
}
} // namespace pallix
