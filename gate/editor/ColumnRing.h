#pragma once

#include "gate/dsp/ScreenFeed.h"

#include <algorithm>
#include <vector>

namespace gate
{
// The screen's history of one kind of column, drained from the processor's queue, with the
// scroll that shows it: the display position trails the newest column by a small, steady lag
// so that columns arriving in bursts (one audio block at a time) still scroll smoothly.
template <typename Entry>
class ColumnRing
{
public:
    static constexpr double rate = ScreenFeed::columnsPerSecond;
    static constexpr int spare = 48;      // columns the display may lag at most

    ColumnRing (int size, Entry initial) : storage ((size_t) size, initial) {}

    int size() const noexcept { return (int) storage.size(); }

    void push (const Entry& entry) noexcept
    {
        storage[(size_t) writeIndex] = entry;
        writeIndex = (writeIndex + 1) % size();
        received += 1.0;
    }

    // Moves up to maxEntries waiting columns from the queue straight into the ring; returns how many.
    int drain (ScreenQueue<Entry>& queue, int maxEntries) noexcept
    {
        int total = 0;
        while (total < maxEntries)
        {
            const auto wanted = std::min (maxEntries - total, size() - writeIndex);
            const auto got = queue.drain (storage.data() + writeIndex, wanted);
            writeIndex = (writeIndex + got) % size();
            received += got;
            total += got;
            if (got < wanted)
                break;
        }
        return total;
    }

    // The k-th newest column (0 = newest); older than the ring holds gives the oldest.
    const Entry& newest (int k) const noexcept
    {
        const auto n = size();
        return storage[(size_t) ((writeIndex - 1 + 2 * n - std::clamp (k, 0, n - 1)) % n)];
    }

    // Columns between the newest stored and the one shown at the right edge.
    double lag() const noexcept { return received - position; }

    // Advances the display by dt seconds; returns whether it moved.
    bool scroll (double dt) noexcept
    {
        const auto before = position;
        const auto target = position + rate * dt * speed;
        if (received - spare > target)
            position = received - spare;
        else
            position = std::min (received, target);

        // Once a second, trim the speed so the smallest lag seen stays near two columns.
        minLag = std::min (minLag, received - position);
        windowTimer += dt;
        if (windowTimer >= 1.0)
        {
            speed = 1.0 + std::clamp ((minLag - 2.0) / rate, -0.05, 0.1);
            minLag = spare;
            windowTimer = 0.0;
        }
        return position != before;
    }

    double getReceived() const noexcept { return received; }
    double getPosition() const noexcept { return position; }
    double getSpeed() const noexcept { return speed; }

private:
    std::vector<Entry> storage;
    int writeIndex = 0;
    double received = 0.0;
    double position = 0.0;
    double speed = 1.0;
    double minLag = 1e9;
    double windowTimer = 0.0;
};
} // namespace gate
