#include "GateRig.h"
#include "gate/dsp/KeyFilter.h"
#include "gate/dsp/Levels.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{
float ratioDb (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in, int channel, int start, int n,
               int latency)
{
    return harness::rmsDb (out, channel, start + latency, n) - harness::rmsDb (in, channel, start, n);
}

juce::AudioBuffer<float> constant (int numSamples, float value, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);
    return buffer;
}

// Changes a parameter the way automation read on the audio thread would, without the
// message-thread listener that would announce a latency change on its own.
void setSilently (gate::GateProcessor& processor, const char* id, float plainValue)
{
    juce::AudioProcessorParameter* parameter = processor.getParameterTree().getParameter (id);
    parameter->setValue (processor.getParameterTree().getParameter (id)->convertTo0to1 (plainValue));
}
} // namespace

TEST (GatePipeline, LatencyFollowsTheLookaheadAndDelaysTheAudioExactly)
{
    struct Case
    {
        float lookaheadMs;
        double rate;
        int latency;
    };
    const Case cases[] = { { 0.0f, 48000.0, 0 }, { 2.0f, 48000.0, 96 }, { 10.0f, 44100.0, 441 }, { 10.0f, 192000.0, 1920 } };

    for (const auto& c : cases)
    {
        GateRig rig (c.rate, 512);
        rig.set ({ { "lookahead", c.lookaheadMs }, { "mix", 0.0f } }).prepare();
        EXPECT_EQ (rig.processor.getLatencySamples(), c.latency) << c.lookaheadMs << " ms at " << c.rate;
        EXPECT_DOUBLE_EQ (rig.processor.getTailLengthSeconds(), c.latency / c.rate);

        // At mix 0 the output is the input, delayed by exactly the reported latency.
        const auto input = harness::signal (4096, 0.5f);
        const auto output = rig.run (input);
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (output.getSample (1, i), i < c.latency ? 0.0f : input.getSample (1, i - c.latency)) << i;
    }
}

// The dry line is sized from the rate at each prepare: at the longest lookahead, at rates far
// above the usual ones and back down, bypass still plays the input delayed by the latency.
TEST (GatePipeline, BypassStaysAlignedAtTheLongestLookaheadAtAnyRate)
{
    GateRig rig (8000.0, 512);
    rig.set ({ { "lookahead", 10.0f }, { "bypass", 1.0f } });

    for (const auto rate : { 8000.0, 44100.0, 384000.0, 2822400.0, 48000.0, 22050.0 })
    {
        rig.sampleRate = rate;
        rig.prepare();
        const auto latency = rig.processor.getLatencySamples();
        EXPECT_NEAR (latency, rate / 100.0, 1.0) << rate;

        const auto input = harness::signal (latency + 2048, 0.5f);
        const auto output = rig.run (input);
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (0, i), i < latency ? 0.0f : input.getSample (0, i - latency)) << i << " at " << rate;
    }
}

TEST (GatePipeline, TheGateOpensTheLookaheadAheadOfTheTransient)
{
    struct Case
    {
        float lookaheadMs;
        int latency;
        float firstSampleGainDb; // attack 0.5 ms = 24 samples, from -40 dB
    };
    const Case cases[] = { { 0.0f, 0, -40.0f * std::exp (-1.0f / 24.0f) }, { 2.0f, 96, -40.0f * std::exp (-97.0f / 24.0f) } };

    for (const auto& c : cases)
    {
        GateRig rig;
        rig.set ("lookahead", c.lookaheadMs).prepare();
        const auto input = concatenate (constant (1000, 0.0f), constant (2000, 0.5f));
        const auto output = rig.run (input);

        EXPECT_EQ (output.getSample (0, 999 + c.latency), 0.0f);
        EXPECT_NEAR (gate::levelToDb (output.getSample (0, 1000 + c.latency) / 0.5f), c.firstSampleGainDb, 0.01f)
            << c.lookaheadMs;
    }
}

