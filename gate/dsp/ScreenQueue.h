#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace gate
{
// A lock-free single-producer, single-consumer queue of fixed records between the audio
// thread and the screen. A full queue refuses the new record instead of waiting.
template <typename Entry>
class ScreenQueue
{
public:
    static constexpr int capacity = 2048;

    // Producer side: whether the next push would be kept.
    bool hasRoom() const noexcept { return fifo.getFreeSpace() > 0; }

    // Producer side. Returns false, dropping the entry, when the reader has fallen behind.
    bool push (const Entry& entry) noexcept
    {
        auto scope = fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 == 0)
            return false;

        scope.forEach ([&] (int index) { entries[(size_t) index] = entry; });
        return true;
    }

    // Consumer side: moves up to maxEntries of the oldest records into destination.
    int drain (Entry* destination, int maxEntries) noexcept
    {
        auto scope = fifo.read (juce::jmin (maxEntries, fifo.getNumReady()));
        int count = 0;
        scope.forEach ([&] (int index) { destination[count++] = entries[(size_t) index]; });
        return count;
    }

    int getNumReady() const noexcept { return fifo.getNumReady(); }

private:
    juce::AbstractFifo fifo { capacity };
    // On the heap, not inside the processor: kept inline, 26 KB of records would push the
    // processor's audio state onto pages and cache lines of its own.
    std::unique_ptr<Entry[]> entries = std::make_unique<Entry[]> (capacity);
};
} // namespace gate
