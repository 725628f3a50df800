#include "cli/live/StateKeeper.h"

#include "cli/live/StateFile.h"

#include <cstdio>

namespace pallix
{
StateKeeper::StateKeeper (gate::GateProcessor& p, juce::File f) : processor (p), file (std::move (f))
{
    processor.addListener (this);
    startTimer (100);
}

StateKeeper::~StateKeeper() { processor.removeListener (this); }

void StateKeeper::markChanged() noexcept
{
    lastChangeMs.store (juce::Time::getMillisecondCounter());
    changed.store (true);
}

void StateKeeper::timerCallback()
{
    if (changed.load() && juce::Time::getMillisecondCounter() - lastChangeMs.load() >= (juce::uint32) restMs)
        flush();
}

void StateKeeper::flush()
{
    if (! changed.exchange (false))
        return;
    if (saveStateFile (processor, file))
        failureReported = false;
    else if (! failureReported)
    {
        // Said once; the next change tries again.
        failureReported = true;
        std::fprintf (stderr, "pallix: cannot write the settings to %s\n", file.getFullPathName().quoted().toRawUTF8());
    }
}
} // namespace pallix
