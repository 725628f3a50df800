#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>

// Drives a processor the way a host does and measures what comes out, so each test only
// states its case.
namespace harness
{
// Undoes every step there is (at most 100) and says how many there were.
inline int undoAll (juce::UndoManager& undo)
{
    int steps = 0;
    while (undo.canUndo() && steps < 100)
    {
        undo.undo();
        ++steps;
    }
    return steps;
}

inline void prepare (juce::AudioProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

// A stereo test signal: the same deterministic noise-like wave on both channels, distinct per channel.
inline juce::AudioBuffer<float> signal (int numSamples, float amplitude = 0.5f, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    juce::Random random (1234);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

inline juce::AudioBuffer<float> sine (int numSamples, double sampleRate, double hz, float amplitude, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate));
    return buffer;
}

// Runs `input` through the processor in blocks; `beforeBlock` may change parameters between blocks.
inline juce::AudioBuffer<float> run (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize,
                                     const std::function<void (int firstSample)>& beforeBlock = {})
{
    const auto channels = juce::jmax (input.getNumChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> output (channels, input.getNumSamples());
    output.clear();
    for (int c = 0; c < input.getNumChannels(); ++c)
        output.copyFrom (c, 0, input, c, 0, input.getNumSamples());

    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        if (beforeBlock)
            beforeBlock (start);
        const auto n = juce::jmin (blockSize, input.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), channels, start, n);
        processor.processBlock (block, midi);
    }
    return output;
}

inline float rmsDb (const juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples)
{
    const auto rms = buffer.getRMSLevel (channel, start, numSamples);
    return rms > 0.0f ? 20.0f * std::log10 (rms) : -200.0f;
}

// The delay at which `output` best matches `input` (0 … maxLag), by cross-correlation.
inline int latencyOf (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int maxLag)
{
    int bestLag = 0;
    double best = -1.0;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (int i = maxLag; i < input.getNumSamples(); ++i)
            sum += (double) input.getSample (0, i - lag) * output.getSample (0, i);
        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag;
}
} // namespace harness