TEST (GatePipeline, ALookaheadChangeCrossfadesWithoutAStepAndReportsTheNewLatency)
{
    GateRig rig;
    rig.prepare();
    ASSERT_EQ (rig.processor.getLatencySamples(), 96);

    const auto input = harness::sine (48000, 48000.0, 200.0, 0.5f);
    const int change = 24064; // a block boundary
    const auto output = rig.run (input, [&] (int start) {
        if (start == change)
            setSilently (rig.processor, "lookahead", 6.0f);
    });

    EXPECT_EQ (rig.processor.getLatencySamples(), 288);

    // Without the crossfade the change would jump by up to the full swing of the sine.
    const auto largestStepOfTheSine = 0.5f * juce::MathConstants<float>::twoPi * 200.0f / 48000.0f;
    auto largestStep = 0.0f;
    for (int i = change - 100; i < change + 600; ++i)
        largestStep = juce::jmax (largestStep, std::abs (output.getSample (0, i) - output.getSample (0, i - 1)));
    EXPECT_LT (largestStep, largestStepOfTheSine * 1.4f);

    // 10 ms later the new delay holds exactly (the gate is wide open by now).
    for (int i = change + 480; i < 48000; ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i - 288)) << i;
}

TEST (GatePipeline, ListenPlaysTheFilteredKeyDelayedAndScaledByTheOutputOnly)
{
    GateRig rig;
    // A shut gate and a half mix would both show if they applied to the listened key.
    rig.set ({ { "scLowCut", 500.0f }, { "output", 6.0f }, { "threshold", 0.0f }, { "range", 80.0f }, { "mix", 50.0f } })
        .prepare();
    const auto outputGain = gate::dbToGain (rig.processor.getGateParameters().output->get());

    const auto input = harness::signal (12000, 0.5f);
    const int change = 4096;
    const auto output = rig.run (input, [&] (int start) {
        if (start == change)
            rig.set ("listen", 1.0f);
    });

    gate::KeyFilter reference (gate::KeyFilter::Type::lowCut);
    reference.prepare (48000.0);
    reference.setCutoff (rig.processor.getGateParameters().scLowCut->get());
    std::vector<float> key (input.getReadPointer (0), input.getReadPointer (0) + 12000);
    float* keyChannel[1] = { key.data() };
    reference.process (keyChannel, 1, 12000);

    // 15 ms after the switch (720 samples) the output is all key; halfway it is half of each.
    for (int i = change + 721; i < 12000; ++i)
        ASSERT_NEAR (output.getSample (0, i), key[(size_t) (i - 96)] * outputGain, 1e-6f) << i;

    const auto halfway = change + 359;
    const auto gated = input.getSample (0, halfway - 96) * (gate::dbToGain (-80.0f) * 0.5f + 0.5f) * outputGain;
    EXPECT_NEAR (output.getSample (0, halfway), 0.5f * (key[(size_t) (halfway - 96)] * outputGain + gated), 1e-4f);
}

TEST (GatePipeline, MixBlendsTheAlignedDryIntoTheShutGate)
{
    struct Case
    {
        float mix, expectedDb, tolerance;
    };
    const Case cases[] = { { 0.0f, 0.0f, 1e-5f }, { 50.0f, -6.02f, 0.01f }, { 100.0f, -80.0f, 0.01f } };

    for (const auto& c : cases)
    {
        GateRig rig;
        rig.set ({ { "threshold", 0.0f }, { "range", 80.0f }, { "mix", c.mix } }).prepare();
        const auto input = harness::sine (9600, 48000.0, 1000.0, 0.1f);
        const auto output = rig.run (input);
        EXPECT_NEAR (ratioDb (output, input, 0, 2400, 4800, 96), c.expectedDb, c.tolerance) << c.mix;
    }
}

TEST (GatePipeline, OutputGainGlidesInAStraightLineOfDecibelsOver50ms)
{
    GateRig rig;
    rig.set ({ { "lookahead", 0.0f }, { "mix", 0.0f }, { "output", -24.0f } }).prepare();
    const int change = 4608;
    const auto input = constant (9600, 0.25f);
    const auto output = rig.run (input, [&] (int start) {
        if (start == change)
            rig.set ("output", 24.0f);
    });

    const auto db = [&] (int i) { return gate::levelToDb (output.getSample (0, i) / 0.25f); };
    EXPECT_NEAR (db (change - 1), -24.0f, 1e-4f);
    for (int k = 0; k < 2400; ++k)
        ASSERT_NEAR (db (change + k), -24.0f + 48.0f * (float) (k + 1) / 2400.0f, 0.01f) << k;
    EXPECT_NEAR (db (9599), 24.0f, 1e-4f);
}

