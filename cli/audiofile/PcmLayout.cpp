/*
 * Parses the header of a WAV, RF64 or AIFF/AIFF-C file into a PcmLayout without reading any audio.
 * read() checks the 12-byte container header and then walks the chunks in order. It reads only the
 * format chunk (fmt or COMM), and for RF64 the ds64 chunk, in full. It records the id, offset and
 * size of every other chunk so a writer can copy them. The first audio chunk fixes where the
 * samples start. At the end, the declared frame count is compared with what the file size leaves,
 * so a cut-short file yields fewer frames rather than an error.
 */
#include "cli/audiofile/PcmLayout.h"

#include <cmath>
#include <cstring>

namespace pallix
{
namespace
{
constexpr int maxChunks = 4096; // a real file has a dozen; more is a damaged or hostile one
constexpr double lowestRate = 1000.0, highestRate = 1536000.0;

using Result = std::variant<PcmLayout, juce::String>;

bool idIs (const char* id, const char* name) { return std::memcmp (id, name, 4) == 0; }

// These readers use a fixed byte order whatever the host's: WAV fields are little-endian and AIFF
// fields big-endian.
juce::uint32 le32 (const juce::uint8* p) { return (juce::uint32) p[0] | (juce::uint32) p[1] << 8 | (juce::uint32) p[2] << 16 | (juce::uint32) p[3] << 24; }
juce::uint16 le16 (const juce::uint8* p) { return (juce::uint16) (p[0] | p[1] << 8); }
juce::uint32 be32 (const juce::uint8* p) { return (juce::uint32) p[3] | (juce::uint32) p[2] << 8 | (juce::uint32) p[1] << 16 | (juce::uint32) p[0] << 24; }
juce::uint16 be16 (const juce::uint8* p) { return (juce::uint16) (p[1] | p[0] << 8); }
juce::uint64 le64 (const juce::uint8* p) { return (juce::uint64) le32 (p) | (juce::uint64) le32 (p + 4) << 32; }

// AIFF stores its rate as an 80-bit extended float.
double extendedToDouble (const juce::uint8* p)
{
    // Example: exponent 16398 with mantissa 0xAC44 << 48 gives 0xAC44 * 2^(16398 - 16383 - 63) =
    // 44100.
    const auto exponent = (int) (be16 (p) & 0x7fff);
    const auto mantissa = (juce::uint64) be32 (p + 2) << 32 | be32 (p + 6);
    // A zero exponent or mantissa reads as rate 0, which checkCommon then rejects.
    if (exponent == 0 || mantissa == 0)
        return 0.0;
    return std::ldexp ((double) mantissa, exponent - 16383 - 63) * ((p[0] & 0x80) != 0 ? -1.0 : 1.0);
}

bool readExactly (juce::InputStream& in, juce::int64 position, void* dest, int bytes)
{
    // Seeks to an absolute position before each read, so no caller depends on where the stream was
    // left.
    return in.setPosition (position) && in.read (dest, bytes) == bytes;
}

juce::String idText (const char* id)
{
    juce::String text;
    for (int i = 0; i < 4; ++i)
        text += (id[i] >= 32 && id[i] < 127) ? juce::String::charToString (id[i]) : juce::String ("?");
    return text.quoted();
}

std::optional<juce::String> checkCommon (const PcmLayout& layout)
{
    if (layout.channels < 1)
        return juce::String ("the header gives no channels");
    if (! (layout.sampleRate >= lowestRate && layout.sampleRate <= highestRate))
        return "a sample rate of " + juce::String (layout.sampleRate, 0) + " Hz makes no sense";
    return std::nullopt;
}

std::optional<juce::String> readWavFormat (const juce::uint8* f, juce::int64 size, PcmLayout& layout)
{
    if (size < 16)
        return juce::String ("the fmt chunk is too short");
    auto tag = le16 (f);
    layout.channels = le16 (f + 2);
    layout.sampleRate = le32 (f + 4);
    const auto blockAlign = (int) le16 (f + 12);
    const auto bits = (int) le16 (f + 14);
    if (tag == 0xfffe)
    {
        // 40 bytes reach the end of the extension, whose sub-format starts at offset 24.
        if (size < 40)
            return juce::String ("the extensible fmt chunk is too short");
        tag = le16 (f + 24); // the sub-format's first two bytes
    }
    if (tag != 1 && tag != 3)
        return "sample format " + juce::String (tag) + " is not PCM or float";
    if (auto problem = checkCommon (layout))
        return problem;

    auto& e = layout.encoding;
    e.isFloat = tag == 3;
    const auto fits = e.isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (! fits)
        return juce::String (bits) + "-bit " + (e.isFloat ? "float" : "integer") + " samples make no sense";
    e.bitsPerSample = bits;
    e.bytesPerSample = bits / 8;
    // WAV stores only its 8-bit samples as unsigned.
    e.unsignedBytes = bits == 8;
    layout.frameBytes = layout.channels * e.bytesPerSample;
    // Example: stereo 24-bit needs a block align of 6.
    if (blockAlign != layout.frameBytes)
        return "block align " + juce::String (blockAlign) + " does not fit " + juce::String (layout.channels) + " channels of "
               + juce::String (bits) + "-bit samples";
    return std::nullopt;
}

std::optional<juce::String> readAiffCommon (const juce::uint8* c, juce::int64 size, PcmLayout& layout)
{
    // AIFF-C adds a 4-byte compression id after the 18 bytes of plain AIFF.
    if (size < 18 || (layout.isAifc && size < 22))
        return juce::String ("the COMM chunk is too short");
    layout.channels = be16 (c);
    layout.declaredFrames = be32 (c + 2);
    const auto bits = (int) be16 (c + 6);
    layout.sampleRate = extendedToDouble (c + 8);
    if (auto problem = checkCommon (layout))
        return problem;

    auto& e = layout.encoding;
    e.bigEndian = true;
    // Plain AIFF is read as if its compression were NONE.
    const char* compression = layout.isAifc ? (const char*) c + 18 : "NONE";
    if (idIs (compression, "fl32") || idIs (compression, "FL32") || idIs (compression, "fl64") || idIs (compression, "FL64"))
    {
        e.isFloat = true;
        // The third character picks the width: '3' gives 32 bits, anything else 64.
        e.bitsPerSample = compression[2] == '3' ? 32 : 64;
    }
    else if (idIs (compression, "NONE") || idIs (compression, "sowt"))
    {
        // sowt is the little-endian variant; NONE stays big-endian.
        e.bigEndian = ! idIs (compression, "sowt");
        if (bits < 1 || bits > 32)
            return juce::String (bits) + "-bit samples make no sense";
        e.bitsPerSample = bits;
    }
    else
        return "compressed AIFF-C (" + idText (compression) + ") cannot be rendered";

    // Odd widths round up to whole bytes: 12 bits take 2 bytes and 20 bits take 3.
    e.bytesPerSample = (e.bitsPerSample + 7) / 8;
    layout.frameBytes = layout.channels * e.bytesPerSample;
    return std::nullopt;
}
} // namespace

std::variant<PcmLayout, juce::String> PcmLayout::read (juce::InputStream& in, juce::int64 fileSize)
{
    juce::uint8 head[12];
    if (! readExactly (in, 0, head, 12))
        return juce::String ("the file is too short for a header");

    PcmLayout layout;
    // RF64 is accepted under the same WAVE form as RIFF.
    const auto riff = idIs ((const char*) head, "RIFF"), rf64 = idIs ((const char*) head, "RF64");
    if ((riff || rf64) && idIs ((const char*) head + 8, "WAVE"))
        layout.isAiff = false;
    else if (idIs ((const char*) head, "FORM") && (idIs ((const char*) head + 8, "AIFF") || idIs ((const char*) head + 8, "AIFC")))
        layout.isAiff = true, layout.isAifc = idIs ((const char*) head + 8, "AIFC");
    else
        return juce::String ("not a WAV or AIFF file");

    juce::int64 rf64DataSize = -1;
    bool haveFormat = false, haveAudio = false;
    juce::int64 audioBytes = 0; // the size the audio chunk claims
    juce::String truncatedChunk;

    // The walk stops when fewer than 8 bytes remain for a chunk header.
    for (juce::int64 position = 12; position + 8 <= fileSize;)
    {
        if ((int) layout.chunks.size() >= maxChunks)
            return "more than " + juce::String (maxChunks) + " chunks";

        juce::uint8 header[8];
        if (! readExactly (in, position, header, 8))
            break;
        Chunk chunk;
        std::memcpy (chunk.id, header, 4);
        juce::int64 claimed = layout.isAiff ? be32 (header + 4) : le32 (header + 4);
        chunk.offset = position + 8;
        // When ds64 came before it, an RF64 data chunk with an all-ones size takes the 64-bit size
        // from ds64 instead.
        if (rf64 && idIs (chunk.id, "data") && claimed == 0xffffffff && rf64DataSize >= 0)
            claimed = rf64DataSize;
        // Clamping keeps every chunk inside the file, so later reads and copies never run past its
        // end.
        chunk.size = juce::jmin (claimed, fileSize - chunk.offset);
        const auto isAudio = idIs (chunk.id, layout.isAiff ? "SSND" : "data");
        // A truncated audio chunk is still kept; its missing frames are handled as a short file
        // below.
        if (chunk.size < claimed && ! isAudio)
        {
            truncatedChunk = idText (chunk.id);
            break; // a cut-off chunk is not copied: it ends where the file does
        }

        // Small header chunks are read whole; nothing else is read here.
        const auto isFormat = idIs (chunk.id, layout.isAiff ? "COMM" : "fmt ");
        const auto isDs64 = rf64 && idIs (chunk.id, "ds64");
        // Only the first format chunk is parsed. A ds64 chunk is read only while no format chunk
        // has been seen.
        if ((isFormat || isDs64) && ! haveFormat)
        {
            // Zero-filled, so fields past a short chunk read as 0. The parsers check the chunk's
            // real size, and a longer chunk is read only for its first 64 bytes.
            juce::uint8 payload[64] = {};
            const auto bytes = (int) juce::jmin<juce::int64> (chunk.size, (juce::int64) sizeof (payload));
            if (! readExactly (in, chunk.offset, payload, bytes))
                return juce::String ("the header cannot be read");
            if (isDs64)
            {
                if (bytes >= 16)
                    rf64DataSize = (juce::int64) juce::jmin<juce::uint64> (le64 (payload + 8), (juce::uint64) std::numeric_limits<juce::int64>::max());
            }
            else
            {
                const auto problem = layout.isAiff ? readAiffCommon (payload, chunk.size, layout)
                                                   : readWavFormat (payload, chunk.size, layout);
                if (problem)
                    return *problem;
                haveFormat = true;
            }
        }
        if (isAudio && ! haveAudio)
        {
            haveAudio = true;
            layout.audioChunk = layout.chunks.size();
            // Keeps the claimed size, which can be larger than what the file holds.
            audioBytes = claimed;
            layout.audioOffset = chunk.offset;
            if (layout.isAiff)
            {
                juce::uint8 ssnd[4];
                if (chunk.size < 8 || ! readExactly (in, chunk.offset, ssnd, 4))
                    return juce::String ("the SSND chunk is too short");
                // SSND begins with a 4-byte offset and a 4-byte block size, and the samples start
                // offset bytes after them. Example: a claimed size of 1008 with offset 0 leaves
                // 1000 audio bytes.
                const auto skip = (juce::int64) be32 (ssnd);
                layout.audioOffset = chunk.offset + 8 + skip;
                audioBytes = claimed - 8 - skip;
            }
        }

        // ds64 is left out of the list, so a writer never copies it.
        if (! isDs64)
            layout.chunks.push_back (chunk);
        // Moves past the pad byte of an odd-sized chunk.
        position = chunk.offset + chunk.size + (chunk.size & 1);
        // A clamped chunk reaches the end of the file, so nothing can follow it.
        if (chunk.size < claimed)
            break;
    }

    if (! haveFormat)
        return juce::String (layout.isAiff ? "no COMM chunk" : "no fmt chunk");
    if (! haveAudio)
        return juce::String (layout.isAiff ? "no SSND chunk" : "no data chunk");
    if (audioBytes < 0)
        return juce::String ("the SSND chunk's offset points past its end");

    // Counts whole frames in the bytes present. Example: 1000 claimed bytes with 990 present and
    // 4-byte frames gives 247.
    const auto held = juce::jmax<juce::int64> (0, juce::jmin (audioBytes, fileSize - layout.audioOffset)) / layout.frameBytes;
    // WAV has no frame count in its format chunk, so the data size sets the declared frames. AIFF
    // keeps the count from COMM.
    if (! layout.isAiff)
        layout.declaredFrames = audioBytes / layout.frameBytes;
    layout.frames = juce::jmin (layout.declaredFrames, held);
    layout.cutOffChunk = truncatedChunk;
    return layout;
}
} // namespace pallix
