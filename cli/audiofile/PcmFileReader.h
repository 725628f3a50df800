#pragma once

#include "cli/audiofile/AudioFileReader.h"

namespace pallix
{
// WAV and AIFF: the samples are read straight from the audio chunk, as far as the file holds it.
class PcmFileReader : public AudioFileReader
{
public:
    PcmFileReader (std::unique_ptr<juce::FileInputStream> stream, PcmLayout layout);

    int read (float* const* channels, int frames) override;
    const PcmLayout& layout() const noexcept { return pcm; }

private:
    std::unique_ptr<juce::FileInputStream> in;
    PcmLayout pcm;
    juce::int64 framesRead = 0;
    juce::HeapBlock<juce::uint8> bytes;
    int bytesCapacity = 0;
};
} // namespace pallix
