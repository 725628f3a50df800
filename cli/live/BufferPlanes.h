#pragma once

#include <spa/buffer/buffer.h>

#include <cstdint>

namespace pallix
{
// The planes of a PipeWire buffer as the data thread may touch them. A chunk's offset and size
// are written by the other end of the link: both are clamped to the plane's memory, as
// PipeWire's own modules do, and a plane without memory or chunk holds nothing.
struct BufferPlanes
{
    static constexpr int maxChannels = 2;

    const float* input[maxChannels] {};
    float* output[maxChannels] {};
    // Frames each input plane holds (none without memory or chunk); past them the channel is silence.
    int inputFrames[maxChannels] {};
    int inputChannels = 0, outputChannels = 0;
    // The cycle's length: what the first input plane holds, cut to what every output plane can take.
    int frames = 0;

    // Either buffer may be null: no input this cycle, or nobody taking the output.
    static BufferPlanes of (const spa_buffer* in, const spa_buffer* out) noexcept;
};
} // namespace pallix
