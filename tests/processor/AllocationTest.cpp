#include "gate/GateProcessor.h"
#include "strake/umbra/OutputStrip.h"
#include "support/AudioThreadWatch.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>


namespace
{
// Every allocation and free the calling thread makes in the scope.
struct CountAllocations
{
    CountAllocations() { watch::resetCounts(); }
    long allocatorCalls() const { return watch::counts().allocations + watch::counts().frees; }
    watch::AudioThreadWatch watched;
};
} // namespace

TEST (AudioThread, ProcessBlockNeverAllocatesAfterPrepare)
{
    gate::GateProcessor processor;
    processor.enableAllBuses();
    harness::prepare (processor, 48000.0, 512);

    auto& tree = processor.getParameterTree();
    juce::AudioBuffer<float> buffer (4, 512);
    juce::MidiBuffer midi;
    auto input = harness::signal (512, 0.3f, 4);

    // Flip through the paths a session visits: bypass ramps, Delta, Match, a lookahead change,
    // a host reset, and odd block sizes up to the prepared one; then the gate's own: every
    // style, both key filters, the sidechain key, auto release, mix, output and listen.
    struct Step
    {
        const char* parameter;
        float value; // normalised
    };
    const Step steps[] = { { nullptr, 0 },       { "bypass", 1 },       { "bypass", 0 },   { "lookahead", 0.8f },
                           { "style", 1 },       { "style", 0.5f },     { "scLowCut", 0.5f }, { "scHighCut", 0.5f },
                           { "externalSc", 1 },  { "release", 0 },      { "mix", 0.5f },   { "output", 0.9f },
                           { "listen", 1 },      { "lookahead", 0.2f } };

    watch::resetCounts();
    watch::startRecordingCallSites();
    for (const auto& step : steps)
    {
        if (step.parameter != nullptr)
            tree.getParameter (step.parameter)->setValueNotifyingHost (step.value);
        processor.setDelta (step.value > 0.5f);
        processor.setMatch (true);
        processor.reset();

        for (int blockIndex = 0; blockIndex < 200; ++blockIndex)
        {
            const auto n = blockIndex % 7 == 0 ? 1 + blockIndex : 512;
            buffer.setSize (4, n, false, false, true);
            for (int c = 0; c < 4; ++c)
                buffer.copyFrom (c, 0, input, c, 0, n);
            const watch::AudioThreadWatch watched;
            processor.processBlock (buffer, midi);
        }
    }

    EXPECT_EQ (watch::counts().allocations + watch::counts().frees, 0) << watch::describeCallSites();
}

TEST (DisplayFrame, OutputStripFrameUpdateNeverAllocates)
{
    strake::LevelMeterSource source;
    strake::umbra::OutputStrip strip (source, {}, "Peak");
    strip.setSize (76, 500);
    std::vector<float> left (256, 0.0f), right (256, 0.0f);
    const float* channels[] { left.data(), right.data() };

    CountAllocations scope;
    for (int frame = 0; frame < 300; ++frame)
    {
        left[(size_t) frame % 256] = frame % 50 == 0 ? 1.0f : 0.3f;
        source.addBlock (channels, frame % 3 == 0 ? 1 : 2, 256);
        strip.advanceFrame (frame % 7 == 0 ? 0.1 : 1.0 / 60.0);
        if (frame % 100 == 99)
            strip.resetPeaks();
    }
    EXPECT_EQ (scope.allocatorCalls(), 0);
}
