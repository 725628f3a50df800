#include "cli/audiofile/PcmCodec.h"

#include <cmath>
#include <cstring>

namespace pallix
{
namespace
{
juce::uint64 loadBytes (const juce::uint8* p, int bytes, bool bigEndian)
{
    juce::uint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= (juce::uint64) p[bigEndian ? i : bytes - 1 - i] << (8 * (bytes - 1 - i));
    return value;
}

void storeBytes (juce::uint8* p, juce::uint64 value, int bytes, bool bigEndian)
{
    for (int i = 0; i < bytes; ++i)
        p[bigEndian ? i : bytes - 1 - i] = (juce::uint8) (value >> (8 * (bytes - 1 - i)));
}

float decodeSample (const PcmEncoding& e, const juce::uint8* p, float integerScale)
{
    const auto raw = loadBytes (p, e.bytesPerSample, e.bigEndian);
    if (e.isFloat)
    {
        if (e.bytesPerSample == 4)
        {
            float f;
            const auto bits = (juce::uint32) raw;
            std::memcpy (&f, &bits, 4);
            return f;
        }
        double d;
        std::memcpy (&d, &raw, 8);
        return (float) d;
    }

    const auto width = 8 * e.bytesPerSample;
    auto value = (juce::int64) raw;
    if (e.unsignedBytes)
        value -= 128;
    else if ((raw >> (width - 1)) & 1)
        value -= (juce::int64) 1 << width; // sign
    return (float) value * integerScale;
}
} // namespace

void decodePcm (const PcmEncoding& encoding, const juce::uint8* bytes, int channels, int frames, float* const* dest)
{
    const auto integerScale = (float) std::ldexp (1.0, 1 - 8 * encoding.bytesPerSample);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c, bytes += encoding.bytesPerSample)
            dest[c][i] = decodeSample (encoding, bytes, integerScale);
}

void encodePcm (const PcmEncoding& e, const float* const* source, int channels, int frames, juce::uint8* bytes,
                SampleQuantiser& quantiser)
{
    const auto shift = 8 * e.bytesPerSample - e.bitsPerSample; // AIFF left-justifies odd sizes
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c, bytes += e.bytesPerSample)
        {
            const auto sample = source[c][i];
            juce::uint64 raw;
            if (e.isFloat && e.bytesPerSample == 4)
            {
                juce::uint32 bits;
                std::memcpy (&bits, &sample, 4);
                raw = bits;
            }
            else if (e.isFloat)
            {
                const auto wide = (double) sample;
                std::memcpy (&raw, &wide, 8);
            }
            else
            {
                auto value = (juce::int64) quantiser.quantise (sample) * ((juce::int64) 1 << shift);
                if (e.unsignedBytes)
                    value += 128;
                raw = (juce::uint64) value;
            }
            storeBytes (bytes, raw, e.bytesPerSample, e.bigEndian);
        }
}
} // namespace pallix
