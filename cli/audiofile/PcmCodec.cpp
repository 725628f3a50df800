/*
 * Converts interleaved PCM sample bytes to float channels and back. decodePcm picks a template
 * instantiation by sample size, then byte order, then kind (signed, unsigned or float), so the
 * per-sample work in decodeSample is fixed at compile time. encodePcm decides per sample at run
 * time: it quantises integers through the caller's SampleQuantiser and stores each sample with
 * storeBytes.
 */
#include "cli/audiofile/PcmCodec.h"

#include <cmath>
#include <cstring>

namespace pallix
{
namespace
{
// Writes the low bytes of value, most significant first for big-endian and least significant first
// otherwise. Example: 0x123456 in 3 little-endian bytes is stored as 56 34 12.
void storeBytes (juce::uint8* p, juce::uint64 value, int bytes, bool bigEndian)
{
    for (int i = 0; i < bytes; ++i)
        p[bigEndian ? i : bytes - 1 - i] = (juce::uint8) (value >> (8 * (bytes - 1 - i)));
}

enum class Kind
{
    signedInteger,
    unsignedInteger,
    floating
};

// One sample, with its size, byte order and kind fixed at compile time so the loads and the
// branches fold away: decoding is a large share of reading a file through.
template <int bytes, bool bigEndian, Kind kind>
float decodeSample (const juce::uint8* p, float integerScale)
{
    // Builds raw with the first sample byte as the most significant one in big-endian order, and
    // as the least significant one in little-endian order. This mirrors storeBytes.
    juce::uint64 raw = 0;
    for (int i = 0; i < bytes; ++i)
        raw |= (juce::uint64) p[bigEndian ? i : bytes - 1 - i] << (8 * (bytes - 1 - i));

    if constexpr (kind == Kind::floating && bytes == 4)
    {
        float f;
        const auto bits = (juce::uint32) raw;
        std::memcpy (&f, &bits, 4);
        return f;
    }
    else if constexpr (kind == Kind::floating)
    {
        double d;
        std::memcpy (&d, &raw, 8);
        return (float) d;
    }
    else
    {
        constexpr auto width = 8 * bytes;
        auto value = (juce::int64) raw;
        if constexpr (kind == Kind::unsignedInteger)
            value -= 128;
        else if ((raw >> (width - 1)) & 1)
            value -= (juce::int64) 1 << width; // sign
        // The scale comes from the byte width, not the bit depth. Narrower AIFF samples are
        // left-justified, so the result still lies in [-1, 1).
        return (float) value * integerScale;
    }
}

template <int bytes, bool bigEndian, Kind kind>
void decodeFrames (const juce::uint8* in, int channels, int frames, float* const* dest, float integerScale)
{
    if (channels == 2)
    {
        // Most files: both channels in one pass, with the destinations in registers.
        auto* left = dest[0];
        auto* right = dest[1];
        for (int i = 0; i < frames; ++i, in += 2 * bytes)
        {
            left[i] = decodeSample<bytes, bigEndian, kind> (in, integerScale);
            right[i] = decodeSample<bytes, bigEndian, kind> (in + bytes, integerScale);
        }
        return;
    }
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c, in += bytes)
            dest[c][i] = decodeSample<bytes, bigEndian, kind> (in, integerScale);
}

template <int bytes, bool bigEndian>
void decodeWidth (const PcmEncoding& e, const juce::uint8* in, int channels, int frames, float* const* dest, float integerScale)
{
    // The layout readers admit 8-byte samples only as doubles.
    if constexpr (bytes == 8) // doubles alone come in eight bytes
        return decodeFrames<bytes, bigEndian, Kind::floating> (in, channels, frames, dest, integerScale);
    // For 4 bytes, a run-time flag chooses between float and integer.
    if constexpr (bytes == 4)
        if (e.isFloat)
            return decodeFrames<bytes, bigEndian, Kind::floating> (in, channels, frames, dest, integerScale);
    // This guard keeps the integer paths from being instantiated for 8 bytes, where the 64-bit
    // sign shift in decodeSample would be undefined.
    if constexpr (bytes < 8)
    {
        if (e.unsignedBytes)
            decodeFrames<bytes, bigEndian, Kind::unsignedInteger> (in, channels, frames, dest, integerScale);
        else
            decodeFrames<bytes, bigEndian, Kind::signedInteger> (in, channels, frames, dest, integerScale);
    }
}

template <int bytes>
void decodeOrder (const PcmEncoding& e, const juce::uint8* in, int channels, int frames, float* const* dest, float integerScale)
{
    if (e.bigEndian)
        decodeWidth<bytes, true> (e, in, channels, frames, dest, integerScale);
    else
        decodeWidth<bytes, false> (e, in, channels, frames, dest, integerScale);
}
} // namespace

void decodePcm (const PcmEncoding& encoding, const juce::uint8* bytes, int channels, int frames, float* const* dest)
{
    // 2^(1 - 8*bytes): 1/128 for 1 byte, 1/32768 for 2 and 1/8388608 for 3. Float formats ignore
    // it.
    const auto integerScale = (float) std::ldexp (1.0, 1 - 8 * encoding.bytesPerSample);
    switch (encoding.bytesPerSample)
    {
        case 1: return decodeOrder<1> (encoding, bytes, channels, frames, dest, integerScale);
        case 2: return decodeOrder<2> (encoding, bytes, channels, frames, dest, integerScale);
        case 3: return decodeOrder<3> (encoding, bytes, channels, frames, dest, integerScale);
        case 4: return decodeOrder<4> (encoding, bytes, channels, frames, dest, integerScale);
        case 8: return decodeOrder<8> (encoding, bytes, channels, frames, dest, integerScale);
        default: jassertfalse; // the layout admits no other size
    }
}

void encodePcm (const PcmEncoding& e, const float* const* source, int channels, int frames, juce::uint8* bytes,
                SampleQuantiser& quantiser)
{
    // Example: 12-bit AIFF in 2 bytes shifts by 4, so the quantised value fills the top bits.
    const auto shift = 8 * e.bytesPerSample - e.bitsPerSample; // AIFF left-justifies odd sizes
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c, bytes += e.bytesPerSample)
        {
            const auto sample = source[c][i];
            juce::uint64 raw;
            // Float samples are stored as their IEEE bits and bypass the quantiser, so they are
            // never clipped or dithered here.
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
                // Multiplying keeps negative values well defined. storeBytes then writes the low
                // bytes of the two's-complement result.
                auto value = (juce::int64) quantiser.quantise (sample) * ((juce::int64) 1 << shift);
                if (e.unsignedBytes)
                    value += 128;
                raw = (juce::uint64) value;
            }
            storeBytes (bytes, raw, e.bytesPerSample, e.bigEndian);
        }
}
} // namespace pallix
