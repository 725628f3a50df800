#pragma once

#include "cli/audiofile/PcmLayout.h"
#include "cli/common/Problem.h"

#include <memory>

namespace pallix
{
enum class Container
{
    wav,
    aiff,
    flac
};

// What a file holds, as its header says and as far as it was checked.
struct AudioFileInfo
{
    Container container = Container::wav;
    int channels = 0;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
    juce::int64 declaredFrames = 0; // the header's promise; 0 where a FLAC stream does not give it
    juce::int64 frames = 0;         // what the file holds, as far as known before decoding

    double seconds() const { return sampleRate > 0.0 ? (double) frames / sampleRate : 0.0; }
};

// The one way the renderer reads an audio file: detects the format from its first bytes,
// refuses headers that make no sense, and reads every frame the file really holds (never
// more), collecting what was wrong as warnings for the file's report line.
class AudioFileReader
{
public:
    virtual ~AudioFileReader() = default;

    // A reader, or why the file cannot be read (exit code exitBadInput).
    static std::variant<std::unique_ptr<AudioFileReader>, Problem> open (const juce::File& file);

    const AudioFileInfo& info() const noexcept { return fileInfo; }
    // Up to `frames` frames into `channels` float arrays, returning how many were read: fewer
    // only at the end of the audio, -1 when the file could not be read.
    virtual int read (float* const* channels, int frames) = 0;
    // What was wrong with the file: found when it was opened and, for FLAC, while decoding.
    const juce::StringArray& warnings() const noexcept { return found; }

protected:
    AudioFileInfo fileInfo;
    juce::StringArray found;
};
} // namespace pallix
