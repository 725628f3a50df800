#pragma once

namespace strake
{
// The two-stage K-weighting of ITU-R BS.1770 (high shelf, then high-pass), designed for the
// actual sample rate by the bilinear transform; double precision, transposed direct form II.
class KWeighting
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    double process (double x) noexcept
    {
        return highPass.process (shelf.process (x));
    }

private:
    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double s1 = 0, s2 = 0;

        double process (double x) noexcept
        {
            const auto y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    Biquad shelf, highPass;
};
} // namespace strake
