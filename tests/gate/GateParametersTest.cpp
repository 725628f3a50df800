/*
 * Checks the gate's parameter surface from the host's side: the seventeen parameters in host order
 * with their IDs, names, version hint, automatable flag, ranges and defaults; where the middle of
 * each normalised range lands; that every kind of value change moves the change count the audio
 * block reads; and that the reported name, latency and tail follow the lookahead. Each test builds
 * its own processor, so nothing carries over from one to the next.
 */
#include "gate/GateProcessor.h"

#include <gtest/gtest.h>

TEST (GateParameters, SeventeenInHostOrderWithRangesAndDefaults)
{
    gate::GateProcessor processor;

    // One row per parameter in host order. min and max are compared with the normalisable range's
    // ends, and defaultValue is compared in plain units.
    struct Expected
    {
        const char* id;
        const char* name;
        float min, max, defaultValue;
        bool automatable;
    };

    // Position is part of the contract: row i is checked against list[i], and row 16 must also be
    // the processor's bypass parameter.
    const Expected expected[] = {
        { "threshold", "Threshold", -80.0f, 0.0f, -40.0f, true },
        { "range", "Range", 0.0f, 80.0f, 40.0f, true },
        { "ratio", "Ratio", 1.1f, 20.0f, 3.0f, true },
        { "hysteresis", "Hysteresis", 0.0f, 20.0f, 4.0f, true },
        { "attack", "Attack", 0.01f, 100.0f, 0.5f, true },
        { "hold", "Hold", 0.1f, 1000.0f, 40.0f, true },
        { "release", "Release", 5.0f, 3000.0f, 150.0f, true },
        { "lookahead", "Lookahead", 0.0f, 10.0f, 2.0f, false },
        { "scLowCut", "SC Low Cut", 20.0f, 2000.0f, 20.0f, true },
        { "scHighCut", "SC High Cut", 60.0f, 20000.0f, 20000.0f, true },
        { "style", "Style", 0.0f, 2.0f, 0.0f, true },
        { "externalSc", "External Sidechain", 0.0f, 1.0f, 0.0f, true },
        { "listen", "SC Listen", 0.0f, 1.0f, 0.0f, true },
        { "autoRelease", "Auto Release", 0.0f, 1.0f, 0.0f, false },
        { "mix", "Mix", 0.0f, 100.0f, 100.0f, true },
        { "output", "Output", -24.0f, 24.0f, 0.0f, true },
        { "bypass", "Bypass", 0.0f, 1.0f, 0.0f, true },
    };

    const auto& list = processor.getParameters();
    // ASSERT rather than EXPECT, so a shorter list stops the test before the loop indexes past its
    // end.
    ASSERT_EQ (list.size(), 17);

    for (int i = 0; i < 17; ++i)
    {
        const auto& e = expected[i];
        // dynamic_cast gives null for a parameter that is not ranged, and ASSERT_NE then stops
        // before it is dereferenced.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (list[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), juce::String (e.id)) << i;
        // Asking for up to 100 characters returns even the longest names, such as "External
        // Sidechain", unshortened.
        EXPECT_EQ (p->getName (100), juce::String (e.name)) << e.id;
        EXPECT_EQ (p->getVersionHint(), 1) << e.id;
        EXPECT_EQ (p->isAutomatable(), e.automatable) << e.id;
        EXPECT_NEAR (p->getNormalisableRange().start, e.min, 1.0e-6f) << e.id;
        EXPECT_NEAR (p->getNormalisableRange().end, e.max, 1.0e-6f) << e.id;
        // getDefaultValue is normalised, so converting it back lets the table hold defaults in dB,
        // ms and Hz. The looser 1e-4 tolerance absorbs round-trip error on skewed ranges.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue, 1.0e-4f) << e.id;
    }

    // Compares pointers, so the bypass the processor reports must be the very object in the last
    // slot.
    EXPECT_EQ (processor.getBypassParameter(), list[16]);
}