TEST (GatePipeline, KeySourceDecidesWhoOpensTheGate)
{
    using Style = gate::Style;
    struct Case
    {
        const char* name;
        Style style;
        bool external;
        float level, expectedDb;
    };
    // No sidechain bus is connected here.
    const Case cases[] = {
        { "keyless ducker never ducks", Style::ducker, true, 0.5f, 0.0f },
        { "keyless classic opens on its own input", Style::classic, true, 0.5f, 0.0f },
        { "keyless classic shuts on its own input", Style::classic, true, 0.001f, -40.0f },
        { "internal ducker ducks on its input", Style::ducker, false, 0.5f, -40.0f },
    };

    for (const auto& c : cases)
    {
        GateRig rig;
        rig.set ({ { "style", (float) c.style }, { "externalSc", c.external ? 1.0f : 0.0f } }).prepare();
        const auto input = harness::signal (24000, c.level);
        const auto output = rig.run (input);
        EXPECT_NEAR (ratioDb (output, input, 1, 12000, 11000, 96), c.expectedDb, 0.05f) << c.name;
    }
}

TEST (GatePipeline, AMonoSidechainKeysBothChannels)
{
    GateRig rig;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() };
    layout.outputBuses = { juce::AudioChannelSet::stereo() };
    ASSERT_TRUE (rig.processor.setBusesLayout (layout));
    rig.set ("externalSc", 1.0f).prepare();

    // Quiet main channels that could never open the gate; a loud key on the one sidechain channel.
    auto input = harness::signal (24000, 0.001f, 3);
    input.applyGain (2, 0, 24000, 500.0f);
    const auto output = rig.run (input);

    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (ratioDb (output, input, c, 12000, 11000, 96), 0.0f, 0.05f) << c;
}

// The key's channels are cleaned only while the external key is on: a sample that is not a
// number or is infinite counts as a silent one, whether the key around it holds the gate shut or
// open. Off, the gate never reads them, so whatever they hold cannot reach the output.
TEST (GatePipeline, ABadKeyIsCleanedWhenUsedAndIgnoredWhenNot)
{
    const auto withKey = [] (float keySample, float around) {
        auto input = harness::signal (12000, 0.001f, 4);
        for (int c = 2; c < 4; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (c, i, i % 97 == 0 ? keySample : around);
        return input;
    };

    for (const auto external : { true, false })
    {
        const auto run = [external] (const juce::AudioBuffer<float>& input) {
            GateRig rig (48000.0, 512, true);
            rig.set ("externalSc", external ? 1.0f : 0.0f).prepare();
            return rig.run (input);
        };

        for (const auto around : { 0.0f, 0.5f })
        {
            const auto silent = run (withKey (0.0f, around));
            for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity() })
            {
                const auto output = run (withKey (bad, around));
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < output.getNumSamples(); ++i)
                        ASSERT_EQ (output.getSample (c, i), silent.getSample (c, i))
                            << "external " << external << ", key " << around << " around " << bad << ", sample " << i;
            }
        }
    }

    // A loud sample where the bad ones were opens the shut gate: the comparison above would see it.
    GateRig rig (48000.0, 512, true);
    rig.set ("externalSc", 1.0f).prepare();
    const auto input = withKey (0.5f, 0.0f);
    EXPECT_GT (ratioDb (rig.run (input), input, 0, 6000, 6000, 96), -6.0f);
}

TEST (GatePipeline, ReleaseAtItsMinimumMeansAutoReleaseWhateverTheFlagSays)
{
    struct Case
    {
        float releaseMs;
        bool gentle; // closing with auto release after 2 s open takes 600 ms
    };
    const Case cases[] = { { 5.0f, true }, { 6.0f, false } };

    for (const auto& c : cases)
    {
        GateRig rig;
        rig.set ({ { "release", c.releaseMs }, { "autoRelease", 0.0f } }).prepare();
        const auto input = concatenate (harness::signal (96000, 0.5f), harness::signal (24000, 0.001f));
        const auto output = rig.run (input);

        // 130 … 150 ms after the key fell: closed about 90 ms before (window, then 40 ms hold).
        const auto db = ratioDb (output, input, 0, 96000 + 6240, 960, 96);
        if (c.gentle)
            EXPECT_GT (db, -12.0f);
        else
            EXPECT_LT (db, -39.0f);
    }
}

TEST (GatePipeline, ComingBackFromBypassStartsShutOrUnducked)
{
    using Style = gate::Style;
    struct Case
    {
        Style style;
        float expectedDb; // the gain on quiet input right after the bypass
    };
    // Before the bypass the loud input held a gate open and a ducker down.
    const Case cases[] = { { Style::classic, -40.0f }, { Style::ducker, 0.0f } };

    for (const auto& c : cases)
    {
        GateRig rig;
        rig.set ("style", (float) c.style).prepare();
        const auto input = concatenate (harness::signal (24064, 0.5f), harness::signal (24000, 0.001f));
        // Bypassed long enough to finish its 30 ms ramp, so the DSP stops running.
        const auto output = rig.run (input, [&] (int start) {
            if (start == 12288)
                rig.set ("bypass", 1.0f);
            if (start == 24064)
                rig.set ("bypass", 0.0f);
        });

        // After the warm-up (the latency, then a 30 ms fade from dry), within the old hold.
        EXPECT_NEAR (ratioDb (output, input, 0, 24064 + 1700, 200, 96), c.expectedDb, 0.5f) << (int) c.style;
    }
}

