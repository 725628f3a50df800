#include "cli/live/ProcessingBridge.h"

namespace pallix
{
ProcessingBridge::ProcessingBridge (gate::GateProcessor& p) : processor (p) {}

bool ProcessingBridge::prepare (double rate, int numChannels)
{
    ready.store (false);
    auto layout = processor.getBusesLayout();
    const auto main = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    layout.getChannelSet (true, 0) = main;
    layout.getChannelSet (false, 0) = main;
    if (layout.inputBuses.size() > 1)
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    if (! processor.setBusesLayout (layout))
        return false;

    sampleRate = rate;
    channels = numChannels;
    block.setSize (channels, maximumBlock);
    processor.setNonRealtime (false);
    processor.setRateAndBufferSizeDetails (rate, maximumBlock);
    processor.prepareToPlay (rate, maximumBlock);
    ready.store (true);
    return true;
}

void ProcessingBridge::process (const float* const* input, int inputChannels, float* const* output,
                                int outputChannels, int numFrames, const int* inputFrames) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    if (! ready.load())
    {
        for (int c = 0; c < outputChannels; ++c)
            std::fill (output[c], output[c] + numFrames, 0.0f);
        return;
    }

    for (int offset = 0; offset < numFrames; offset += maximumBlock)
        processPiece (input, inputChannels, inputFrames, output, outputChannels, offset,
                      juce::jmin (maximumBlock, numFrames - offset));
    frames.fetch_add (numFrames, std::memory_order_relaxed);
}

void ProcessingBridge::processPiece (const float* const* input, int inputChannels, const int* inputFrames,
                                     float* const* output, int outputChannels, int offset, int count) noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        auto* destination = block.getWritePointer (c);
        auto copied = 0;
        if (input != nullptr && inputChannels > 0)
        {
            const auto from = juce::jmin (c, inputChannels - 1);
            const auto held = inputFrames != nullptr ? inputFrames[from] : offset + count;
            copied = juce::jlimit (0, count, held - offset);
            if (copied > 0)
                std::copy (input[from] + offset, input[from] + offset + copied, destination);
        }
        std::fill (destination + copied, destination + count, 0.0f);
    }

    if (auto* tap = inputTap.load())
    {
        const float* raw[2] = { block.getReadPointer (0), block.getReadPointer (channels - 1) };
        tap->push (raw, count);
    }

    // A view of the first `count` frames: it refers to the block's channels, so nothing is allocated.
    juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), channels, count);
    processor.processBlock (view, midi);

    for (int c = 0; c < outputChannels; ++c)
    {
        const auto* source = block.getReadPointer (juce::jmin (c, channels - 1));
        std::copy (source, source + count, output[c] + offset);
    }
}
} // namespace pallix
