#pragma once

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

    int getLength() const noexcept { return length; }

private:
    // The rings hold W + 1 entries, rounded up to a power of two so positions wrap by a mask.
    int length = 1, mask = 1;
    std::vector<float> values = std::vector<float> (2);
    std::vector<std::uint32_t> times = std::vector<std::uint32_t> (2);
    int head = 0, count = 0;
    std::uint32_t counter = 0;
};
} // namespace gate