TEST (GatePipeline, OneBlockRunsWithOneValueOfEachParameter)
{
    // The host hears of the new latency in the middle of the block that found it; here it
    // answers by switching the style, as an automation thread might at that very moment.
    struct StyleFlipOnLatency : juce::AudioProcessorListener
    {
        explicit StyleFlipOnLatency (gate::GateProcessor& p) : processor (p) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                setSilently (processor, "style", (float) gate::Style::ducker);
        }
        gate::GateProcessor& processor;
    };

    // No sidechain: a keyless ducker never ducks, and a gate opens on the loud input.
    GateRig rig;
    rig.set ({ { "externalSc", 1.0f }, { "style", (float) gate::Style::classic }, { "lookahead", 0.0f } }).prepare();
    StyleFlipOnLatency flip (rig.processor);
    const int change = 4 * rig.blockSize;

    const auto output = rig.run (constant (8 * rig.blockSize, 0.5f), [&] (int start) {
        if (start == change)
        {
            rig.processor.addListener (&flip);
            setSilently (rig.processor, "lookahead", 2.0f);
        }
        if (start == change + rig.blockSize)
            rig.processor.removeListener (&flip);
    });

    // The block that read "Classic" keys and gates as Classic to its end: wide open. Mixing
    // the Classic key with the Ducker's gain would duck on its own input.
    for (int i = rig.blockSize; i < change + rig.blockSize; ++i)
        ASSERT_EQ (output.getSample (0, i), 0.5f) << i;
}

// The dry path glides to a new lookahead with the gate: at Mix 0 the gate's output is its
// delayed input, so Delta (wet minus dry) is silence once both lines have moved, and bypass
// plays the input at the new latency.
TEST (GatePipeline, TheDryPathFollowsALookaheadChangeInDeltaAndBypass)
{
    struct Case
    {
        const char* name;
        bool delta, bypass, fromMessageThread;
    };
    const Case cases[] = { { "Delta, automated", true, false, false },
                           { "Delta, from the editor", true, false, true },
                           { "bypass, automated", false, true, false } };

    for (const auto& c : cases)
    {
        GateRig rig;
        rig.set ({ { "mix", 0.0f }, { "lookahead", 2.0f }, { "bypass", c.bypass ? 1.0f : 0.0f } });
        rig.processor.setDelta (c.delta);
        rig.prepare();

        const auto input = harness::signal (24000, 0.5f);
        const int change = 8192; // a block boundary, long after the bypass ramp
        const auto output = rig.run (input, [&] (int start) {
            if (start != change)
                return;
            if (c.fromMessageThread)
                rig.set ("lookahead", 6.0f);
            else
                setSilently (rig.processor, "lookahead", 6.0f);
        });
        EXPECT_EQ (rig.processor.getLatencySamples(), 288) << c.name;

        // Both lines cross over within 10 ms (480 samples) of the block that finds the change.
        for (int i = change + rig.blockSize + 480; i < input.getNumSamples(); ++i)
        {
            const auto expected = c.delta ? 0.0f : input.getSample (0, i - 288);
            ASSERT_NEAR (output.getSample (0, i), expected, 1.0e-6f) << c.name << ", sample " << i;
        }
    }
}

// A latency found on the audio thread reaches the host through the message thread's timer,
// never from the audio thread itself.
TEST (GatePipeline, AnAutomatedLookaheadReachesTheHostFromTheMessageThread)
{
    struct HostSide : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                heard.push_back ({ processor->getLatencySamples(), juce::MessageManager::existsAndIsCurrentThread() });
        }
        std::vector<std::pair<int, bool>> heard; // the latency, and whether on the message thread
    };

    GateRig rig;
    rig.prepare();
    ASSERT_EQ (rig.processor.getLatencySamples(), 96);
    HostSide host;
    rig.processor.addListener (&host);

    std::thread audio ([&] {
        setSilently (rig.processor, "lookahead", 6.0f);
        rig.run (harness::signal (4096, 0.5f));
    });
    audio.join();
    EXPECT_TRUE (host.heard.empty()) << "the audio thread told the host itself";

    // The timer's period is 30 ms; a busy machine may hold the message thread far longer.
    runMessagesUntil ([&] { return ! host.heard.empty(); }, 10000);
    rig.processor.removeListener (&host);

    ASSERT_EQ (host.heard.size(), 1u);
    EXPECT_EQ (host.heard[0].first, 288);
    EXPECT_TRUE (host.heard[0].second);
}

