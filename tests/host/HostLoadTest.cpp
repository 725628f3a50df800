#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace
{
// The built module binary sits at "<bundle>/Contents/<architecture>/<name>.so"; PALLIX_VST3_BUNDLE
// names another bundle instead, such as the one a package installed.
juce::String vst3Bundle()
{
    if (const auto* named = std::getenv ("PALLIX_VST3_BUNDLE"); named != nullptr && *named != 0)
        return juce::String::fromUTF8 (named);
    return juce::File (PALLIX_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
}

const juce::String bundlePath = vst3Bundle();

// The plug-in announces latency changes through the host's message thread, as real hosts run it.
void letTheHostCatchUp()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

struct HostedGate : ::testing::Test
{
    static void SetUpTestSuite()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundlePath);
        ASSERT_EQ (found.size(), 1) << bundlePath;
        description = new juce::PluginDescription (*found[0]);
    }

    static void TearDownTestSuite()
    {
        delete description;
        description = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE (description, nullptr);
        instance = createInstance();
        ASSERT_NE (instance, nullptr);
    }

    static std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::VST3PluginFormat format;
        juce::String error;
        auto created = format.createInstanceFromDescription (*description, 48000.0, 512, error);
        EXPECT_NE (created, nullptr) << error;
        return created;
    }

    // A new instance given what the host saves of the current one, as a project reopens.
    std::unique_ptr<juce::AudioPluginInstance> reopenFromHostState()
    {
        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        auto reopened = createInstance();
        if (reopened != nullptr)
        {
            reopened->setStateInformation (saved.getData(), (int) saved.getSize());
            letTheHostCatchUp();
        }
        return reopened;
    }

    static juce::PluginDescription* description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

juce::PluginDescription* HostedGate::description = nullptr;


bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace

TEST_F (HostedGate, IdentityAsTheHostSeesIt)
{
    EXPECT_EQ (description->name, "Pallix Noise Gate");
    EXPECT_EQ (description->manufacturerName, "Ferrin Engineering");
    EXPECT_EQ (description->version, "1.0.12");
    EXPECT_EQ (description->category, "Fx|Fx|Dynamics");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (instance->getName(), "Pallix Noise Gate");
}

TEST_F (HostedGate, SeventeenParametersInOrderWithTextsAndFlags)
{
    struct Expected
    {
        const char* name;
        bool automatable;
        float plain;      // a value to show, in the parameter's own units
        const char* text; // and how it shows
    };
    // Normalised positions are computed by the plug-in, so the host sees each text as typed back.
    const Expected expected[] = {
        { "Threshold", true, -40.0f, "-40.0 dB" }, { "Range", true, 40.0f, "40.0 dB" },
        { "Ratio", true, 3.0f, "3 : 1" },          { "Hysteresis", true, 4.0f, "4.0 dB" },
        { "Attack", true, 0.5f, "0.50 ms" },       { "Hold", true, 40.0f, "40.0 ms" },
        { "Release", true, 150.0f, "150 ms" },     { "Lookahead", false, 2.0f, "2.00 ms" },
        { "SC Low Cut", true, 20.0f, "20.0 Hz" },  { "SC High Cut", true, 20000.0f, "20.0 kHz" },
        { "Style", true, 0.0f, "Classic" },        { "External Sidechain", true, 0.0f, "Off" },
        { "SC Listen", true, 0.0f, "Off" },        { "Auto Release", false, 0.0f, "Off" },
        { "Mix", true, 100.0f, "100%" },           { "Output", true, 0.0f, "0.0 dB" },
        { "Bypass", true, 0.0f, "Off" },
    };

    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 17);
    for (int i = 0; i < 17; ++i)
    {
        auto* p = parameters[i];
        EXPECT_EQ (p->getName (100), juce::String (expected[i].name)) << i;
        EXPECT_EQ (p->isAutomatable(), expected[i].automatable) << expected[i].name;
        // Every parameter is at its default here, and the defaults are the values above.
        EXPECT_EQ (p->getCurrentValueAsText(), juce::String (expected[i].text)) << expected[i].name;
    }

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_EQ (bypass, parameters[16]);
}

TEST_F (HostedGate, BusesAndLatency)
{
    ASSERT_EQ (instance->getBusCount (true), 2);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getBus (true, 0)->getNumberOfChannels(), 2);
    EXPECT_EQ (instance->getBus (false, 0)->getNumberOfChannels(), 2);

    instance->prepareToPlay (48000.0, 512);
    letTheHostCatchUp();
    EXPECT_EQ (instance->getLatencySamples(), 96);
}

