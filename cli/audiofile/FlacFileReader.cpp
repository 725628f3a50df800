/*
 * Decodes a FLAC file through libFLAC's stream decoder into float channels and reports damage as
 * warnings instead of failing. open() creates the decoder with MD5 checking and registers the
 * three static callbacks, with the reader as client data. It then reads the metadata, so
 * onMetadata fills fileInfo and keeps copies of the tag, cue, picture and application blocks.
 * read() pulls one frame at a time; onFrame converts each frame into the decoded buffer, and
 * read() drains that buffer before asking for the next frame. When the stream stops,
 * finishStream() finishes the decoder, which gives the MD5 verdict, and turns the counted errors,
 * truncation and extra frames into found messages.
 */
#include "cli/audiofile/FlacFileReader.h"

#include "cli/common/Text.h"

#include <FLAC/metadata.h>

#include <cmath>

namespace pallix
{
namespace
{
// Caps both the STREAMINFO maximum block size and each frame's block size, so the conversion
// buffer stays bounded whatever the file claims.
constexpr int maxBlockSize = 65535; // the format's own limit

// Gives the key under which onError counts a status. Every status not listed falls into "bad
// metadata", so several statuses can share that one key.
juce::String errorName (FLAC__StreamDecoderErrorStatus status)
{
    switch (status)
    {
        case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC: return "lost sync";
        case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER: return "bad frame header";
        case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH: return "frame CRC mismatch";
        case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM: return "unparseable stream";
        default: return "bad metadata";
    }
}
} // namespace

// The decoder and the cloned metadata blocks are owned here, so the pointers handed out by
// keptMetadata() become invalid when the reader is destroyed.
FlacFileReader::~FlacFileReader()
{
    if (decoder != nullptr)
        FLAC__stream_decoder_delete (decoder);
    for (auto* block : kept)
        FLAC__metadata_object_delete (block);
}

std::variant<std::unique_ptr<AudioFileReader>, juce::String> FlacFileReader::open (const juce::File& file)
{
    // The reader exists before any check, so each early return frees the decoder through the
    // destructor.
    std::unique_ptr<FlacFileReader> reader (new FlacFileReader());
    reader->fileInfo.container = Container::flac;
    reader->decoder = FLAC__stream_decoder_new();
    if (reader->decoder == nullptr)
        return juce::String ("out of memory");

    // Both settings are made before init. respond_all passes every metadata block to onMetadata,
    // which filters them itself.
    FLAC__stream_decoder_set_md5_checking (reader->decoder, true);
    FLAC__stream_decoder_set_metadata_respond_all (reader->decoder);
    // The reader itself is the client pointer that each callback casts back to.
    if (FLAC__stream_decoder_init_file (reader->decoder, file.getFullPathName().toRawUTF8(), onFrame, onMetadata, onError,
                                        reader.get())
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return juce::String ("the file cannot be opened");

    // Runs onMetadata for every block before the first audio frame. The result is not checked, so
    // a failure surfaces as missing stream information just below.
    FLAC__stream_decoder_process_until_end_of_metadata (reader->decoder);
    const auto& info = reader->fileInfo;
    if (! reader->haveStreamInfo)
        return juce::String ("no FLAC stream information");
    // Rejects any rate outside 1 kHz to 1.536 MHz, including the 0 a damaged STREAMINFO can give.
    if (! (info.sampleRate >= 1000.0 && info.sampleRate <= 1536000.0))
        return "a sample rate of " + juce::String (info.sampleRate, 0) + " Hz makes no sense";
    // Sized for the largest block STREAMINFO promises, so onFrame normally needs no reallocation.
    reader->decoded.setSize (info.channels, reader->largestBlock);
    return std::unique_ptr<AudioFileReader> (std::move (reader));
}

void FlacFileReader::onMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* client)
{
    auto& self = *static_cast<FlacFileReader*> (client);
    // Only the first STREAMINFO counts; a repeated one is ignored.
    if (block->type == FLAC__METADATA_TYPE_STREAMINFO && ! self.haveStreamInfo)
    {
        const auto& s = block->data.stream_info;
        self.haveStreamInfo = true;
        self.fileInfo.channels = (int) s.channels;
        self.fileInfo.sampleRate = (double) s.sample_rate;
        self.fileInfo.bitsPerSample = (int) s.bits_per_sample;
        self.fileInfo.declaredFrames = (juce::int64) s.total_samples;
        self.fileInfo.frames = self.fileInfo.declaredFrames;
        // Example: a max_blocksize of 0 becomes 16, and one above 65535 becomes 65535.
        self.largestBlock = juce::jlimit (16, maxBlockSize, (int) s.max_blocksize);
    }
    // Seek tables and padding describe the old encoding; the encoder writes its own.
    else if (block->type == FLAC__METADATA_TYPE_VORBIS_COMMENT || block->type == FLAC__METADATA_TYPE_CUESHEET
             || block->type == FLAC__METADATA_TYPE_PICTURE || block->type == FLAC__METADATA_TYPE_APPLICATION)
    {
        // A clone is kept because the block passed in belongs to the decoder. A clone that fails
        // is dropped without a message.
        if (auto* copy = FLAC__metadata_object_clone (block))
            self.kept.push_back (copy);
    }
}

void FlacFileReader::onError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* client)
{
    // Errors are counted per name, so finishStream reports each kind once, with its count.
    ++static_cast<FlacFileReader*> (client)->errors[errorName (status)];
}

