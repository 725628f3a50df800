/*
 * Forwards latency changes to the processor either at once or through the atomic pending slot,
 * which the timer or deliverPending empties on the message thread.
 */
#include "strake/processor/LatencyReporter.h"
#include "strake/processor/MessageThread.h"

namespace strake
{
LatencyReporter::LatencyReporter (juce::AudioProcessor& processorToReport) : processor (processorToReport)
{
    // With no message manager there is no timer, so reports go straight through.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        handingOver.store (true);
        startTimer (30);
    }
}

LatencyReporter::~LatencyReporter()
{
    stopTimer();
}

void LatencyReporter::report (int samples, bool whilePreparing)
{
    if (whilePreparing || isMessageThread() || processor.isNonRealtime() || ! handingOver.load())
    {
        // Clearing pending stops an older handed-over value from landing after this one.
        pending.store (-1);
        processor.setLatencySamples (samples);
        return;
    }
    pending.store (samples);
}

void LatencyReporter::deliverWhenAsked()
{
    stopTimer();
    handingOver.store (true);
}

void LatencyReporter::deliverPending()
{
    const auto samples = pending.exchange (-1);
    if (samples >= 0)
        processor.setLatencySamples (samples);
}
} // namespace strake
