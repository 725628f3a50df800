/*
 * Formats meter readings as text and writes live's output. A status line rewrites itself in place
 * with a carriage return and an erase-line escape, and only on a terminal. An event first erases
 * any status shown, so it prints on a clean line, and the destructor does the same, leaving no
 * half-drawn status behind.
 */
#include "cli/live/LiveReport.h"

#include <algorithm>

namespace pallix
{
namespace
{
juce::String levelText (float db)
{
    // At or below silenceDb the level reads "-inf"; padding to six characters keeps columns
    // steady, as in " -23.4".
    return (db > gate::silenceDb ? juce::String (db, 1) : juce::String ("-inf")).paddedLeft (' ', 6);
}

float loudestDb (const strake::LevelMeterSource::Reading& reading)
{
    return gate::levelToDb (std::max (reading.peak[0], reading.peak[1])); // a mono meter leaves the second at 0
}
} // namespace

juce::String LevelReading::text() const
{
    return "in " + levelText (inputDb) + " dBFS   out " + levelText (outputDb) + " dBFS";
}

LevelReading readLevels (strake::LevelMeterSource& input, strake::LevelMeterSource& output)
{
    return { loudestDb (input.read()), loudestDb (output.read()) };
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
