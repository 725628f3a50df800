#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
// The module binary sits at "<LV2 folder>/<bundle>.lv2/<library>.so".
const juce::File lv2Folder = juce::File (PALLIX_LV2_BINARY).getParentDirectory().getParentDirectory();
const juce::String uri = "https://ferrin.engineering/plugins/pallix-gate";

std::unique_ptr<juce::AudioPluginInstance> loadGate (juce::LV2PluginFormat& format)
{
    format.searchPathsForPlugins (juce::FileSearchPath (lv2Folder.getFullPathName()), true, false);
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, uri);
    if (found.size() != 1)
        return {};

    juce::String error;
    return format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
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

TEST (HostedLv2Gate, RunsAudioWithTheSidechainConnected)
{
    juce::LV2PluginFormat format;
    auto instance = loadGate (format);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    const auto input = harness::signal (48000, 0.5f, 4);
    const auto output = harness::run (*instance, input, 512);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (c, i)));
    EXPECT_EQ (instance->getLatencySamples(), 96);
    EXPECT_EQ (harness::latencyOf (input, output, 200), 96);
}
