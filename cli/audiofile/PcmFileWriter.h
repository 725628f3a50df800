#pragma once

#include "cli/audiofile/AudioFileWriter.h"

namespace pallix
{
// WAV and AIFF written chunk for chunk as the input has them: every chunk but the audio is
// copied byte for byte (so metadata the renderer does not know survives), the frame counts
// in the header follow the audio actually written.
class PcmFileWriter : public AudioFileWriter
{
public:
    static std::unique_ptr<AudioFileWriter> create (const PcmLayout& layout, const juce::File& source, std::FILE* out,
                                                    bool dither);

    static constexpr juce::int64 largestFile = 0xffffffffLL + 8; // a 32-bit size after the first 8 bytes
    static juce::int64 fileSize (const PcmLayout& layout);

    bool write (const float* const* channels, int frames) override;
    bool finish() override;

private:
    PcmFileWriter (const PcmLayout& layout, std::unique_ptr<juce::FileInputStream> source, std::FILE* out, bool dither);

    bool writeChunks (size_t from, size_t to);
    bool copyChunk (const PcmLayout::Chunk& chunk);
    bool putId (const char* id);
    bool putSize (juce::uint32 size);
    bool patchSize (juce::int64 position, juce::uint32 size);

    const PcmLayout& layout;
    std::unique_ptr<juce::FileInputStream> source;
    std::FILE* out;
    juce::int64 framesWritten = 0;
    juce::int64 audioSizePosition = -1, frameCountPosition = -1;
    juce::HeapBlock<juce::uint8> bytes;
    int bytesCapacity = 0;
};
} // namespace pallix
