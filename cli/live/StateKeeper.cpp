#include "cli/live/StateKeeper.h"

#include "cli/live/StateFile.h"

#include <cstdio>

namespace pallix
{
StateKeeper::StateKeeper (gate::GateProcessor& p, juce::File f)
    : processor (p), file (std::move (f)), state (p.getParameterTree().state)
{
    processor.addListener (this);
    state.addListener (this);
}

StateKeeper::~StateKeeper()
{
    state.removeListener (this);
    processor.removeListener (this);
}

void StateKeeper::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The parameters' own properties are heard as parameter changes.
    if (tree == state && isWindowChoice (property))
        markChanged();
}

void StateKeeper::markChanged() noexcept
{
    changed.store (true);
    // Every change puts the write off again. Changes come from the message thread (the window,
    // Learn, presets); one from elsewhere waits for the next of those, or for the end.
    if (juce::MessageManager::existsAndIsCurrentThread())
        startTimer (restMs);
}

void StateKeeper::timerCallback()
{
    stopTimer();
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
