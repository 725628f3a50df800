/*
 * Both helpers share one lazily filled format manager. writeAudioFile reports failure at any step
 * as false. readAudioFile returns a default AudioFileContents, with zero rate and no samples, when
 * no registered format can open the file.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Audio files for the tests, written and read back with JUCE's own codecs, the format chosen by
// the file's extension (WAV, AIFF, FLAC).
struct AudioFileContents
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
    juce::String formatName;
};

inline juce::AudioFormatManager& testFormats()
{
    // The formats are registered on first use only; later calls find them already known.
    static juce::AudioFormatManager manager;
    if (manager.getNumKnownFormats() == 0)
        manager.registerBasicFormats();
    return manager;
}

// 32 bits are float, fewer are integers.
inline bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                            int bits)
{
    auto* format = testFormats().findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        return false;
    // The old file is deleted first so the new data does not land after its contents.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned int) samples.getNumChannels(), bits, {}, 0));
    if (writer == nullptr)
        return false;
    // Once the writer exists it owns the stream, so the unique_ptr lets go of it; on the failure
    // paths above, the unique_ptr still frees it.
    stream.release();
    return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

// Empty when the file cannot be read.
inline AudioFileContents readAudioFile (const juce::File& file)
{
    AudioFileContents contents;
    std::unique_ptr<juce::AudioFormatReader> reader (testFormats().createReaderFor (file));
    if (reader == nullptr)
        return contents;
    contents.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&contents.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = (int) reader->bitsPerSample;
    contents.isFloat = reader->usesFloatingPointData;
    contents.formatName = reader->getFormatName();
    return contents;
}
