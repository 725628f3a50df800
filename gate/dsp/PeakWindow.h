#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gate
{
// The largest value over the last W samples, the current one included, kept as a monotonic
// queue: each value enters and leaves once, so the cost per sample is constant on average.
class PeakWindow
{
public:
    // A 5 ms window; allocates the rings, so call it off the audio thread.
    void prepare (double sampleRate);
    // Empties the queue; the sample counter keeps running.
    void reset() noexcept { head = count = 0; }

    // Adds this sample's value and returns the largest of the window.
    float push (float value) noexcept
    {
        // Locals: the stores into the rings could otherwise alias the positions.
        auto* const v = values.data();
        auto* const t = times.data();
        auto first = head, entries = count;

        while (entries > 0 && v[(first + entries - 1) & mask] <= value)
            --entries;

        const auto tail = (first + entries) & mask;
        v[tail] = value;
        t[tail] = counter;
        ++entries;

        while (counter - t[first] >= (std::uint32_t) length)
        {
            first = (first + 1) & mask;
            --entries;
        }

        ++counter;
        head = first;
        count = entries;
        return v[first];
    }

    // Adds a run of values; the queue ends exactly as after pushing them one by one.
    void pushBlock (const float* newValues, int numValues) noexcept;

    // How many samples ago the newest value at or above `level` arrived, the latest counting
    // as 0, among the last W; -1 when none is.
    int ageOfNewestAtOrAbove (float level) const noexcept;

    // The largest value of the window, 0 when it is empty.
    float largest() const noexcept { return count > 0 ? values[(std::size_t) head] : 0.0f; }

    int getLength() const noexcept { return length; }

private:
    // The rings hold W + 1 entries, rounded up to a power of two so positions wrap by a mask.
    int length = 1, mask = 1;
    std::vector<float> values = std::vector<float> (2);
    std::vector<std::uint32_t> times = std::vector<std::uint32_t> (2);
    std::vector<int> entering = std::vector<int> (1); // pushBlock's scratch: one index per sample of the window
    int head = 0, count = 0;
    std::uint32_t counter = 0;
};
} // namespace gate
