/*
 * Checks that ProcessingBridge, which drives a GateProcessor from blocks of any size, produces
 * sample-for-sample the output of the processor run directly in 512-frame blocks. It must do this
 * without heap use or blocking locks inside process. It also checks that nothing is written or
 * counted before prepare, that a mono input feeds both outputs of a stereo gate, and that null
 * input or output buffers are accepted.
 */
#include "cli/live/ProcessingBridge.h"
#include "support/AudioThreadWatch.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
// setValueNotifyingHost takes normalised values, so each plain value goes through convertTo0to1
// first. The reference and the bridged processor both get these settings.
void useTestSettings (gate::GateProcessor& processor)
{
    auto& tree = processor.getParameterTree();
    for (const auto& [id, plain] : { std::pair { "threshold", -30.0f }, std::pair { "lookahead", 5.0f } })
        tree.getParameter (id)->setValueNotifyingHost (tree.getParameter (id)->convertTo0to1 (plain));
}

// Bursts over a floor, so the gate opens and closes within every quantum size tried.
juce::AudioBuffer<float> bursts (int frames, int channels)
{
    auto audio = harness::signal (frames, 0.003f, channels);
    // Bursts are 4000 frames long and start every 11000 frames from 3000. For 48000 frames that
    // gives starts at 3000, 14000, 25000 and 36000.
    for (int start = 3000; start + 4000 < frames; start += 11000)
        for (int c = 0; c < channels; ++c)
            for (int i = start; i < start + 4000; ++i)
                audio.setSample (c, i, 0.4f * (float) std::sin (0.05 * i));
    return audio;
}

// Feeds `input` in quanta of the given sizes, in turn, as PipeWire's cycles would.
juce::AudioBuffer<float> throughBridge (pallix::ProcessingBridge& bridge, const juce::AudioBuffer<float>& input,
                                        std::initializer_list<int> quanta, int outputChannels)
{
    juce::AudioBuffer<float> output (outputChannels, input.getNumSamples());
    auto next = quanta.begin();
    for (int start = 0; start < input.getNumSamples();)
    {
        // The quantum list repeats, and the last block is clipped to what remains. One pass of the
        // list totals 18569 frames, so for 48000 frames, after two passes plus 32, 8192, 256 and
        // 17, the 9000 is cut to 2365.
        const auto count = juce::jmin (*next, input.getNumSamples() - start);
        if (++next == quanta.end())
            next = quanta.begin();
        // Taking the first and last channel makes both array entries channel 0 for mono input, so
        // the two-entry arrays work for one or two channels.
        const float* in[2] = { input.getReadPointer (0, start), input.getReadPointer (input.getNumChannels() - 1, start) };
        float* out[2] = { output.getWritePointer (0, start), output.getWritePointer (outputChannels - 1, start) };
        {
            // The watch covers only the process call, so work done by the test loop itself is not
            // counted.
            const watch::AudioThreadWatch watched;
            bridge.process (in, input.getNumChannels(), out, outputChannels, count);
        }
        start += count;
    }
    return output;
}
} // namespace

TEST (ProcessingBridge, AnyQuantumGivesThePluginsAudioWithoutAllocatingOrLocking)
{
    constexpr int frames = 48000;
    for (const auto channels : { 1, 2 })
    {
        const auto input = bursts (frames, channels);
        gate::GateProcessor reference;
        useTestSettings (reference);
        reference.setNonRealtime (true);
        const auto expected = [&]
        {
            auto layout = reference.getBusesLayout();
            // Gives the reference's main input and output the tested channel count and disables
            // input bus 1, to match what the bridge is prepared with.
            layout.getChannelSet (true, 0) = layout.getChannelSet (false, 0) = juce::AudioChannelSet::canonicalChannelSet (channels);
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
            reference.setBusesLayout (layout);
            harness::prepare (reference, 48000.0, 512);
            return harness::run (reference, input, 512);
        }();

        gate::GateProcessor processor;
        useTestSettings (processor);
        pallix::ProcessingBridge bridge (processor);
        ASSERT_TRUE (bridge.prepare (48000.0, channels));
        // A busy test machine's pause between two calls is no pause in the audio.
        processor.setNonRealtime (true);
        watch::resetCounts();
        const auto output = throughBridge (bridge, input, { 32, 8192, 256, 17, 9000, 1024, 48 }, channels);
        // Neither heap nor a waiting lock, in any quantum.
        EXPECT_EQ (watch::counts().unsafe(), 0) << watch::describeCallSites();
        EXPECT_EQ (bridge.framesProcessed(), frames);

        // A tolerance of 1e-6 allows only float rounding differences between the two block
        // patterns.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                ASSERT_NEAR (output.getSample (c, i), expected.getSample (c, i), 1.0e-6f)
                    << channels << " channels, sample " << i;
    }
}

TEST (ProcessingBridge, WritesSilenceUntilPreparedAndFillsMissingChannels)
{
    gate::GateProcessor processor;
    useTestSettings (processor);
    pallix::ProcessingBridge bridge (processor);
    const auto input = harness::signal (4096, 0.5f, 1);
    juce::AudioBuffer<float> output (2, 4096);
    // Clearing first means the check below shows only that the unprepared bridge wrote nothing but
    // zeros.
    output.clear();
    const float* in[] = { input.getReadPointer (0) };
    float* out[] = { output.getWritePointer (0), output.getWritePointer (1) };
    bridge.process (in, 1, out, 2, 4096);
    EXPECT_EQ (output.getMagnitude (0, 4096), 0.0f);
    EXPECT_EQ (bridge.framesProcessed(), 0);

    // A mono source on a stereo gate: the one channel feeds both.
    ASSERT_TRUE (bridge.prepare (48000.0, 2));
    // Four 4096-frame blocks give the gate time to open; only the last block is left in the buffer
    // to be checked.
    for (int block = 0; block < 4; ++block)
        bridge.process (in, 1, out, 2, 4096);
    EXPECT_GT (output.getMagnitude (0, 4096), 0.1f);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (output.getSample (0, i), output.getSample (1, i));

    // No input this cycle: the gate runs on silence, and no output taker is fine too.
    bridge.process (nullptr, 0, out, 2, 512);
    bridge.process (in, 1, nullptr, 0, 512);
    // 4 × 4096 + 512 + 512 = 17408. The unprepared call is not counted, but both calls with null
    // buffers are.
    EXPECT_EQ (bridge.framesProcessed(), 4 * 4096 + 1024);
}
