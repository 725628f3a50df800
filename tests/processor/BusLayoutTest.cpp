/*
 * Checks the gate's declared buses, which bus layouts the gate and a TestProduct accept, and how a
 * product handles a mono main input beside a sidechain and a layout change between blocks. Every
 * layout comes from the local layout helper, which makes the optional sidechain the second input
 * bus only when one is given. The tests read their results through checkBusesLayoutSupported,
 * processBlock and the product's sawSidechain flag.
 */
#include "gate/GateProcessor.h"
#include "support/TestProduct.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// Set::disabled() and std::nullopt differ here. Set::disabled() still adds a second input bus,
// only switched off, which matches the gate's count of two input buses. std::nullopt leaves a
// layout with a single input bus.
juce::AudioProcessor::BusesLayout layout (Set input, Set output, std::optional<Set> sidechain)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (input);
    if (sidechain)
        l.inputBuses.add (*sidechain);
    l.outputBuses.add (output);
    return l;
}
} // namespace

TEST (BusLayout, GateDeclaresItsThreeBuses)
{
    gate::GateProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    // The sidechain starts disabled, yet it still declares stereo as its default layout.
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabledByDefault());
    EXPECT_EQ (processor.getBus (true, 1)->getDefaultLayout(), Set::stereo());
}

TEST (BusLayout, AcceptedAndRefusedLayouts)
{
    gate::GateProcessor gateProcessor;
    TestProduct monoToStereo { 0, 1.0f, { true, true } };

    struct Case
    {
        const char* what;
        juce::AudioProcessor& processor;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };

    // For the gate, a mono or stereo main with matching input and output widths is accepted, with
    // a sidechain that is off, mono or stereo. A 5.1 bus anywhere, unequal main widths or a
    // disabled output are refused. monoToStereo accepts a mono input feeding a stereo output but
    // still refuses stereo into mono.
    const Case cases[] = {
        { "stereo, sidechain off", gateProcessor, layout (Set::stereo(), Set::stereo(), Set::disabled()), true },
        { "stereo, stereo sidechain", gateProcessor, layout (Set::stereo(), Set::stereo(), Set::stereo()), true },
        { "stereo, mono sidechain", gateProcessor, layout (Set::stereo(), Set::stereo(), Set::mono()), true },
        { "mono, mono sidechain", gateProcessor, layout (Set::mono(), Set::mono(), Set::mono()), true },
        { "5.1 sidechain", gateProcessor, layout (Set::stereo(), Set::stereo(), Set::create5point1()), false },
        { "mono into stereo", gateProcessor, layout (Set::mono(), Set::stereo(), Set::disabled()), false },
        { "stereo into mono", gateProcessor, layout (Set::stereo(), Set::mono(), Set::disabled()), false },
        { "no output", gateProcessor, layout (Set::stereo(), Set::disabled(), Set::disabled()), false },
        { "5.1 main", gateProcessor, layout (Set::create5point1(), Set::create5point1(), Set::disabled()), false },
        { "mono into stereo allowed", monoToStereo, layout (Set::mono(), Set::stereo(), Set::stereo()), true },
        { "stereo into mono never", monoToStereo, layout (Set::stereo(), Set::mono(), Set::disabled()), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.processor.checkBusesLayoutSupported (c.layout), c.accepted) << c.what;
}

TEST (BusLayout, MonoIntoStereoKeepsTheSidechainApartFromTheCopiedChannel)
{
    TestProduct product { 0, 1.0f, { true, true } };
    // A mono main plus a mono sidechain makes two input channels, which matches the two-channel
    // buffer below. Channel 1 enters holding the sidechain (0.75) and must leave holding the
    // copied main input (0.25).
    ASSERT_TRUE (product.setBusesLayout (layout (Set::mono(), Set::stereo(), Set::mono())));
    product.prepareToPlay (48000.0, 16);

    // Buffer channels: 0 = main in / out L, 1 = sidechain in / out R.
    juce::AudioBuffer<float> buffer (2, 16);
    for (int i = 0; i < 16; ++i)
        buffer.setSample (0, i, 0.25f), buffer.setSample (1, i, 0.75f);
    juce::MidiBuffer midi;
    product.processBlock (buffer, midi);

    EXPECT_TRUE (product.sawSidechain);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (buffer.getSample (1, i), 0.25f) << i;
}

// Where the buses lie is kept from the last layout change, so a change must reach the next
// block even when the host does not prepare again.
TEST (BusLayout, ALayoutChangeReachesTheNextBlock)
{
    TestProduct product { 0, 1.0f, { true, false } };
    product.prepareToPlay (48000.0, 16);

    // Sizing the buffer from getTotalNumInputChannels keeps it equal to the current layout: two
    // channels with the sidechain off, three with a mono one, four with a stereo one.
    const auto sidechainSeen = [&product] (int channels) {
        juce::AudioBuffer<float> buffer (channels, 16);
        buffer.clear();
        juce::MidiBuffer midi;
        product.processBlock (buffer, midi);
        return product.sawSidechain;
    };

    // Going off, stereo, mono and off again checks switching the sidechain on, switching it off,
    // and a width change on its own.
    const std::pair<std::optional<Set>, bool> steps[] = {
        { Set::disabled(), false }, { Set::stereo(), true }, { Set::mono(), true }, { Set::disabled(), false }
    };
    for (const auto& [sidechain, seen] : steps)
    {
        ASSERT_TRUE (product.setBusesLayout (layout (Set::stereo(), Set::stereo(), sidechain)));
        // Every step holds a set, so dereferencing sidechain for the failure message always has a
        // value.
        EXPECT_EQ (sidechainSeen (product.getTotalNumInputChannels()), seen) << sidechain->getDescription();
    }
}
