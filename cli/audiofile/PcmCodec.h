#pragma once

#include "cli/audiofile/PcmLayout.h"
#include "cli/audiofile/SampleQuantiser.h"

namespace pallix
{
// Interleaved WAV/AIFF sample bytes to float channels and back.
void decodePcm (const PcmEncoding& encoding, const juce::uint8* bytes, int channels, int frames, float* const* dest);

// Integer encodings go through `quantiser`, which counts clips and dithers.
void encodePcm (const PcmEncoding& encoding, const float* const* source, int channels, int frames, juce::uint8* bytes,
                SampleQuantiser& quantiser);
} // namespace pallix
