/*
 * Streams one input file, with an optional key file, through the gate processor into a pending
 * output, and replaces the target only after a check. render opens the readers, can apply an
 * automatic threshold, then has prepareFor set the processor's buses, rate and block size. It
 * loops over fixed blocks: read, process, and write only the part of each block that lines up with
 * the input once latency is allowed for. It then gathers warnings, fails in strict mode, finishes
 * the writer, reads the temporary file back and commits it. The caller shares the cancel flag,
 * polled once per block, and the samplesDone counter, raised by each written count.
 */
#include "cli/render/RenderJob.h"

#include "cli/audiofile/AudioFileWriter.h"
#include "cli/audiofile/PendingOutput.h"
#include "cli/common/Text.h"

namespace pallix
{
namespace
{
// Reads a whole block, silence past the end; false when the file could not be read.
bool readBlock (AudioFileReader& reader, float* const* channels, int& got, bool& ended)
{
    // Once ended is set no more reads happen, so got is 0 and the whole block becomes silence.
    got = ended ? 0 : reader.read (channels, RenderJob::blockSize);
    if (got < 0)
        return false;
    // A short read marks the end, and ended stays true from then on.
    ended = ended || got < RenderJob::blockSize;
    // Clears from got to the block's end in each of this reader's channels; for example got 300
    // clears 212 samples.
    for (int c = 0; c < reader.info().channels; ++c)
        juce::FloatVectorOperations::clear (channels[c] + got, RenderJob::blockSize - got);
    return true;
}

// For example 3 clipped of 1000 gives share 0.3, shown with two decimals as "3 samples clipped
// (0.30 %)"; a share of 1 or more gets one decimal, and zero samples gives 0.
juce::String clipWarning (juce::int64 clipped, juce::int64 samples)
{
    const auto share = samples > 0 ? 100.0 * (double) clipped / (double) samples : 0.0;
    return juce::String (clipped) + (clipped == 1 ? " sample" : " samples") + " clipped ("
           + juce::String (share, share < 1.0 ? 2 : 1) + " %)";
}
} // namespace

// The cancel flag and the progress counter are held by reference, so they must outlive the job; a
// null autoThreshold means the threshold is left as it is.
RenderJob::RenderJob (gate::GateProcessor& p, Settings s, const std::atomic<bool>& c, std::atomic<juce::int64>& done,
                      const AutoThreshold* automatic)
    : processor (p), settings (s), cancel (c), samplesDone (done), autoThreshold (automatic)
{
}

// Main input and output get the same channel set; a second input bus, the key, gets the key's set,
// or is disabled when there is no key.
bool RenderJob::prepareFor (int channels, int keyChannels, double sampleRate)
{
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
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    // Prepared with the same block size the render loop feeds, after the rate details are set.
    processor.prepareToPlay (sampleRate, blockSize);
    return true;
}

RenderJob::Result RenderJob::render (const RenderTask& task, const juce::File& keyFile)
{
    auto opened = AudioFileReader::open (task.input);
    if (auto* problem = std::get_if<Problem> (&opened))
        return failure (problem->message);
    // The reference stays valid only while opened lives, which lasts until render returns.
    auto& input = *std::get<std::unique_ptr<AudioFileReader>> (opened);

    std::unique_ptr<AudioFileReader> key;
    // A default-constructed File means no key.
    if (keyFile != juce::File())
    {
        auto openedKey = AudioFileReader::open (keyFile);
        if (auto* problem = std::get_if<Problem> (&openedKey))
            return failure (problem->message);
        key = std::move (std::get<std::unique_ptr<AudioFileReader>> (openedKey));
    }

    juce::String note;
    if (autoThreshold != nullptr)
    {
        // Applied before prepareFor, so the threshold is in place before processing starts.
        const auto automatic = autoThreshold->applyTo (processor, task.input);
        if (! automatic.applied)
            return failure (displayName (task.input) + ": " + automatic.text);
        note = automatic.text;
    }

    const auto channels = input.info().channels;
    const auto keyChannels = key != nullptr ? key->info().channels : 0;
    if (! prepareFor (channels, keyChannels, input.info().sampleRate))
        return failure ("the processor refused " + juce::String (channels) + " channels for " + displayName (task.input));

    // The output goes to a pending stream; any failure before commit leaves the target untouched.
    PendingOutput pending (task.output, settings.mayReplace);
    if (pending.stream() == nullptr)
        return failure ("cannot write " + displayName (task.output) + ": " + pending.errorMessage());
    auto writer = AudioFileWriter::create (input, task.input, pending.stream(), settings.dither);
    if (writer == nullptr)
        return failure ("cannot write " + displayName (task.output) + " in the input's format");

    // Read after prepareToPlay, so the value matches the prepared rate and layout.
    const auto latency = (juce::int64) processor.getLatencySamples();
    // Main channels come first and key channels follow, matching the bus order that prepareFor
    // set.
    juce::AudioBuffer<float> buffer (channels + keyChannels, blockSize);
    juce::MidiBuffer midi;
    juce::int64 position = 0, framesIn = 0, written = 0;
    bool inputEnded = false, keyEnded = false;

    // Past the input's end the loop feeds silence, which flushes the lookahead's tail.
    while (! inputEnded || written < framesIn)
    {
        if (cancel.load())
            return { Outcome::cancelled, {}, {}, 0 };

        auto* const* channelData = buffer.getArrayOfWritePointers();
        int got = 0, keyGot = 0;
        if (! readBlock (input, channelData, got, inputEnded))
            return failure ("reading " + displayName (task.input) + " failed");
        // The key fills the channels after the main ones; a key that ends first is padded with
        // silence.
        if (key != nullptr && ! readBlock (*key, channelData + channels, keyGot, keyEnded))
            return failure ("reading the key " + displayName (keyFile) + " failed");
        framesIn += got;

        processor.processBlock (buffer, midi);

        // Output sample j of this block belongs to input sample position + j - latency.
        const auto first = (int) juce::jlimit<juce::int64> (0, blockSize, latency - position);
        // Capped so that no more is written than was read; for example framesIn 1000, written 900
        // and first 0 give count 100.
        const auto count = (int) juce::jmin<juce::int64> (blockSize - first, framesIn - written);
        if (count > 0)
        {
            // Channel 0 and the last main channel; for mono both pointers are channel 0.
            const float* aligned[2] = { buffer.getReadPointer (0, first), buffer.getReadPointer (channels - 1, first) };
            if (! writer->write (aligned, count))
                return failure ("writing " + displayName (task.output) + " failed");
            written += count;
            samplesDone += count;
        }
        position += blockSize;
    }

    Result result { Outcome::done, {}, input.warnings(), written };
    if (key != nullptr)
        for (const auto& warning : key->warnings())
            result.warnings.addIfNotAlreadyThere ("the key: " + warning);
    if (writer->clippedSamples() > 0)
        result.warnings.add (clipWarning (writer->clippedSamples(), written * channels));
    // Strict mode fails before finish, so nothing is committed.
    if (settings.strict && ! result.warnings.isEmpty())
        return failure (displayName (task.input) + " not rendered (--strict): " + result.warnings.joinIntoString ("; "));

    if (! writer->finish())
        return failure ("writing " + displayName (task.output) + " failed");
    // The writer is released before the temporary file is opened for reading.
    writer.reset();

    // The finished file is read back before it replaces anything.
    auto check = AudioFileReader::open (pending.getTemporaryFile());
    auto* checked = std::get_if<std::unique_ptr<AudioFileReader>> (&check);
    // A file that will not open, or whose frame count differs from what was written, is refused.
    if (checked == nullptr || (*checked)->info().frames != written)
        return failure ("writing " + displayName (task.output) + " failed: the written file does not read back");
    // The reader is closed before commit replaces the target.
    checked->reset();
    if (! pending.commit())
        return failure ("writing " + displayName (task.output) + " failed: " + pending.errorMessage());
    result.message = note;
    return result;
}
} // namespace pallix
