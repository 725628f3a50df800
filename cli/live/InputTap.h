#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace pallix
{
// Hands the raw input from the data thread to the main thread: a single-producer,
// single-consumer ring of frames, sized once. When the reader falls behind, the newest
// frames are dropped and counted rather than waited for.
class InputTap
{
public:
    InputTap (int numChannels, int capacityFrames);

    // Data thread.
    void push (const float* const* channels, int numFrames) noexcept;

    // Main thread: passes what is ready to `consume (channels, numFrames)`, a piece at a time.
    template <typename Consume>
    void drain (Consume&& consume)
    {
        const auto ready = fifo.getNumReady();
        const auto scope = fifo.read (ready);
        pass (scope.startIndex1, scope.blockSize1, consume);
        pass (scope.startIndex2, scope.blockSize2, consume);
    }

    int getNumChannels() const noexcept { return (int) ring.size(); }
    juce::int64 droppedFrames() const noexcept { return dropped.load(); }

private:
    template <typename Consume>
    void pass (int start, int count, Consume& consume)
    {
        if (count <= 0)
            return;
        const float* pointers[2] {};
        for (size_t c = 0; c < ring.size(); ++c)
            pointers[c] = ring[c].data() + start;
        consume (pointers, count);
    }

    juce::AbstractFifo fifo;
    std::vector<std::vector<float>> ring;
    std::atomic<juce::int64> dropped { 0 };
};
} // namespace pallix
