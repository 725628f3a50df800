/*
 * Wraps a GateProcessor together with the sample rate and block size it is prepared and run at.
 * Tests set parameters in plain units, prepare, then push whole buffers through the shared harness
 * block by block. The set calls return the rig, so they chain into prepare. A new sampleRate takes
 * effect only at the next prepare. concatenate joins two test signals.
 */
#pragma once

#include "gate/GateProcessor.h"
#include "support/ProcessorHarness.h"

#include <initializer_list>
#include <utility>

// A prepared gate whose parameters are set in their own units (dB, ms, Hz, %, index).
struct GateRig
{
    explicit GateRig (double rate = 48000.0, int block = 512, bool withSidechain = false)
        : sampleRate (rate), blockSize (block)
    {
        // Enabling every bus gives the processor input channels beyond the main pair; the
        // four-channel key tests feed their key through those.
        if (withSidechain)
            processor.enableAllBuses();
    }

    GateRig& set (const char* id, float plainValue)
    {
        auto* parameter = processor.getParameterTree().getParameter (id);
        // Notifies the host, so the processor's listeners hear of the change, unlike a bare
        // setValue.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        return *this;
    }

    GateRig& set (std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [id, value] : values)
            set (id, value);
        return *this;
    }

    GateRig& prepare()
    {
        harness::prepare (processor, sampleRate, blockSize);
        return *this;
    }

    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input,
                                  const std::function<void (int firstSample)>& beforeBlock = {})
    {
        return harness::run (processor, input, blockSize, beforeBlock);
    }

    gate::GateProcessor processor;
    double sampleRate;
    int blockSize;
};

// Joins two signals end to end, with the channel count of the first.
inline juce::AudioBuffer<float> concatenate (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    juce::AudioBuffer<float> out (a.getNumChannels(), a.getNumSamples() + b.getNumSamples());
    for (int c = 0; c < a.getNumChannels(); ++c)
    {
        out.copyFrom (c, 0, a, c, 0, a.getNumSamples());
        // jmin clamps b's channel, so a one-channel b feeds every channel of a. b needs at least
        // one channel.
        out.copyFrom (c, a.getNumSamples(), b, juce::jmin (c, b.getNumChannels() - 1), 0, b.getNumSamples());
    }
    return out;
}
