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
        while (count > 0 && values[indexFrom (head, count - 1)] <= value)
            --count;

        const auto tail = indexFrom (head, count);
        values[tail] = value;
        times[tail] = counter;
        ++count;

        while (counter - times[head] >= (std::uint32_t) length)
        {
            head = indexFrom (head, 1);
            --count;
        }

        ++counter;
        return values[head];
    }

    int getLength() const noexcept { return length; }

private:
    int indexFrom (int start, int offset) const noexcept
    {
        const auto index = start + offset;
        return index >= capacity ? index - capacity : index;
    }

    int length = 1, capacity = 2;
    std::vector<float> values = std::vector<float> (2);
    std::vector<std::uint32_t> times = std::vector<std::uint32_t> (2);
    int head = 0, count = 0;
    std::uint32_t counter = 0;
};
} // namespace gate
