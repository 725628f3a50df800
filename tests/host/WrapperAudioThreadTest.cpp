// The built VST3 and LV2, hosted through JUCE's own hosting, rendering steady audio on an audio
// thread whose allocator and lock calls are counted. JUCE's hosting and JUCE's plug-in clients
// stand between the host's call and our processBlock, so the figures say what the wrappers do:
// they are printed per block with the call sites, for the notes, and not held to zero.
#include "support/AudioThreadWatch.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <iostream>
#include <malloc.h>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocks = 1000;

// A VST3 is named by its bundle, an LV2 by its URI once its folder has been searched.
std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& folder,
                                                 const juce::String& identifier)
{
    format.searchPathsForPlugins (juce::FileSearchPath (folder), true, false);
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);
    if (found.size() != 1)
        return {};
    juce::String error;
    return format.createInstanceFromDescription (*found[0], rate, blockSize, error);
}

// Renders `blocks` of steady audio on a thread of its own, the watch armed around each call.
watch::Counts renderWatched (juce::AudioPluginInstance& instance, bool bypassed)
{
    instance.enableAllBuses();
    instance.prepareToPlay (rate, blockSize);
    const auto channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    const auto input = harness::signal (blockSize * 16, 0.3f, channels);

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (channels, blockSize);
            juce::MidiBuffer midi;
            const auto render = [&] (int block)
            {
                for (int c = 0; c < channels; ++c)
                    buffer.copyFrom (c, 0, input, c, (block % 16) * blockSize, blockSize);
                watch::AudioThreadWatch watched;
                if (bypassed)
                    instance.processBlockBypassed (buffer, midi);
                else
                    instance.processBlock (buffer, midi);
            };
            // The first blocks settle what the wrappers set up lazily.
            for (int block = 0; block < 20; ++block)
                render (block);
            watch::resetCounts();
            watch::startRecordingCallSites();
            for (int block = 0; block < blocks; ++block)
                render (block);
        });
    audio.join();
    const auto counts = watch::counts();
    instance.releaseResources();
    return counts;
}

struct Case
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> format;
    juce::File module;
    juce::String identifier;
    bool bypassed;
};

std::vector<Case> cases()
{
    const auto vst3 = juce::File (PALLIX_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    const auto lv2 = juce::File (PALLIX_LV2_BINARY).getParentDirectory();
    const juce::String lv2Uri = "https://ferrin.engineering/plugins/pallix-gate";
    const auto vst3Format = [] { return std::make_unique<juce::VST3PluginFormat>(); };
    const auto lv2Format = [] { return std::make_unique<juce::LV2PluginFormat>(); };
    return {{"VST3", vst3Format, vst3, vst3.getFullPathName(), false},
            {"VST3, bypassed by the host", vst3Format, vst3, vst3.getFullPathName(), true},
            {"LV2", lv2Format, lv2, lv2Uri, false},
            {"LV2, bypassed by the host", lv2Format, lv2, lv2Uri, true}};
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const Case& test)
{
    return load (format, test.module.getParentDirectory().getFullPathName(), test.identifier);
}
} // namespace

TEST (WrapperAudioThread, CountsWhatEachWrapperDoesPerBlock)
{
    for (const auto& test : cases())
    {
        SCOPED_TRACE (test.name);
        auto format = test.format();
        auto instance = load (*format, test);
        ASSERT_NE (instance, nullptr);

        const auto counts = renderWatched (*instance, test.bypassed);
        std::cout << "[ " << test.name << " ] " << watch::describePerBlock (counts, blocks) << "\n"
                  << watch::describeCallSites() << std::flush;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
}

// What an instance's heap grows by over 12 s of 64-sample blocks, the message thread idle as in a
// busy session: anything a wrapper queues for the message thread per block piles up here.
TEST (WrapperAudioThread, HeapGrowthOverTwelveSecondsOfSmallBlocks)
{
    constexpr int smallBlock = 64;
    for (const auto& test : cases())
    {
        if (test.bypassed)
            continue;
        SCOPED_TRACE (test.name);
        auto format = test.format();
        auto instance = load (*format, test);
        ASSERT_NE (instance, nullptr);
        instance->enableAllBuses();
        instance->prepareToPlay (rate, smallBlock);
        const auto channels =
            juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
        const auto input = harness::signal (smallBlock * 64, 0.3f, channels);
        juce::AudioBuffer<float> buffer (channels, smallBlock);
        juce::MidiBuffer midi;
        const auto render = [&] (int count)
        {
            for (int block = 0; block < count; ++block)
            {
                for (int c = 0; c < channels; ++c)
                    buffer.copyFrom (c, 0, input, c, (block % 64) * smallBlock, smallBlock);
                instance->processBlock (buffer, midi);
            }
        };

        render (100);
        const auto before = mallinfo2().uordblks;
        render ((int)rate * 12 / smallBlock);
        const auto grown = (double)mallinfo2().uordblks - (double)before;
        std::cout << "[ " << test.name << " ] heap grew by " << grown / 1024.0 << " KB over 12 s of " << smallBlock
                  << "-sample blocks\n";
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
}
