#include "cli/live/BufferPlanes.h"

#include <algorithm>

namespace pallix
{
namespace
{
constexpr auto frameBytes = (uint32_t) sizeof (float);

// The frames of a plane's valid chunk that lie inside its memory, and where they start.
struct Readable
{
    const float* samples = nullptr;
    uint32_t frames = 0;
};

Readable readable (const spa_data& plane) noexcept
{
    if (plane.data == nullptr || plane.chunk == nullptr)
        return {};
    const auto offset = std::min (plane.chunk->offset, plane.maxsize);
    const auto size = std::min (plane.chunk->size, plane.maxsize - offset);
    return { SPA_PTROFF (plane.data, offset, const float), size / frameBytes };
}
} // namespace

BufferPlanes BufferPlanes::of (const spa_buffer* in, const spa_buffer* out) noexcept
{
    BufferPlanes planes;
    uint32_t frames = 0;
    if (in != nullptr && in->n_datas > 0)
    {
        frames = readable (in->datas[0]).frames;
        // A plane that holds less than the first, or nothing, is silence where it falls short.
        for (uint32_t c = 0; c < in->n_datas && c < (uint32_t) maxChannels; ++c)
        {
            const auto plane = readable (in->datas[c]);
            planes.input[c] = plane.samples;
            planes.inputFrames[c] = (int) std::min (plane.frames, frames);
            ++planes.inputChannels;
        }
    }

    if (out != nullptr)
        for (uint32_t c = 0; c < out->n_datas && c < (uint32_t) maxChannels; ++c)
        {
            const auto& plane = out->datas[c];
            if (plane.data == nullptr || plane.chunk == nullptr)
                break;
            frames = std::min (frames, plane.maxsize / frameBytes);
            planes.output[planes.outputChannels++] = static_cast<float*> (plane.data);
        }

    // A block's length is an int everywhere after this.
    planes.frames = (int) std::min (frames, (uint32_t) (1 << 30));
    for (int c = 0; c < planes.inputChannels; ++c)
        planes.inputFrames[c] = std::min (planes.inputFrames[c], planes.frames);
    return planes;
}
} // namespace pallix
