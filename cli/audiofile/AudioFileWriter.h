#pragma once

#include "cli/audiofile/AudioFileReader.h"
#include "cli/audiofile/SampleQuantiser.h"

#include <cstdio>
#include <optional>

namespace pallix
{
// Writes a render in its input's own format: the same container, sample format, bit depth
// (32-bit integer stays integer) and rate, with the input's metadata carried over unchanged.
// Integer samples are dithered below 24 bits unless asked not to, and clips are counted.
class AudioFileWriter
{
public:
    virtual ~AudioFileWriter() = default;

    // A writer onto `out` (which stays the caller's) for a render of `source`, read from `sourceFile`.
    static std::unique_ptr<AudioFileWriter> create (const AudioFileReader& source, const juce::File& sourceFile,
                                                    std::FILE* out, bool dither);

    // Why a render of `source` cannot be written in its format (it would pass the format's
    // size limit), known before a sample is read.
    static std::optional<juce::String> refusalFor (const AudioFileReader& source);

    virtual bool write (const float* const* channels, int frames) = 0;
    // Writes what follows the audio and completes the header.
    virtual bool finish() = 0;

    juce::int64 clippedSamples() const noexcept { return quantiser.clippedSamples(); }

protected:
    AudioFileWriter (int bits, bool dither) : quantiser (bits, dither) {}

    SampleQuantiser quantiser;
};
} // namespace pallix
