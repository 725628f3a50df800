/*
 * Declares the FLAC writer, which is only created through create(). create() returns null when
 * libFLAC cannot allocate or initialise the encoder. The static callbacks get the output FILE as
 * client data, not the writer. The metadata pointers in blocks are borrowed, and samples holds one
 * reusable int32 buffer per channel for write().
 */
#pragma once

#include "cli/audiofile/AudioFileWriter.h"

#include <FLAC/stream_encoder.h>

#include <vector>

namespace pallix
{
// FLAC through libFLAC at the reference encoder's default level, with the input's tags, cue
// sheet, pictures and application blocks.
class FlacFileWriter : public AudioFileWriter
{
public:
    ~FlacFileWriter() override;

    static std::unique_ptr<AudioFileWriter> create (const AudioFileInfo& info, const std::vector<FLAC__StreamMetadata*>& metadata,
                                                    std::FILE* out, bool dither);

    bool write (const float* const* channels, int frames) override;
    bool finish() override;

private:
    FlacFileWriter (const AudioFileInfo& info, std::FILE* out, bool dither);

    static FLAC__StreamEncoderWriteStatus onWrite (const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                                   uint32_t samples, uint32_t frame, void* out);
    static FLAC__StreamEncoderSeekStatus onSeek (const FLAC__StreamEncoder*, FLAC__uint64 offset, void* out);
    static FLAC__StreamEncoderTellStatus onTell (const FLAC__StreamEncoder*, FLAC__uint64* offset, void* out);

    FLAC__StreamEncoder* encoder = nullptr;
    std::FILE* out;
    int channels;
    std::vector<FLAC__StreamMetadata*> blocks;
    std::vector<std::vector<FLAC__int32>> samples;
};
} // namespace pallix
