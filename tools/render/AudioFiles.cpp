/*
 * Wraps a format manager that registers WAV as the default format, AIFF, and FLAC when it is built
 * in. It opens readers for existing files, checks file extensions, and finds the registered format
 * matching a reader by name. It also builds display text listing the formats and their extensions.
 * createWriterLike makes a writer with the reader's sample rate, channel count and metadata, and a
 * bit depth the format supports.
 */
#include "tools/render/AudioFiles.h"

namespace pallix
{
namespace
{
int bitDepthFor (juce::AudioFormat& format, const juce::AudioFormatReader& reader)
{
    // Floating-point sources are always written at 32 bits.
    if (reader.usesFloatingPointData)
        return 32;

    // Picks the smallest supported depth at or above the source's. A 20-bit source with {8, 16,
    // 24, 32} gets 24. A source above every option gets the largest, and the source's own depth is
    // kept when the format lists none.
    const auto wanted = (int) reader.bitsPerSample;
    auto possible = format.getPossibleBitDepths();
    possible.sort();
    for (const auto bits : possible)
        if (bits >= wanted)
            return bits;
    return possible.isEmpty() ? wanted : possible.getLast();
}
} // namespace

AudioFiles::AudioFiles()
{
    manager.registerFormat (new juce::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
#if JUCE_USE_FLAC
    manager.registerFormat (new juce::FlacAudioFormat(), false);
#endif
}

std::unique_ptr<juce::AudioFormatReader> AudioFiles::openReader (const juce::File& file)
{
    // A missing file returns null without asking the manager.
    if (! file.existsAsFile())
        return nullptr;
    return std::unique_ptr<juce::AudioFormatReader> (manager.createReaderFor (file));
}

bool AudioFiles::isAudioFile (const juce::File& file)
{
    // Decides by extension only; the file's contents are not checked.
    return manager.findFormatForFileExtension (file.getFileExtension()) != nullptr;
}

juce::AudioFormat* AudioFiles::formatOf (const juce::AudioFormatReader& reader)
{
    // Returns nullptr when no registered format has the reader's format name.
    for (auto* format : manager)
        if (format->getFormatName() == reader.getFormatName())
            return format;
    return nullptr;
}

juce::String AudioFiles::formatNames() const
{
    juce::StringArray names;
    for (auto* format : manager)
        names.add (format->getFormatName().upToLastOccurrenceOf (" file", false, true));
    const auto last = names[names.size() - 1];
    names.remove (names.size() - 1);
    return names.isEmpty() ? last : names.joinIntoString (", ") + " or " + last;
}

juce::String AudioFiles::extensionsText() const
{
    juce::StringArray extensions;
    for (auto* format : manager)
        extensions.addArray (format->getFileExtensions());
    return extensions.joinIntoString (" ");
}

std::unique_ptr<juce::AudioFormatWriter> AudioFiles::createWriterLike (juce::AudioFormat& format,
                                                                       const juce::AudioFormatReader& reader,
                                                                       std::unique_ptr<juce::OutputStream> stream)
{
    // FLAC's options are its compression levels; 5 is the reference encoder's default.
    const auto quality = format.getQualityOptions().size() > 5 ? 5 : 0;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), reader.sampleRate,
                                                                              reader.numChannels,
                                                                              bitDepthFor (format, reader),
                                                                              reader.metadataValues, quality));
    // If the writer is not created, the stream is still owned here and is deleted on return.
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
}
} // namespace pallix
