#pragma once

#include "gate/dsp/VectorMath.h"

#include <algorithm>
#include <array>

namespace gate
{
// A peak envelope with an exponential decay: each sample the value is multiplied by the
// coefficient and raised to the new peak. Over a run the envelope's largest value is the
// decayed start or the largest peak, and its end is the largest peak decayed by its age,
// so a run costs one vectorised pass instead of a multiply-and-compare chain per sample.
class DecayingPeak
{
public:
    // The longest run advance() takes at once.
    static constexpr int maximumRun = 256;

    // Looks up the coefficient's powers, making them on first use; call it off the audio thread.
    void prepare (float decayCoefficient);

    void reset() noexcept { value = 0.0f; }

    float push (float peak) noexcept
    {
        value = std::max (value * coefficient, peak);
        return value;
    }

    // Advances over a run of at most maximumRun peaks and returns the largest value the
    // envelope took during it.
    float advance (const float* peaks, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return 0.0f;

        // Peak k has decayed by c^(n-1-k) at the end: c^(n-1) times the largest peak_k / c^k.
        const auto [largestPeak, largestScaled] = vec::largestAndLargestProduct (peaks, table->growth.data(), numSamples);

        const auto first = value * coefficient;
        value = std::max (value * table->powers[(size_t) numSamples],
                          largestScaled * table->powers[(size_t) numSamples - 1]);
        return std::max (first, largestPeak);
    }

    // Advances sample by sample, writing the envelope of each sample.
    void trace (const float* peaks, float* envelope, int numSamples) noexcept
    {
        auto v = value;
        for (int k = 0; k < numSamples; ++k)
            envelope[k] = v = std::max (v * coefficient, peaks[k]);
        value = v;
    }

    float get() const noexcept { return value; }

    // c^m and c^-m for m up to maximumRun. Read-only once made, so every envelope with the same
    // coefficient, in every instance, reads one copy and a session keeps it in cache.
    struct Powers
    {
        float coefficient = 0.0f;
        std::array<float, maximumRun + 1> powers {}, growth {};
    };

private:
    static const Powers& powersFor (float decayCoefficient);
    static const Powers unprepared;

    float coefficient = 0.0f, value = 0.0f;
    const Powers* table = &unprepared;
};
} // namespace gate