// Each key filter recomputes whenever its cutoff moves inside its range, not only when it
// enters or leaves the path: heard through Listen, the key after the move is the key of a gate
// that had the new cutoff all along, whatever the block size.
TEST (GatePipeline, EveryMoveOfAKeyFilterChangesWhatTheKeyPasses)
{
    struct Case
    {
        const char* filter;
        float from, to;
    };
    const Case cases[] = { { "scLowCut", 100.0f, 300.0f },
                           { "scLowCut", 1200.0f, 150.0f },
                           { "scHighCut", 5000.0f, 1000.0f },
                           { "scHighCut", 400.0f, 3000.0f } };
    const auto input = harness::signal (14400, 0.5f);
    const int change = 4800;

    for (const auto blockSize : { 1, 37, 512, 4096 })
        for (const auto& c : cases)
        {
            const auto listenThrough = [&] (float cutoff, bool moves) {
                GateRig rig (48000.0, blockSize);
                rig.set ({ { "listen", 1.0f }, { "lookahead", 0.0f }, { c.filter, cutoff } }).prepare();
                return rig.run (input, [&] (int start) {
                    if (moves && start <= change && change < start + blockSize)
                        setSilently (rig.processor, c.filter, c.to);
                });
            };
            const auto moved = listenThrough (c.from, true);
            const auto alwaysThere = listenThrough (c.to, false);
            const auto neverMoved = listenThrough (c.from, false);

            // 50 ms after the move, what the filter held from before has died away.
            const int settled = change + blockSize + 2400;
            const auto n = input.getNumSamples() - settled;
            juce::AudioBuffer<float> difference (1, n), apart (1, n);
            for (int i = 0; i < n; ++i)
            {
                difference.setSample (0, i, moved.getSample (0, settled + i) - alwaysThere.getSample (0, settled + i));
                apart.setSample (0, i, neverMoved.getSample (0, settled + i) - alwaysThere.getSample (0, settled + i));
            }
            const auto keyDb = harness::rmsDb (alwaysThere, 0, settled, n);
            // The two cutoffs pass clearly different keys, and the moved filter passes the new one.
            EXPECT_GT (harness::rmsDb (apart, 0, 0, n) - keyDb, -30.0f) << c.filter << " " << c.from;
            EXPECT_LT (harness::rmsDb (difference, 0, 0, n) - keyDb, -100.0f)
                << c.filter << " from " << c.from << " to " << c.to << " Hz in blocks of " << blockSize;
        }
}

// Hold and release apply from the close after they change, even while nothing else moves.
TEST (GatePipeline, ReleaseOrHoldChangedAloneWhileOpenShapesTheNextClose)
{
    struct Case
    {
        const char* parameter;
        float from, to;
    };
    const Case cases[] = { { "release", 100.0f, 800.0f }, { "release", 800.0f, 20.0f },
                           { "hold", 10.0f, 300.0f },     { "hold", 300.0f, 1.0f } };
    const auto input = concatenate (harness::signal (24000, 0.5f), harness::signal (48000, 0.001f));
    const int change = 12288; // the gate is open; the key falls at 24000

    for (const auto& c : cases)
    {
        const auto close = [&] (float value, bool changes) {
            GateRig rig;
            rig.set ({ { "autoRelease", 0.0f }, { c.parameter, value } }).prepare();
            return rig.run (input, [&] (int start) {
                if (changes && start == change)
                    setSilently (rig.processor, c.parameter, c.to);
            });
        };
        const auto changed = close (c.from, true);
        const auto setBefore = close (c.to, false);
        const auto unchanged = close (c.from, false);

        auto differsFromUnchanged = false;
        for (int i = change; i < input.getNumSamples(); ++i)
        {
            ASSERT_EQ (changed.getSample (0, i), setBefore.getSample (0, i)) << c.parameter << " " << c.from << ", " << i;
            differsFromUnchanged = differsFromUnchanged || changed.getSample (0, i) != unchanged.getSample (0, i);
        }
        EXPECT_TRUE (differsFromUnchanged) << c.parameter << " " << c.from;
    }
}
