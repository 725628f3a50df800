#include "strake/processor/LatencyReporter.h"
#include "strake/processor/MessageThread.h"

namespace strake
{
namespace
{
// Quick while reports come (a drag on a latency control), slow once they have stopped: every
// wake-up of the timer also wakes the message thread, and at 33 a second an idle process paid
// more for them than for its audio.
constexpr int busyMs = 30;
constexpr int idleMs = 250;
constexpr int busyTicksBeforeIdle = 10;
} // namespace

LatencyReporter::LatencyReporter (juce::AudioProcessor& processorToReport) : processor (processorToReport)
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (busyMs);
}

LatencyReporter::~LatencyReporter()
{
    stopTimer();
}

void LatencyReporter::report (int samples, bool whilePreparing)
{
    if (whilePreparing || isMessageThread() || processor.isNonRealtime() || ! isTimerRunning())
    {
        pending.store (-1);
        processor.setLatencySamples (samples);
        return;
    }
    pending.store (samples);
}

void LatencyReporter::timerCallback()
{
    const auto samples = pending.exchange (-1);
    if (samples >= 0)
    {
        processor.setLatencySamples (samples);
        quietTicks = 0;
        if (getTimerInterval() != busyMs)
            startTimer (busyMs);
    }
    else if (++quietTicks == busyTicksBeforeIdle)
        startTimer (idleMs);
}
} // namespace strake
