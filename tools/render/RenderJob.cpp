/*
 * Renders one task: opens the input and any key, applies the automatic threshold when one is
 * given, sets the processor's buses, rate and block size, then streams blocks through it into a
 * hidden temporary file in the input's format. The job polls the shared cancel flag each block and
 * adds its written samples to the shared samplesDone counter. Every early return destroys the
 * PendingOutput, which deletes the temporary file, so only a file that closes and reads back at
 * full length is committed over the target.
 */
#include "tools/render/RenderJob.h"

#include "tools/render/PendingOutput.h"
#include "tools/render/Text.h"

namespace pallix
{
RenderJob::RenderJob (gate::GateProcessor& p, AudioFiles& f, const std::atomic<bool>& c, std::atomic<juce::int64>& done,
                      const AutoThreshold* automatic)
    : processor (p), files (f), cancel (c), samplesDone (done), autoThreshold (automatic)
{
}

bool RenderJob::prepareFor (int channels, int keyChannels, double sampleRate)
{
    // Main input and output get the file's channel count; a second input bus, when present, takes
    // the key's channels or is disabled when there is no key.
    auto layout = processor.getBusesLayout();
    const auto main = juce::AudioChannelSet::canonicalChannelSet (channels);
    layout.getChannelSet (true, 0) = main;
    layout.getChannelSet (false, 0) = main;
    if (layout.inputBuses.size() > 1)
        layout.inputBuses.getReference (1) = keyChannels > 0 ? juce::AudioChannelSet::canonicalChannelSet (keyChannels)
                                                             : juce::AudioChannelSet::disabled();
    if (! processor.setBusesLayout (layout))
        return false;

    // Wall-clock gaps between blocks mean nothing offline.
    processor.setNonRealtime (true);
    // Rate and block size are set before prepareToPlay, which receives the same values.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    return true;
}

RenderJob::Result RenderJob::render (const RenderTask& task, const juce::File& keyFile)
{
    const auto input = files.openReader (task.input);
    if (input == nullptr)
        return failure ("cannot read " + displayName (task.input));
    auto* format = files.formatOf (*input);
    if (format == nullptr)
        return failure ("cannot read " + displayName (task.input));

    std::unique_ptr<juce::AudioFormatReader> key;
    if (keyFile != juce::File() && (key = files.openReader (keyFile)) == nullptr)
        return failure ("cannot read the key " + displayName (keyFile));

    juce::String note;
    if (autoThreshold != nullptr)
    {
        const auto automatic = autoThreshold->applyTo (processor, *input);
        if (! automatic.applied)
            return failure (displayName (task.input) + ": " + automatic.text);
        note = automatic.text;
    }

    const auto channels = (int) input->numChannels;
    const auto keyChannels = key != nullptr ? (int) key->numChannels : 0;
    if (! prepareFor (channels, keyChannels, input->sampleRate))
        return failure ("the processor refused " + juce::String (channels) + " channels for " + displayName (task.input));

    PendingOutput pending (task.output);
    auto stream = std::make_unique<juce::FileOutputStream> (pending.getTemporaryFile());
    if (! stream->openedOk())
        return failure ("cannot write " + displayName (task.output) + ": " + stream->getStatus().getErrorMessage());
    auto writer = AudioFiles::createWriterLike (*format, *input, std::move (stream));
    if (writer == nullptr)
        return failure ("cannot write " + displayName (task.output) + " in the input's format");

    const auto latency = (juce::int64) processor.getLatencySamples();
    const auto length = input->lengthInSamples;
    // One buffer holds the input channels followed by the key channels, so the key reads into the
    // channels from `channels` on.
    juce::AudioBuffer<float> buffer (channels + keyChannels, blockSize);
    juce::MidiBuffer midi;
    juce::int64 position = 0, written = 0;

    while (written < length)
    {
        // Returning here leaves the temporary file to PendingOutput, which deletes it.
        if (cancel.load())
            return { Outcome::cancelled, {} };

        // Readers pad past the end with silence: that flushes the tail and ends a short key.
        auto* const* channelData = buffer.getArrayOfWritePointers();
        if (! input->read (channelData, channels, position, blockSize)
            || (key != nullptr && ! key->read (channelData + channels, keyChannels, position, blockSize)))
            return failure ("reading " + displayName (task.input) + " failed");

        processor.processBlock (buffer, midi);

        // Output sample j of this block belongs to input sample position + j - latency.
        const auto first = (int) juce::jlimit<juce::int64> (0, blockSize, latency - position);
        const auto count = (int) juce::jmin<juce::int64> (blockSize - first, length - written);
        if (count > 0)
        {
            // For mono both pointers are channel 0, and the writer uses only `channels` of them.
            const float* aligned[2] = { buffer.getReadPointer (0, first),
                                        buffer.getReadPointer (channels - 1, first) };
            if (! writer->writeFromFloatArrays (aligned, channels, count))
                return failure ("writing " + displayName (task.output) + " failed");
            written += count;
            samplesDone += count;
        }
        position += blockSize;
    }

    // Some formats finish their header only on close, so the file is checked once closed.
    writer.reset();
    const auto check = files.openReader (pending.getTemporaryFile());
    // The reread length must equal the input's, so a short or truncated file is never committed.
    if (check == nullptr || check->lengthInSamples != length || ! pending.commit())
        return failure ("writing " + displayName (task.output) + " failed");
    return { Outcome::done, note };
}
} // namespace pallix