TEST_F (HostedGate, SurvivesWhatDemandingHostsDo)
{
    instance->prepareToPlay (48000.0, 512);
    // Prepared again at another rate without a release in between. JUCE's VST3 client copies
    // into buffers sized by the prepared maximum, so a host may not exceed it: blocks longer
    // than prepared are covered on the processor itself.
    instance->prepareToPlay (44100.0, 4096);
    letTheHostCatchUp();
    const auto latency = instance->getLatencySamples();
    EXPECT_EQ (latency, 88);

    const auto channels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    const auto input = harness::signal (44100, 0.5f, channels);
    juce::AudioBuffer<float> output (channels, input.getNumSamples());
    output.makeCopyOf (input);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (channels, 0);
    instance->processBlock (empty, midi);

    // Odd sizes: one sample, the largest, a few, the usual ones.
    const int sizes[] = { 1, 4096, 3, 2048, 512, 1, 4096 };
    int start = 0;
    for (int index = 0; start < input.getNumSamples(); ++index)
    {
        const auto n = juce::jmin (sizes[index % 7], input.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), channels, start, n);
        instance->processBlock (block, midi);
        start += n;
    }

    EXPECT_TRUE (allFinite (output));
    EXPECT_EQ (harness::latencyOf (input, output, 200), latency);
}

namespace
{
// The plug-in's own blob inside the host's VST3 state ("IComponent", base64).
std::unique_ptr<juce::XmlElement> pluginStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock component;
    component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}

void setPluginState (juce::AudioPluginInstance& plugin, const juce::XmlElement& pluginState)
{
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (pluginState, component);

    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (head, hostState);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}
} // namespace

TEST_F (HostedGate, StateSurvivesIntoANewInstance)
{
    auto& parameters = instance->getParameters();
    juce::Random random (7);
    for (auto* parameter : parameters)
    {
        // Switches and choices hold only their steps.
        const auto steps = parameter->getNumSteps();
        const auto v = random.nextFloat();
        parameter->setValueNotifyingHost (steps <= 3 ? std::round (v * (float) (steps - 1)) / (float) (steps - 1) : v);
    }
    parameters[6]->setValueNotifyingHost (0.3f); // "release" above its minimum, so it stays where it was put
    letTheHostCatchUp();

    // What a session leaves behind besides the parameters: a preset name and a B slot.
    auto saved = pluginStateOf (*instance);
    ASSERT_NE (saved, nullptr);
    saved->setAttribute ("presetName", "Tight Kick");
    auto* ab = saved->getChildByName ("AB_COMPARE");
    ASSERT_NE (ab, nullptr);
    ab->setAttribute ("active", 1);
    auto* slotA = ab->createNewChildElement ("SNAPSHOT");
    slotA->createNewChildElement ("PARAM")->setAttribute ("id", "mix");
    slotA->getChildElement (0)->setAttribute ("value", 33.0);
    setPluginState (*instance, *saved);
    letTheHostCatchUp();

    const auto restored = reopenFromHostState();
    ASSERT_NE (restored, nullptr);

    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_FLOAT_EQ (restored->getParameters()[i]->getValue(), parameters[i]->getValue()) << parameters[i]->getName (50);

    const auto original = pluginStateOf (*instance);
    const auto copy = pluginStateOf (*restored);
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getStringAttribute ("presetName"), "Tight Kick");
    EXPECT_EQ (copy->getChildByName ("AB_COMPARE")->getIntAttribute ("active"), 1);
    EXPECT_EQ (copy->getChildByName ("AB_COMPARE")->getChildByName ("SNAPSHOT")->getChildElement (0)->getDoubleAttribute ("value"), 33.0);
    EXPECT_TRUE (copy->isEquivalentTo (original.get(), false));
}

// The host opens the editor through the module's own view, at the editor's design size, and
// closes it again while the processor lives on. Under Wine this needs its X11 driver on a display.
TEST_F (HostedGate, OpensAndClosesTheEditor)
{
    ASSERT_TRUE (instance->hasEditor());
    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        letTheHostCatchUp();
        EXPECT_EQ (editor->getWidth(), 820);
        EXPECT_EQ (editor->getHeight(), 620);
        instance->editorBeingDeleted (editor.get());
    }
}

// With External SC on, a key sample that is not a number or is infinite reaches the gate as a
// silent one: a shut gate stays shut, exactly as with silence there.
TEST_F (HostedGate, ABadKeySampleActsAsSilenceWithTheExternalKeyOn)
{
    const auto gateWithKey = [] (float keySample) {
        auto plugin = createInstance();
        EXPECT_TRUE (plugin->enableAllBuses());
        for (auto* parameter : plugin->getParameters())
            if (parameter->getName (64) == "External Sidechain")
                parameter->setValueNotifyingHost (1.0f);
        plugin->prepareToPlay (48000.0, 512);
        letTheHostCatchUp();

        // Main input well under the threshold; the key silent but for one sample in 97.
        auto input = harness::signal (24000, 0.003f, 4);
        for (int c = 2; c < 4; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (c, i, i % 97 == 0 ? keySample : 0.0f);
        return harness::run (*plugin, input, 512);
    };

    const auto silent = gateWithKey (0.0f);
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() })
    {
        const auto output = gateWithKey (bad);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), silent.getSample (c, i)) << bad << ", channel " << c << ", sample " << i;
    }

    // A loud sample there instead opens the gate, so a bad one taken for loud would show.
    const auto opened = gateWithKey (0.5f);
    EXPECT_GT (harness::rmsDb (opened, 0, 12000, 12000) - harness::rmsDb (silent, 0, 12000, 12000), 30.0f);
}

