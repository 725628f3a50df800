/*
 * Copies each pushed block into per-channel vectors at the positions the AbstractFifo grants, in
 * two pieces when the write wraps. At most two channels are kept, matching the two pointers in
 * pass.
 */
#include "cli/live/InputTap.h"

namespace pallix
{
InputTap::InputTap (int numChannels, int capacityFrames)
    : fifo (capacityFrames),
      ring ((size_t) juce::jlimit (1, 2, numChannels), std::vector<float> ((size_t) capacityFrames))
{
}

void InputTap::push (const float* const* channels, int numFrames) noexcept
{
    const auto scope = fifo.write (numFrames);
    const auto written = scope.blockSize1 + scope.blockSize2;
    for (size_t c = 0; c < ring.size(); ++c)
    {
        std::copy (channels[c], channels[c] + scope.blockSize1, ring[c].data() + scope.startIndex1);
        std::copy (channels[c] + scope.blockSize1, channels[c] + written, ring[c].data() + scope.startIndex2);
    }
    // Frames beyond the free space are not stored but counted. For example, pushing 512 frames
    // into 100 free slots adds 412.
    if (written < numFrames)
        dropped += numFrames - written;
}
} // namespace pallix
