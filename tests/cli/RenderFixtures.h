#pragma once

#include "gate/GateRig.h"
#include "support/AudioFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Loud tone bursts with quiet noise between them: something for a gate to open and shut on.
inline juce::AudioBuffer<float> burstsAndNoise (int channels, double sampleRate, double seconds)
{
    const auto length = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> buffer (channels, length);
    juce::Random random (99);
    for (int i = 0; i < length; ++i)
    {
        const auto inBurst = std::fmod (i / sampleRate, 0.5) < 0.2;
        for (int c = 0; c < channels; ++c)
        {
            const auto tone = 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * (220.0 + 110.0 * c) * i / sampleRate);
            const auto noise = 0.002f * (random.nextFloat() * 2.0f - 1.0f);
            buffer.setSample (c, i, inBurst ? tone + noise : noise);
        }
    }
    return buffer;
}

using ParameterValues = std::vector<std::pair<const char*, float>>;

// The processor driven block by block in this process, as a host would, with the latency cut
// from the front and the tail flushed with silence: what a render of `input` must equal. The
// renderer's 512-sample blocks: the engine's chunking may round the last bit differently elsewhere.
inline juce::AudioBuffer<float> renderInProcess (const juce::AudioBuffer<float>& input, double sampleRate,
                                                 const ParameterValues& values,
                                                 const juce::AudioBuffer<float>* key = nullptr, int blockSize = 512)
{
    GateRig rig (sampleRate, blockSize);
    auto layout = rig.processor.getBusesLayout();
    const auto main = juce::AudioChannelSet::canonicalChannelSet (input.getNumChannels());
    layout.getChannelSet (true, 0) = main;
    layout.getChannelSet (false, 0) = main;
    layout.inputBuses.getReference (1) = key != nullptr ? juce::AudioChannelSet::canonicalChannelSet (key->getNumChannels())
                                                        : juce::AudioChannelSet::disabled();
    EXPECT_TRUE (rig.processor.setBusesLayout (layout));
    for (const auto& [id, value] : values)
        rig.set (id, value);
    rig.prepare();

    const auto latency = rig.processor.getLatencySamples();
    const auto channels = input.getNumChannels();
    const auto keyChannels = key != nullptr ? key->getNumChannels() : 0;
    const auto length = input.getNumSamples();

    juce::AudioBuffer<float> padded (channels + keyChannels, length + latency);
    padded.clear();
    for (int c = 0; c < channels; ++c)
        padded.copyFrom (c, 0, input, c, 0, length);
    for (int c = 0; c < keyChannels; ++c)
        padded.copyFrom (channels + c, 0, *key, c, 0, juce::jmin (key->getNumSamples(), length + latency));

    const auto processed = rig.run (padded);
    juce::AudioBuffer<float> aligned (channels, length);
    for (int c = 0; c < channels; ++c)
        aligned.copyFrom (c, 0, processed, c, latency, length);
    return aligned;
}

inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto largest = 0.0f;
    for (int c = 0; c < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++c)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return largest;
}

// A fresh folder per test, removed afterwards.
struct RenderFolder : ::testing::Test
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("pallix-render-test", {}, false);

    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

    // Every file in a folder, hidden ones included: a partial output would show here.
    static juce::StringArray namesIn (const juce::File& dir)
    {
        juce::StringArray names;
        for (const auto& child : dir.findChildFiles (juce::File::findFiles, false))
            names.add (child.getFileName());
        names.sort (true);
        return names;
    }
};
