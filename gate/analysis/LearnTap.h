#pragma once

#include "gate/analysis/KeyLevels.h"
#include "gate/dsp/KeyPath.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace gate
{
// Learn's ears on the audio thread: the key as the gate hears it, through the key filters and
// through the bands the level meter reads, summed into 10 ms windows that reach the message
// thread through a lock-free queue, where the meter and the rule take over. Once prepared,
// nothing here allocates or locks.
class LearnTap
{
public:
    static constexpr int bandCount = (int) pallix::KeyLevelMeter::bandsWhenTrying;
    // Over 5 s of windows, 20 KB in every instance: the message thread drains them ten times a
    // second, so only a message thread stalled that long would lose any.
    static constexpr int capacity = 512;

    struct Window
    {
        double meanSquare = 0.0;
        float peak = 0.0f;
        std::array<float, bandCount> bandMeanSquares {};
        std::uint32_t session = 0;
    };

    LearnTap();

    // Before the audio thread runs: the paths at this rate.
    void prepare (double sampleRate);

    // Message thread: listening from the next block through these key filters, as a new
    // session whose windows drain() hands out; or no more listening.
    std::uint32_t start (float lowCutHz, float highCutHz) noexcept;
    void stop() noexcept;

    // Audio thread: the block's key. A block of digital silence (a stopped transport) is
    // not heard at all.
    void process (const KeyPath::Source& source, int numSamples) noexcept;

    // Message thread: the windows of `session` that came in since the last call.
    template <typename Consumer>
    void drain (std::uint32_t ofSession, Consumer&& consumer)
    {
        const auto scope = fifo.read (fifo.getNumReady());
        const auto take = [&] (int start, int count) {
            for (int i = start; i < start + count; ++i)
                if (windows[(size_t) i].session == ofSession)
                    consumer (windows[(size_t) i]);
        };
        take (scope.startIndex1, scope.blockSize1);
        take (scope.startIndex2, scope.blockSize2);
    }

private:
    static constexpr int chunkSize = 256;
    static constexpr int pathCount = 1 + bandCount; // the key, then the bands

    void begin (std::uint32_t session) noexcept;
    void measureChunk (const KeyPath::Source& source, int start, int count) noexcept;

    std::array<KeyPath, pathCount> paths;
    float scratch[2][chunkSize] {};
    float peaks[pathCount][chunkSize] {};

    juce::AbstractFifo fifo { capacity };
    std::vector<Window> windows;

    std::atomic<std::uint32_t> wanted { 0 };
    std::atomic<float> wantedLowCut { 20.0f }, wantedHighCut { 20000.0f };
    std::uint32_t lastSession = 0; // message thread

    // Audio thread.
    std::uint32_t session = 0;
    int windowLength = 480, inWindow = 0;
    std::array<double, pathCount> sums {};
    float windowPeak = 0.0f;
};
} // namespace gate
