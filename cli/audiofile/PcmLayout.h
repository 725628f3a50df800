#pragma once

#include <juce_core/juce_core.h>

#include <variant>
#include <vector>

namespace pallix
{
// How samples sit in a WAV or AIFF data chunk.
struct PcmEncoding
{
    int bytesPerSample = 2;
    int bitsPerSample = 16; // significant bits, left-justified in the bytes
    bool isFloat = false;
    bool bigEndian = false;
    bool unsignedBytes = false; // WAV's 8-bit samples
};

// The chunks of a WAV (RIFF or RF64) or AIFF/AIFF-C file as they are on disk, checked against
// the file's real size. Everything but the audio is kept so an output can carry it unchanged.
struct PcmLayout
{
    struct Chunk
    {
        char id[4];
        juce::int64 offset = 0; // of the payload
        juce::int64 size = 0;   // as the file holds it
    };

    bool isAiff = false;
    bool isAifc = false;
    int channels = 0;
    double sampleRate = 0.0;
    PcmEncoding encoding;
    int frameBytes = 0;

    std::vector<Chunk> chunks; // in file order, the audio chunk included
    size_t audioChunk = 0;     // index of "data" or "SSND"
    juce::int64 audioOffset = 0;
    juce::int64 declaredFrames = 0; // what the header promises
    juce::int64 frames = 0;         // what the file holds of it
    juce::String cutOffChunk;       // a chunk after the audio that the file's end cuts short

    // Reads the header of a file of `fileSize` bytes: the layout, or why it makes no sense.
    static std::variant<PcmLayout, juce::String> read (juce::InputStream& in, juce::int64 fileSize);
};
} // namespace pallix
