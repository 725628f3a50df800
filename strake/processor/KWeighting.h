#pragma once

#include <array>
#include <cstddef>

namespace strake
{
// The two-stage K-weighting of ITU-R BS.1770 (high shelf, then high-pass), designed for the
// actual sample rate by the bilinear transform; double precision, transposed direct form II.
// Up to four signals are filtered side by side with their state laid out lane by lane, so the
// loop over the lanes compiles to packed two-lane arithmetic (SSE2) while every lane computes
// exactly what a lone filter would.
class KWeighting
{
public:
    static constexpr int maxLanes = 4;

    void prepare (double sampleRate);
    void reset() noexcept;

    // Filters count samples of inputs[0 .. lanes-1] and adds each lane's sum of squared
    // outputs to energy[lane]. Lanes beyond `lanes` keep their state. afterSample(i) runs once
    // sample i is filtered (it may then change the inputs' sample i): a caller's own per-sample
    // chain placed there overlaps with the filters' instead of waiting for a second loop.
    template <int lanes, typename AfterSample>
    void addEnergy (const float* const* inputs, double* energy, int count, AfterSample&& afterSample) noexcept;

private:
    // The high-pass numerator is (1, -2, 1): exact in double, so it is written into the recursion.
    double shelfB0 = 1, shelfB1 = 0, shelfB2 = 0, shelfA1 = 0, shelfA2 = 0;
    double passA1 = 0, passA2 = 0;

    std::array<double, maxLanes> shelfS1 {}, shelfS2 {}, passS1 {}, passS2 {};
};

template <int lanes, typename AfterSample>
void KWeighting::addEnergy (const float* const* inputs, double* energy, int count, AfterSample&& afterSample) noexcept
{
    static_assert (lanes > 0 && lanes <= maxLanes);

    // Locals rather than members: the compiler keeps them in registers and vectorises across lanes.
    double s1[lanes], s2[lanes], t1[lanes], t2[lanes], sum[lanes];
    for (int k = 0; k < lanes; ++k)
    {
        s1[k] = shelfS1[(std::size_t) k];
        s2[k] = shelfS2[(std::size_t) k];
        t1[k] = passS1[(std::size_t) k];
        t2[k] = passS2[(std::size_t) k];
        sum[k] = 0.0;
    }

    const auto b0 = shelfB0, b1 = shelfB1, b2 = shelfB2, a1 = shelfA1, a2 = shelfA2;
    const auto pa1 = passA1, pa2 = passA2;

    for (int i = 0; i < count; ++i)
    {
        for (int k = 0; k < lanes; ++k)
        {
            const double x = inputs[k][i];
            const auto y = b0 * x + s1[k];
            s1[k] = b1 * x - a1 * y + s2[k];
            s2[k] = b2 * x - a2 * y;

            const auto z = y + t1[k];
            t1[k] = -2.0 * y - pa1 * z + t2[k];
            t2[k] = y - pa2 * z;
            sum[k] += z * z;
        }
        afterSample (i);
    }

    for (int k = 0; k < lanes; ++k)
    {
        shelfS1[(std::size_t) k] = s1[k];
        shelfS2[(std::size_t) k] = s2[k];
        passS1[(std::size_t) k] = t1[k];
        passS2[(std::size_t) k] = t2[k];
        energy[k] += sum[k];
    }
}
} // namespace strake
