#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace pallix
{
// The lossless formats the renderer reads and writes again in kind. One per worker: JUCE's
// readers and writers are not shared between threads.
class AudioFiles
{
public:
    AudioFiles();

    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file);
    bool isAudioFile (const juce::File& file);
    // The format a reader came from, to write its output in kind.
    juce::AudioFormat* formatOf (const juce::AudioFormatReader& reader);
    // "WAV, AIFF or FLAC", for messages.
    juce::String formatNames() const;
    juce::String extensionsText() const;

    // A writer for `reader`'s format, rate, channels and bit depth (the nearest the format can
    // write when it cannot write that one). It owns the stream once it exists.
    static std::unique_ptr<juce::AudioFormatWriter> createWriterLike (juce::AudioFormat& format,
                                                                      const juce::AudioFormatReader& reader,
                                                                      std::unique_ptr<juce::OutputStream> stream);

private:
    juce::AudioFormatManager manager;
};
} // namespace pallix
