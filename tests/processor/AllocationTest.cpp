#include "gate/GateProcessor.h"
#include "strake/umbra/OutputStrip.h"
#include "support/AudioThreadWatch.h"
#include "support/ProcessorHarness.h"
#include "support/TestProduct.h"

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

namespace
{
// Runs `input` through the processor in blocks of the given lengths, in turn, the last one
// watched for allocations; returns the output and counts what processBlock allocated or freed.
juce::AudioBuffer<float> runInBlocks (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                      const std::vector<int>& lengths, long& allocatorCalls)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    watch::resetCounts();
    auto next = lengths.begin();
    for (int start = 0; start < input.getNumSamples();)
    {
        const auto n = juce::jmin (*next, input.getNumSamples() - start);
        if (++next == lengths.end())
            next = lengths.begin();
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        {
            const watch::AudioThreadWatch watched;
            processor.processBlock (block, midi);
        }
        start += n;
    }
    allocatorCalls = watch::counts().allocations + watch::counts().frees;
    return output;
}
} // namespace

// Some hosts send more than they prepared for, in offline bounces: such a block is worked through
// in prepared-size pieces, allocating nothing and sounding exactly as those pieces would.
TEST (AudioThread, ABlockLongerThanPreparedAllocatesNothingAndSoundsAsPreparedBlocks)
{
    constexpr int prepared = 256;
    const std::vector<int> oversized { 1024, 700, 256, 2000, 100 };
    // The same audio cut where the pieces fall: each block above in prepared sizes and a remainder.
    std::vector<int> pieces;
    for (auto length : oversized)
        for (; length > 0; length -= prepared)
            pieces.push_back (juce::jmin (length, prepared));
    const auto input = harness::signal (prepared * 160, 0.3f, 4);

    const auto gateWithKey = [] {
        auto processor = std::make_unique<gate::GateProcessor>();
        processor->enableAllBuses();
        auto& tree = processor->getParameterTree();
        for (const auto& [id, plain] : { std::pair { "externalSc", 1.0f }, std::pair { "lookahead", 3.0f },
                                         std::pair { "threshold", -20.0f }, std::pair { "scLowCut", 300.0f } })
            tree.getParameter (id)->setValueNotifyingHost (tree.getParameter (id)->convertTo0to1 (plain));
        harness::prepare (*processor, 48000.0, prepared);
        return processor;
    };
    long allocatorCalls = 0, ignored = 0;
    const auto expected = runInBlocks (*gateWithKey(), input, pieces, ignored);
    const auto output = runInBlocks (*gateWithKey(), input, oversized, allocatorCalls);
    EXPECT_EQ (allocatorCalls, 0) << watch::describeCallSites();
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), expected.getSample (c, i)) << c << " " << i;

    // A mono input on a stereo output keeps a copy of the key, which shares a channel with the
    // output: that copy too holds the prepared size, and a longer block never resizes it.
    TestProduct monoIntoStereo { 64, 0.5f, { true, true } };
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() };
    layout.outputBuses = { juce::AudioChannelSet::stereo() };
    ASSERT_TRUE (monoIntoStereo.setBusesLayout (layout));
    harness::prepare (monoIntoStereo, 48000.0, prepared);
    runInBlocks (monoIntoStereo, harness::signal (prepared * 40, 0.3f, 3), oversized, allocatorCalls);
    EXPECT_TRUE (monoIntoStereo.sawSidechain);
    EXPECT_EQ (allocatorCalls, 0) << watch::describeCallSites();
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
