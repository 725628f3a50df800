/*
 * Writes a WAV or AIFF file in the input's chunk order. create() writes the container header with
 * placeholder sizes, copies every chunk that comes before the audio from the source file, and
 * starts the audio chunk. write() encodes each block and appends it. finish() pads the audio and
 * copies the chunks after it. It then seeks back to patch the container size, the audio size and
 * any frame count in COMM or fact, at the positions recorded while writing.
 */
#include "cli/audiofile/PcmFileWriter.h"

#include "cli/audiofile/PcmCodec.h"

#include <cstring>

namespace pallix
{
namespace
{
bool idIs (const char* id, const char* name) { return std::memcmp (id, name, 4) == 0; }
// Chunks are padded to an even length: 7 becomes 8.
juce::int64 padded (juce::int64 size) { return size + (size & 1); }
} // namespace

juce::int64 PcmFileWriter::fileSize (const PcmLayout& layout)
{
    // 12 bytes for the container header and 8 for the audio chunk header, plus 8 in AIFF for the
    // SSND offset and block-size fields. The audio size comes from the held frames rather than the
    // audio chunk's recorded size.
    juce::int64 size = 12 + 8 + (layout.isAiff ? 8 : 0) + padded (layout.frames * layout.frameBytes);
    for (size_t i = 0; i < layout.chunks.size(); ++i)
        if (i != layout.audioChunk)
            size += 8 + padded (layout.chunks[i].size);
    return size;
}

std::unique_ptr<AudioFileWriter> PcmFileWriter::create (const PcmLayout& layout, const juce::File& sourceFile,
                                                        std::FILE* out, bool dither)
{
    // The input file is opened again so its other chunks can be copied byte for byte.
    auto source = std::make_unique<juce::FileInputStream> (sourceFile);
    if (! source->openedOk())
        return nullptr;
    std::unique_ptr<PcmFileWriter> writer (new PcmFileWriter (layout, std::move (source), out, dither));

    // The sizes are written as the input promises them and corrected when the audio is done.
    const auto ok = writer->putId (layout.isAiff ? "FORM" : "RIFF") && writer->putSize (0)
                    && writer->putId (layout.isAiff ? (layout.isAifc ? "AIFC" : "AIFF") : "WAVE")
                    && writer->writeChunks (0, layout.audioChunk) && writer->putId (layout.isAiff ? "SSND" : "data");
    // Records where the audio size goes before its placeholder is written. For AIFF the two
    // further zeros are the SSND offset and block size.
    writer->audioSizePosition = std::ftell (out);
    if (! ok || ! writer->putSize (0) || (layout.isAiff && ! (writer->putSize (0) && writer->putSize (0))))
        return nullptr;
    return writer;
}

PcmFileWriter::PcmFileWriter (const PcmLayout& l, std::unique_ptr<juce::FileInputStream> s, std::FILE* o, bool dither)
    : AudioFileWriter (l.encoding.bitsPerSample, dither), layout (l), source (std::move (s)), out (o)
{
}

bool PcmFileWriter::putId (const char* id) { return std::fwrite (id, 1, 4, out) == 4; }

bool PcmFileWriter::putSize (juce::uint32 size)
{
    // b is little-endian and big is its reverse for AIFF. Example: 0x01020304 is written 04 03 02
    // 01 for WAV and 01 02 03 04 for AIFF.
    const juce::uint8 b[4] = { (juce::uint8) size, (juce::uint8) (size >> 8), (juce::uint8) (size >> 16), (juce::uint8) (size >> 24) };
    const juce::uint8 big[4] = { b[3], b[2], b[1], b[0] };
    return std::fwrite (layout.isAiff ? big : b, 1, 4, out) == 4;
}

bool PcmFileWriter::patchSize (juce::int64 position, juce::uint32 size)
{
    // Leaves the file position just after the patched field.
    return std::fseek (out, (long) position, SEEK_SET) == 0 && putSize (size);
}

bool PcmFileWriter::copyChunk (const PcmLayout::Chunk& chunk)
{
    if (! putId (chunk.id) || ! putSize ((juce::uint32) chunk.size))
        return false;
    // The frame counts some chunks repeat are corrected in finish().
    if ((layout.isAiff && idIs (chunk.id, "COMM")) || (! layout.isAiff && idIs (chunk.id, "fact") && chunk.size >= 4))
        frameCountPosition = std::ftell (out) + (layout.isAiff ? 2 : 0);

    if (! source->setPosition (chunk.offset))
        return false;
    // The stack buffer copies a chunk of any size in 64 KiB pieces.
    char buffer[65536];
    for (auto left = chunk.size; left > 0;)
    {
        const auto count = (int) juce::jmin<juce::int64> (left, (juce::int64) sizeof (buffer));
        if (source->read (buffer, count) != count || std::fwrite (buffer, 1, (size_t) count, out) != (size_t) count)
            return false;
        left -= count;
    }
    // An odd-sized chunk gets its pad byte here.
    return (chunk.size & 1) == 0 || std::fputc (0, out) != EOF;
}

bool PcmFileWriter::writeChunks (size_t from, size_t to)
{
    // The audio chunk is skipped, so a range may include it.
    for (auto i = from; i < to && i < layout.chunks.size(); ++i)
        if (i != layout.audioChunk && ! copyChunk (layout.chunks[i]))
            return false;
    return true;
}

bool PcmFileWriter::write (const float* const* channels, int frames)
{
    // The buffer only grows, as in the reader.
    const auto size = frames * layout.frameBytes;
    if (size > bytesCapacity)
        bytes.malloc ((size_t) (bytesCapacity = size));
    encodePcm (layout.encoding, channels, layout.channels, frames, bytes.get(), quantiser);
    framesWritten += frames;
    return std::fwrite (bytes.get(), 1, (size_t) size, out) == (size_t) size;
}

bool PcmFileWriter::finish()
{
    const auto audioBytes = framesWritten * layout.frameBytes;
    // The audio chunk's pad byte must come before the chunks that follow it.
    if (((audioBytes & 1) != 0 && std::fputc (0, out) == EOF) || ! writeChunks (layout.audioChunk + 1, layout.chunks.size()))
        return false;

    const auto end = (juce::int64) std::ftell (out);
    // The container size is a 32-bit field, so a larger file cannot be finished.
    if (end - 8 > 0xffffffffLL)
        return false;
    auto ok = patchSize (4, (juce::uint32) (end - 8))
              && patchSize (audioSizePosition, (juce::uint32) (audioBytes + (layout.isAiff ? 8 : 0)));
    if (frameCountPosition >= 0)
        ok = ok && patchSize (frameCountPosition, (juce::uint32) framesWritten);
    return ok && std::fflush (out) == 0;
}
} // namespace pallix
