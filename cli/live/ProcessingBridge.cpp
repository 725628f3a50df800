/*
 * Adapts PipeWire's buffers to the gate processor. prepare() sets a matching main bus layout and
 * sizes a scratch block, and process() cuts each quantum into pieces of at most maximumBlock
 * frames for processPiece(). Each piece copies the input into working planes and pads them with
 * silence, feeds the meters and the tap, runs processBlock on a non-owning view, then fills the
 * output channels the gate did not write. The atomic ready flag guards process(), which writes
 * silence until a prepare succeeds.
 */
#include "cli/live/ProcessingBridge.h"

namespace pallix
{
ProcessingBridge::ProcessingBridge (gate::GateProcessor& p, bool withMeters) : processor (p), metered (withMeters) {}

bool ProcessingBridge::prepare (double rate, int numChannels)
{
    // Cleared first, so a refused layout leaves process() writing silence rather than running on a
    // stale preparation.
    ready.store (false);
    if (numChannels < 1 || numChannels > maxChannels)
        return false;
    auto layout = processor.getBusesLayout();
    const auto main = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    layout.getChannelSet (true, 0) = main;
    layout.getChannelSet (false, 0) = main;
    // A second input bus, when there is one, is disabled so that only the main bus takes audio.
    if (layout.inputBuses.size() > 1)
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    if (! processor.setBusesLayout (layout))
        return false;

    sampleRate = rate;
    channels = numChannels;
    block.setSize (channels, maximumBlock);
    processor.setNonRealtime (false);
    // The processor is prepared for maximumBlock, the largest piece processPiece ever hands it.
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

    // A quantum of 10000 frames runs as two pieces: 8192 frames at offset 0 and 1808 at offset
    // 8192.
    for (int offset = 0; offset < numFrames; offset += maximumBlock)
        processPiece (input, inputChannels, inputFrames, output, outputChannels, offset,
                      juce::jmin (maximumBlock, numFrames - offset));
    frames.fetch_add (numFrames, std::memory_order_relaxed);
}

void ProcessingBridge::processPiece (const float* const* input, int inputChannels, const int* inputFrames,
                                     float* const* output, int outputChannels, int offset, int count) noexcept
{
    // The output's own planes carry the audio through the gate when there is one for every
    // channel: a copy fewer, and no other memory for the cycle to bring into the cache.
    const auto inPlace = output != nullptr && outputChannels >= channels;
    float* work[maxChannels] {};
    for (int c = 0; c < channels; ++c)
    {
        work[c] = inPlace ? output[c] + offset : block.getWritePointer (c);
        auto copied = 0;
        if (input != nullptr && inputChannels > 0)
        {
            // Gate channels beyond the input use its last channel, so with mono input and two
            // channels both read input[0].
            const auto from = juce::jmin (c, inputChannels - 1);
            const auto held = inputFrames != nullptr ? inputFrames[from] : offset + count;
            // held minus offset is how many of this piece's frames the channel holds. With 300
            // held, offset 256 and count 256, 44 frames are copied and the other 212 are zeroed.
            copied = juce::jlimit (0, count, held - offset);
            if (copied > 0)
                std::copy (input[from] + offset, input[from] + offset + copied, work[c]);
        }
        std::fill (work[c] + copied, work[c] + count, 0.0f);
    }

    if (metered)
        inputMeter.addBlock (work, channels, count);
    if (auto* tap = inputTap.load())
    {
        // The tap always gets two planes; with one channel both point to the same plane.
        const float* raw[2] = { work[0], work[channels - 1] };
        tap->push (raw, count);
    }

    // A view of `count` frames of the planes: it refers to them, so nothing is allocated.
    juce::AudioBuffer<float> view (work, channels, count);
    processor.processBlock (view, midi);
    if (metered)
        outputMeter.addBlock (work, channels, count);

    // When working in place, only output channels beyond the gate's are copied. Otherwise every
    // output channel is copied, and the extra ones repeat the gate's last channel.
    for (int c = inPlace ? channels : 0; c < outputChannels; ++c)
    {
        const auto* source = work[juce::jmin (c, channels - 1)];
        std::copy (source, source + count, output[c] + offset);
    }
}
} // namespace pallix
