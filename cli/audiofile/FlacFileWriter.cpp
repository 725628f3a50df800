/*
 * Encodes float channels to FLAC through libFLAC's stream encoder and writes to a FILE the caller
 * owns. create() configures the encoder from the input's AudioFileInfo and attaches the reader's
 * metadata blocks. It then initialises the encoder with stdio write, seek and tell callbacks, each
 * taking the FILE as client data. write() quantises each block into per-channel int32 buffers for
 * the encoder. finish() completes the encoder and then flushes the file.
 */
#include "cli/audiofile/FlacFileWriter.h"

namespace pallix
{
FlacFileWriter::FlacFileWriter (const AudioFileInfo& info, std::FILE* o, bool dither)
    : AudioFileWriter (info.bitsPerSample, dither), out (o), channels (info.channels), samples ((size_t) info.channels)
{
}

// Only the encoder is released; the FILE is left to its owner.
FlacFileWriter::~FlacFileWriter()
{
    if (encoder != nullptr)
        FLAC__stream_encoder_delete (encoder);
}

std::unique_ptr<AudioFileWriter> FlacFileWriter::create (const AudioFileInfo& info, const std::vector<FLAC__StreamMetadata*>& metadata,
                                                         std::FILE* out, bool dither)
{
    std::unique_ptr<FlacFileWriter> writer (new FlacFileWriter (info, out, dither));
    auto* encoder = writer->encoder = FLAC__stream_encoder_new();
    if (encoder == nullptr)
        return nullptr;

    writer->blocks = metadata; // the reader owns them and outlives the render
    FLAC__stream_encoder_set_channels (encoder, (uint32_t) info.channels);
    FLAC__stream_encoder_set_bits_per_sample (encoder, (uint32_t) info.bitsPerSample);
    FLAC__stream_encoder_set_sample_rate (encoder, (uint32_t) info.sampleRate);
    FLAC__stream_encoder_set_compression_level (encoder, 5); // the reference encoder's default
    // A negative frame count is passed as 0.
    FLAC__stream_encoder_set_total_samples_estimate (encoder, (FLAC__uint64) juce::jmax<juce::int64> (0, info.frames));
    // The encoder uses this array after this call, so it points into the writer's own vector,
    // which lives as long as the writer does.
    if (! writer->blocks.empty())
        FLAC__stream_encoder_set_metadata (encoder, writer->blocks.data(), (uint32_t) writer->blocks.size());

    // With seek and tell the encoder goes back to write the final length and MD5.
    if (FLAC__stream_encoder_init_stream (encoder, onWrite, onSeek, onTell, nullptr, out) != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        return nullptr;
    return writer;
}

FLAC__StreamEncoderWriteStatus FlacFileWriter::onWrite (const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                                        uint32_t, uint32_t, void* out)
{
    // A short write is reported as fatal, which stops the encoder.
    return std::fwrite (buffer, 1, bytes, static_cast<std::FILE*> (out)) == bytes ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
                                                                                   : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
}

FLAC__StreamEncoderSeekStatus FlacFileWriter::onSeek (const FLAC__StreamEncoder*, FLAC__uint64 offset, void* out)
{
    // Seeks from the start of the file, because the encoder passes absolute offsets.
    return std::fseek (static_cast<std::FILE*> (out), (long) offset, SEEK_SET) == 0 ? FLAC__STREAM_ENCODER_SEEK_STATUS_OK
                                                                                     : FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
}

FLAC__StreamEncoderTellStatus FlacFileWriter::onTell (const FLAC__StreamEncoder*, FLAC__uint64* offset, void* out)
{
    // A negative ftell result means an error and is reported as a failure.
    const auto position = std::ftell (static_cast<std::FILE*> (out));
    if (position < 0)
        return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
    *offset = (FLAC__uint64) position;
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

bool FlacFileWriter::write (const float* const* source, int frames)
{
    // libFLAC takes one sample pointer per channel. At most eight are filled; the rest stay null.
    FLAC__int32* pointers[8] = {};
    for (int c = 0; c < channels && c < 8; ++c)
    {
        auto& channel = samples[(size_t) c];
        // Each buffer keeps its capacity between calls and is resized to the current block.
        channel.resize ((size_t) frames);
        for (int i = 0; i < frames; ++i)
            channel[(size_t) i] = quantiser.quantise (source[c][i]);
        pointers[c] = channel.data();
    }
    return FLAC__stream_encoder_process (encoder, pointers, (uint32_t) frames) != 0;
}

// The encoder finishes first, writing its last frames, and only then is the FILE flushed. If the
// encoder fails, no flush is attempted.
bool FlacFileWriter::finish() { return FLAC__stream_encoder_finish (encoder) != 0 && std::fflush (out) == 0; }
} // namespace pallix
