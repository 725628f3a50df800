#pragma once

#include "gate/VectorMath.h"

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

    void prepare (float decayCoefficient) noexcept
    {
        coefficient = decayCoefficient;
        powers[0] = growth[0] = 1.0f;
        for (size_t m = 1; m < powers.size(); ++m)
        {
            powers[m] = powers[m - 1] * coefficient;
            growth[m] = growth[m - 1] / coefficient;
        }
        value = 0.0f;
    }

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
        // The products are scratch on the stack, shared by every instance the thread runs.
        float scaled[maximumRun];
        juce::FloatVectorOperations::multiply (scaled, peaks, growth.data(), numSamples);
        const auto largestPeak = vec::largest (peaks, numSamples);
        const auto largestScaled = vec::largest (scaled, numSamples);

        const auto first = value * coefficient;
        value = std::max (value * powers[(size_t) numSamples], largestScaled * powers[(size_t) numSamples - 1]);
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

private:
    float coefficient = 0.0f, value = 0.0f;
    std::array<float, maximumRun + 1> powers {}, growth {};
};
} // namespace gate
