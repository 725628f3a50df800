#pragma once

#include "cli/audiofile/AudioFileReader.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <FLAC/stream_decoder.h>

#include <map>
#include <vector>

namespace pallix
{
// FLAC through libFLAC with MD5 checking on: lost sync, bad frame headers, CRC and MD5
// mismatches and an early end become warnings rather than silence nobody hears about.
class FlacFileReader : public AudioFileReader
{
public:
    ~FlacFileReader() override;

    // The reader, or why the stream cannot be read.
    static std::variant<std::unique_ptr<AudioFileReader>, juce::String> open (const juce::File& file);

    int read (float* const* channels, int frames) override;

    // Metadata to carry into an output: tags, cue sheets, pictures, application blocks.
    const std::vector<FLAC__StreamMetadata*>& keptMetadata() const noexcept { return kept; }

private:
    FlacFileReader() = default;

    static FLAC__StreamDecoderWriteStatus onFrame (const FLAC__StreamDecoder*, const FLAC__Frame*,
                                                   const FLAC__int32* const buffer[], void* self);
    static void onMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata*, void* self);
    static void onError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self);
    void finishStream();

    FLAC__StreamDecoder* decoder = nullptr;
    bool haveStreamInfo = false, ended = false;
    std::vector<FLAC__StreamMetadata*> kept;
    std::map<juce::String, int> errors;

    // One decoded frame, handed out block by block.
    juce::AudioBuffer<float> decoded;
    int decodedStart = 0, decodedCount = 0, largestBlock = 4096;
    juce::int64 framesDecoded = 0, framesDropped = 0;
};
} // namespace pallix
