/*
 * Turns the sample rate into the shelf and high-pass coefficients, each divided by its a0 so the
 * recursion needs no division, and then clears the state.
 */
#include "strake/processor/KWeighting.h"

#include <cmath>

namespace strake
{
void KWeighting::prepare (double sr)
{
    {
        const auto k = std::tan (5284.078578647628 / sr);
        const auto vh = std::pow (10.0, 0.19999219269866736);
        const auto vb = std::pow (vh, 0.4996667741545416);
        const auto q = 0.7071752369554196;
        const auto a0 = 1.0 + k / q + k * k;
        shelfB0 = (vh + vb * k / q + k * k) / a0;
        shelfB1 = 2.0 * (k * k - vh) / a0;
        shelfB2 = (vh - vb * k / q + k * k) / a0;
        shelfA1 = 2.0 * (k * k - 1.0) / a0;
        shelfA2 = (1.0 - k / q + k * k) / a0;
    }
    {
        // Only the denominator is kept; addEnergy writes in the numerator.
        const auto k = std::tan (119.8061151453059 / sr);
        const auto q = 0.5003270373238773;
        const auto a0 = 1.0 + k / q + k * k;
        passA1 = 2.0 * (k * k - 1.0) / a0;
        passA2 = (1.0 - k / q + k * k) / a0;
    }
    // State built under the old coefficients is dropped.
    reset();
}

void KWeighting::reset() noexcept
{
    shelfS1.fill (0.0);
    shelfS2.fill (0.0);
    passS1.fill (0.0);
    passS2.fill (0.0);
}
} // namespace strake
