#pragma once

#include "cli/audiofile/AudioFileReader.h"

namespace pallix
{
// The lossless formats the renderer reads and writes again in kind, by their file names.
class AudioFiles
{
public:
    bool isAudioFile (const juce::File& file) const;
    // Whether `file`'s extension is one of `container`'s, as an output of that format needs.
    bool hasExtensionOf (Container container, const juce::File& file) const;
    // "WAV, AIFF or FLAC", for messages.
    juce::String formatNames() const;
    juce::String extensionsText() const;
};
} // namespace pallix