#if JUCE_WINDOWS
namespace
{
// Runs the host's message loop until `file` appears; false after `seconds` without it.
bool waitForFile (const juce::File& file, int seconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) seconds * 1000;
    while (! file.exists() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return file.exists();
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

float plainValueOf (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    const auto* parameter = parameterNamed (plugin, name);
    return parameter != nullptr ? parameter->getValue() : -1.0f;
}

juce::String textOf (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    const auto* parameter = parameterNamed (plugin, name);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}

// Speech-like bursts over a steady white floor, 10 ms a block, played while the editor's Learn
// listens; each quarter second of audio the message thread reads what was heard. Stops once the
// Threshold moves, or after 25 s of audio.
bool playUntilThresholdMoves (juce::AudioPluginInstance& plugin)
{
    constexpr int block = 480;
    plugin.prepareToPlay (48000.0, block);
    auto* threshold = parameterNamed (plugin, "Threshold");
    if (threshold == nullptr)
        return false;
    const auto before = threshold->getValue();
    juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), block);
    juce::MidiBuffer midi;
    juce::Random noise (7);
    for (int fed = 0; fed < 25 * 48000 && threshold->getValue() == before; fed += block)
    {
        buffer.clear();
        for (int i = 0; i < block; ++i)
        {
            const auto t = (fed + i) / 48000.0;
            const auto phrase = std::fmod (t, 1.1);
            const auto voiced = phrase < 0.6 ? std::sin (juce::MathConstants<double>::pi * phrase / 0.6) : 0.0;
            const auto voice = 0.2 * voiced * (std::sin (2 * juce::MathConstants<double>::pi * 180 * t) + 0.5 * std::sin (2 * juce::MathConstants<double>::pi * 540 * t));
            const auto sample = (float) (voice + 0.003 * (noise.nextFloat() * 2.0f - 1.0f));
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }
        plugin.processBlock (buffer, midi);
        if ((fed / block) % 25 == 24)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    return threshold->getValue() != before;
}
} // namespace

// The editor in a window of its own, driven from outside with real pointer and key events
// (tests/windows/drive-editor.sh, under Wine): the driver and this host meet through files in
// PALLIX_DRIVE_DIR. Skipped when no driver runs it; on Linux the Standalone is driven instead.
TEST_F (HostedGate, EditorDrivenByPointerAndKeys)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("PALLIX_DRIVE_DIR", {});
    if (folder.isEmpty())
        GTEST_SKIP() << "driven by tests/windows/drive-editor.sh";
    const juce::File handshake (folder);

    const auto holdBefore = plainValueOf (*instance, "Hold");
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setName ("Pallix Gate under test");
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    editor->toFront (true);
    waitForFile (handshake.getChildFile ("never"), 2);
    ASSERT_TRUE (handshake.getChildFile ("ready").create());

    EXPECT_TRUE (waitForFile (handshake.getChildFile ("resize"), 60)) << "the driver did not finish at 1x";
    editor->setSize (1640, 1240);
    waitForFile (handshake.getChildFile ("never"), 2);
    EXPECT_EQ (editor->getWidth(), 1640);
    ASSERT_TRUE (handshake.getChildFile ("resized").create());

    // The driver chose "Learn from input" from the settings menu; the host plays a voice in a room.
    EXPECT_TRUE (waitForFile (handshake.getChildFile ("learn"), 60)) << "the driver did not choose Learn";
    EXPECT_TRUE (playUntilThresholdMoves (*instance)) << "Learn set no threshold";
    const auto learnedThreshold = textOf (*instance, "Threshold").getFloatValue();
    EXPECT_GT (learnedThreshold, -60.0f);
    EXPECT_LT (learnedThreshold, -20.0f);
    ASSERT_TRUE (handshake.getChildFile ("learned").create());

    EXPECT_TRUE (waitForFile (handshake.getChildFile ("done"), 120)) << "the driver did not finish at 2x";

    EXPECT_EQ (plainValueOf (*instance, "Bypass"), 1.0f) << "the Bypass chip was clicked";
    EXPECT_GT (plainValueOf (*instance, "Hold"), holdBefore) << "the Hold knob was dragged up";
    EXPECT_EQ (textOf (*instance, "Range"), "30.0 dB") << "the Range value was typed";

    // What the host saves carries the edits into a new instance.
    const auto reopened = reopenFromHostState();
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (textOf (*reopened, "Range"), "30.0 dB");
    EXPECT_EQ (plainValueOf (*reopened, "Bypass"), 1.0f);

    editor->removeFromDesktop();
    instance->editorBeingDeleted (editor.get());
}
#endif
