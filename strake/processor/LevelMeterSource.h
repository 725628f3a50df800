#pragma once

#include <atomic>

namespace strake
{
// Lock-free meter data: the audio thread accumulates, the editor takes each field by
// exchange, so every sample is counted exactly once whatever the refresh rate. With no reader
// (no editor open) the meter stops measuring once it holds unreadLimit samples, and the
// first read after that gets nothing: what it held is seconds old.
class LevelMeterSource
{
public:
    // About 11 s at 48 kHz; a reader takes the meter's samples many times a second.
    static constexpr int unreadLimit = 1 << 19;

    struct Reading
    {
        float peak[2] {};
        float sumSquares[2] {};
        int count[2] {};
        int numChannels = 2;
    };

    // Audio thread.
    void addBlock (const float* const* channels, int numChannels, int numSamples) noexcept;

    // Reader thread: takes everything accumulated since the previous read.
    Reading read() noexcept;

private:
    std::atomic<float> peak[2] { 0.0f, 0.0f };
    std::atomic<float> sumSquares[2] { 0.0f, 0.0f };
    std::atomic<int> count[2] { 0, 0 };
    std::atomic<int> numChannels { 2 };
};
} // namespace strake