TEST (GateParameters, MappingsPutTheMiddleWhereTheyShould)
{
    gate::GateProcessor processor;
    auto& tree = processor.getParameterTree();

    struct Case
    {
        const char* id;
        float middle;
    };
    // Lookahead is 10·p²; log ranges sit at the geometric mean.
    const Case cases[] = { { "lookahead", 2.5f },
                           { "ratio", std::sqrt (1.1f * 20.0f) },
                           { "release", std::sqrt (5.0f * 3000.0f) },
                           { "scHighCut", std::sqrt (60.0f * 20000.0f) },
                           { "threshold", -40.0f },
                           { "output", 0.0f } };

    // Threshold and output are linear, so their middles are plain midpoints: (-80 + 0) / 2 = -40
    // and (-24 + 24) / 2 = 0. The tolerance is 0.1% of the middle plus 1e-4, which keeps a margin
    // even at 0. For release, sqrt(15000) ≈ 122.47 gives about 0.1226.
    for (const auto& c : cases)
        EXPECT_NEAR (tree.getParameter (c.id)->convertFrom0to1 (0.5f), c.middle, 1.0e-3f * std::abs (c.middle) + 1.0e-4f)
            << c.id;

    auto* style = tree.getParameter ("style");
    // Plain 2 maps to the third choice, and getText on its normalised value must give the label
    // "Ducker".
    EXPECT_EQ (style->getText (style->convertTo0to1 (2.0f), 0), "Ducker");
}

// A block skips reading the parameters while their change count stands still, so a change that
// did not move it would never reach the DSP, however it was made.
TEST (GateParameters, EveryChangeMovesTheCountTheBlockReads)
{
    gate::GateProcessor processor;
    const auto& params = processor.getGateParameters();
    // changeCount returns an optional, and the comparisons below mean nothing unless it holds a
    // value.
    ASSERT_TRUE (params.changeCount().has_value());

    for (size_t i = 0; i < params.all.size(); ++i)
    {
        auto* parameter = params.all[i];
        const auto before = params.changeCount();
        // Picks the far end of the range from where the value sits, so the silent set is always a
        // real change: below 0.5 goes to 1, at or above 0.5 goes to 0.
        const auto target = parameter->getValue() < 0.5f ? 1.0f : 0.0f;
        parameter->setValue (target); // as a host may, without notifying anyone
        EXPECT_NE (params.changeCount(), before) << gate::parameterTable[i].id;
        // read() is indexed like parameterTable and must show the new plain value right after a
        // set that notified nobody.
        EXPECT_FLOAT_EQ (params.read()[i], parameter->convertFrom0to1 (target)) << gate::parameterTable[i].id;

        const auto afterPlainSet = params.changeCount();
        // 0.5 differs from both 0 and 1, so this notifying set is a real change as well.
        parameter->setValueNotifyingHost (0.5f);
        EXPECT_NE (params.changeCount(), afterPlainSet) << gate::parameterTable[i].id;
    }
}

TEST (GateProcessorIdentity, NameAndLatencyFollowLookahead)
{
    gate::GateProcessor processor;
    EXPECT_EQ (processor.getName(), "Pallix Noise Gate");
    EXPECT_EQ (processor.getProductIdentifier(), "Gate");

    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    // The default 2 ms lookahead at 48000 Hz is 0.002 × 48000 = 96 samples, and the tail is that
    // delay in seconds.
    EXPECT_EQ (processor.getLatencySamples(), 96);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 96.0 / 48000.0);

    auto* lookahead = processor.getParameterTree().getParameter ("lookahead");
    lookahead->setValueNotifyingHost (lookahead->convertTo0to1 (10.0f));
    // 10 ms at 48000 Hz is 480 samples. It is read straight after the set, with no new prepare in
    // between.
    EXPECT_EQ (processor.requiredLatency(), 480);
    lookahead->setValueNotifyingHost (lookahead->convertTo0to1 (0.0f));
    EXPECT_EQ (processor.requiredLatency(), 0);
}
