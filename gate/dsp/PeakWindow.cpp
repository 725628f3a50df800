#include "gate/dsp/PeakWindow.h"

#include "gate/dsp/VectorMath.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

#if JUCE_USE_SSE_INTRINSICS
 #include <xmmintrin.h>
#endif

namespace gate
{
void PeakWindow::prepare (double sampleRate)
{
    // Dividing keeps whole-number rates exact: 48 kHz gives 240, not 241.
    length = std::max (1, (int) std::ceil (sampleRate / 200.0));
    const auto capacity = (int) juce::nextPowerOfTwo (length + 1);
    mask = capacity - 1;
    values.assign ((size_t) capacity, 0.0f);
    times.assign ((size_t) capacity, 0);
    entering.assign ((size_t) length, 0);
    reset();
}

void PeakWindow::pushBlock (const float* newValues, int numValues) noexcept
{
    if (numValues <= 0)
        return;

    auto* const v = values.data();
    auto* const t = times.data();
    const auto newest = counter + (std::uint32_t) (numValues - 1);

    // Entries that will have left the window by the end of the run go first, so what stays
    // and what enters together never hold more than W entries.
    while (count > 0 && newest - t[head] >= (std::uint32_t) length)
    {
        head = (head + 1) & mask;
        --count;
    }

    // Right to left, a value enters when it beats everything after it; values older than
    // the window at the end of the run never matter. Nothing left of the newest occurrence
    // of the run's largest value can beat it, so the walk ends there: a vector pass finds
    // that value, and a steady key enters one value instead of walking the whole run.
    const auto oldestKept = std::max (0, numValues - length);
    const auto runLargest = vec::largest (newValues + oldestKept, numValues - oldestKept,
                                          -std::numeric_limits<float>::infinity());
    auto* const order = entering.data();
    int numEntering = 0;
    auto best = -std::numeric_limits<float>::infinity();
    // Whether value i enters, and the walk may end there.
    const auto entersLast = [&] (int i) {
        if (newValues[i] <= best)
            return false;
        best = newValues[i];
        order[numEntering++] = i;
        return best == runLargest;
    };

    auto i = numValues - 1;
    auto ended = false;
#if JUCE_USE_SSE_INTRINSICS
    // Four at a time: the best only grows, so a group with nothing above it holds no entry,
    // and most groups of a noisy run are passed over in one comparison.
    for (; ! ended && i - 3 >= oldestKept; i -= 4)
        if (_mm_movemask_ps (_mm_cmpgt_ps (_mm_loadu_ps (newValues + i - 3), _mm_set1_ps (best))) != 0)
            for (int k = i; k > i - 4 && ! ended; --k)
                ended = entersLast (k);
#endif
    for (; ! ended && i >= oldestKept; --i)
        ended = entersLast (i);

    while (count > 0 && v[(head + count - 1) & mask] <= best)
        --count;

    for (int e = numEntering - 1; e >= 0; --e)
    {
        const auto tail = (head + count) & mask;
        v[tail] = newValues[order[e]];
        t[tail] = counter + (std::uint32_t) order[e];
        ++count;
    }

    counter = newest + 1;
}

int PeakWindow::ageOfNewestAtOrAbove (float level) const noexcept
{
    // Values fall from the oldest entry to the newest, so those at or above the level come
    // first: find where they end by halving, not by walking a long queue of falling noise.
    int atOrAbove = 0, below = count;
    while (atOrAbove < below)
    {
        const auto middle = (atOrAbove + below) / 2;
        if (values[(size_t) ((head + middle) & mask)] >= level)
            atOrAbove = middle + 1;
        else
            below = middle;
    }
    return atOrAbove == 0 ? -1 : (int) (counter - 1 - times[(size_t) ((head + atOrAbove - 1) & mask)]);
}
} // namespace gate
