#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The built module binary sits at "<LV2 folder>/<bundle>.lv2/<library>.so"; PALLIX_LV2_FOLDER
// names another folder of bundles instead, such as the one a package installed into.
juce::File lv2BundleFolder()
{
    if (const auto* named = std::getenv ("PALLIX_LV2_FOLDER"); named != nullptr && *named != 0)
        return juce::File (juce::String::fromUTF8 (named));
    return juce::File (PALLIX_LV2_BINARY).getParentDirectory().getParentDirectory();
}

const juce::File lv2Folder = lv2BundleFolder();
const juce::String uri = "https://ferrin.engineering/plugins/pallix-gate";
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> loadGate (juce::LV2PluginFormat& format)
{
    format.searchPathsForPlugins (juce::FileSearchPath (lv2Folder.getFullPathName()), true, false);
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, uri);
    if (found.size() != 1)
        return {};

    juce::String error;
    return format.createInstanceFromDescription (*found[0], rate, blockSize, error);
}

// Loaded and prepared, as a host does before it plays.
std::unique_ptr<juce::AudioPluginInstance> preparedGate (juce::LV2PluginFormat& format)
{
    auto instance = loadGate (format);
    if (instance != nullptr)
        instance->prepareToPlay (rate, blockSize);
    return instance;
}

// Hosts show and find LV2 parameters by their labels.
juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

bool allFinite (const juce::AudioBuffer<float>& buffer, int channels)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

struct GainBounds
{
    float lowestDb, highestDb;
};

// Gain of the left channel over the last quarter second, when every setting has settled.
void expectSettledGainWithin (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, GainBounds bounds)
{
    const int length = (int) rate / 4, start = input.getNumSamples() - length;
    const auto gainDb = harness::rmsDb (output, 0, start, length) - harness::rmsDb (input, 0, start, length);
    EXPECT_GE (gainDb, bounds.lowestDb);
    EXPECT_LE (gainDb, bounds.highestDb);
}
} // namespace

TEST (HostedLv2Gate, LoadsUnderItsOwnUriWithAFixedSidechain)
{
    juce::LV2PluginFormat format;
    auto instance = loadGate (format);
    ASSERT_NE (instance, nullptr) << lv2Folder.getFullPathName();
    EXPECT_EQ (instance->getName(), "Pallix Noise Gate");

    // LV2 ports are fixed: the sidechain is a required pair of inputs, never a null buffer.
    ASSERT_EQ (instance->getBusCount (true), 2);
    EXPECT_TRUE (instance->getBus (true, 1)->isEnabled());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 4);
}

// With the external key on, the sidechain ports alone decide: a silent key keeps the gate at its
// range (40 dB down), a loud one opens it. Either way the audio stays finite and delayed by the
// lookahead.
TEST (HostedLv2Gate, RunsKeyedFromTheSidechainPortsLoudOrSilent)
{
    struct Case
    {
        const char* name;
        bool keySilent;
        GainBounds gain;
    };
    const Case cases[] = { { "loud key", false, { -0.5f, 0.5f } }, { "silent key", true, { -41.0f, -39.0f } } };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        juce::LV2PluginFormat format;
        auto instance = preparedGate (format);
        ASSERT_NE (instance, nullptr);
        auto* externalKey = parameterNamed (*instance, "External Sidechain");
        ASSERT_NE (externalKey, nullptr);
        externalKey->setValue (1.0f);

        auto input = harness::signal ((int) rate * 3 / 2, 0.5f, 4);
        if (test.keySilent)
            for (int c = 2; c < 4; ++c)
                input.clear (c, 0, input.getNumSamples());
        const auto output = harness::run (*instance, input, blockSize);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        EXPECT_TRUE (allFinite (output, 2));
        EXPECT_EQ (instance->getLatencySamples(), 96);
        EXPECT_EQ (harness::latencyOf (input, output, 200), 96);
        expectSettledGainWithin (input, output, test.gain);
    }
}

// A host offers "Style" by the labels of its scale points. A tone 5 dB under the threshold tells
// the styles apart: the hard gate takes the full range, the expander some of it, the ducker
// none. Each label is chosen away from another style.
TEST (HostedLv2Gate, EachStyleValueTheHostSendsSelectsThatStyle)
{
    juce::LV2PluginFormat format;
    auto instance = preparedGate (format);
    ASSERT_NE (instance, nullptr);
    auto* style = parameterNamed (*instance, "Style");
    ASSERT_NE (style, nullptr);

    struct Case
    {
        const char* label;
        GainBounds gain;
    };
    const Case cases[] = { { "Ducker", { -0.5f, 0.5f } }, { "Smooth", { -30.0f, -3.0f } }, { "Classic", { -41.0f, -39.0f } } };

    const auto tone = harness::sine ((int) rate * 3 / 2, rate, 1000.0, juce::Decibels::decibelsToGain (-45.0f), 4);
    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.label);
        style->setValue (style->getValueForText (test.label));

        expectSettledGainWithin (tone, harness::run (*instance, tone, blockSize), test.gain);
    }
}