FLAC__StreamDecoderWriteStatus FlacFileReader::onFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                        const FLAC__int32* const buffer[], void* client)
{
    auto& self = *static_cast<FlacFileReader*> (client);
    const auto& info = self.fileInfo;
    auto count = (int) juce::jmin<unsigned> (frame->header.blocksize, maxBlockSize);

    // Never more than the header promises: a stream that runs on is cut where it said it ends.
    if (info.declaredFrames > 0)
    {
        // Example: with declaredFrames 1000, framesDecoded 900 and a 4096-sample block, room is
        // 100, 3996 frames are dropped and count becomes 100. Once room reaches 0, later blocks
        // are still decoded but dropped whole.
        const auto room = juce::jmax<juce::int64> (0, info.declaredFrames - self.framesDecoded);
        self.framesDropped += count - juce::jmin<juce::int64> (count, room);
        count = (int) juce::jmin<juce::int64> (count, room);
    }

    // The stream information may understate its blocks; a bigger one is still decoded whole.
    if (count > self.decoded.getNumSamples())
        self.decoded.setSize (info.channels, count);
    // Frame channels beyond the stream's count are ignored. Channels the frame lacks stay silent
    // because of the clear below.
    const auto channels = juce::jmin ((int) frame->header.channels, info.channels);
    // A frame header bit depth of 0 falls back to the STREAMINFO value.
    const auto bits = (int) frame->header.bits_per_sample > 0 ? (int) frame->header.bits_per_sample : info.bitsPerSample;
    // The scale is 2^(1-bits): for 16 bits it is 1/32768, which maps the signed range onto [-1,
    // 1).
    const auto scale = (float) std::ldexp (1.0, 1 - bits);
    self.decoded.clear (0, count);
    for (int c = 0; c < channels; ++c)
    {
        auto* dest = self.decoded.getWritePointer (c);
        for (int i = 0; i < count; ++i)
            dest[i] = (float) buffer[c][i] * scale;
    }
    // The new frame replaces the buffer contents. read() only decodes when decodedCount is 0, so
    // nothing unread is lost.
    self.decodedStart = 0;
    self.decodedCount = count;
    self.framesDecoded += count;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// Returns fewer than the requested frames only after the stream has ended. A frame larger than the
// request is handed out over several calls, using decodedStart.
int FlacFileReader::read (float* const* channels, int frames)
{
    int done = 0;
    while (done < frames)
    {
        if (decodedCount == 0)
        {
            if (ended)
                break;
            // A failed step or the end of the stream finishes the stream. The loop then copies any
            // frame just decoded, or breaks on ended. A frame cut to 0 by the header limit leaves
            // decodedCount at 0, so the next frame is decoded.
            if (! FLAC__stream_decoder_process_single (decoder)
                || FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_END_OF_STREAM)
                finishStream();
            continue;
        }

        const auto count = juce::jmin (frames - done, decodedCount);
        for (int c = 0; c < fileInfo.channels; ++c)
            juce::FloatVectorOperations::copy (channels[c] + done, decoded.getReadPointer (c, decodedStart), count);
        decodedStart += count;
        decodedCount -= count;
        done += count;
    }
    return done;
}

void FlacFileReader::finishStream()
{
    ended = true;
    // Read before finish(), which resets the decoder's state.
    const auto aborted = FLAC__stream_decoder_get_state (decoder) != FLAC__STREAM_DECODER_END_OF_STREAM;
    // The MD5 is only checked once every frame was decoded; finish says whether it matched.
    const auto md5Matches = FLAC__stream_decoder_finish (decoder) != 0;

    for (const auto& [name, count] : errors)
        found.add (juce::String (count) + (count == 1 ? " decoding error (" : " decoding errors (") + name + ")");
    if (aborted)
        found.add ("decoding stopped before the end of the file");
    // Checked only when STREAMINFO gave a total, because FLAC uses 0 for an unknown length.
    if (fileInfo.declaredFrames > 0 && framesDecoded < fileInfo.declaredFrames)
        found.add ("the header promises " + formatDuration ((double) fileInfo.declaredFrames / fileInfo.sampleRate)
                   + " but the file holds " + formatDuration ((double) framesDecoded / fileInfo.sampleRate)
                   + ": rendered what is there");
    if (framesDropped > 0)
        found.add ("the stream holds " + juce::String (framesDropped) + " frames more than its header says; they are not rendered");
    if (! md5Matches)
        found.add ("the audio does not match the file's MD5 signature");
    // From here on, frames is what was actually delivered, replacing the declared count set in
    // onMetadata.
    fileInfo.frames = framesDecoded;
}
} // namespace pallix
