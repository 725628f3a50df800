#pragma once

namespace gate
{
// A second-order state-variable filter in trapezoidal form for the key: a high-pass (low cut)
// or a low-pass (high cut) with Q of about 0.707, one state pair per key channel. At the edge
// of its range it leaves the path entirely, so the default key stays bit-exact.
class KeyFilter
{
public:
    enum class Type
    {
        lowCut,
        highCut
    };

    explicit KeyFilter (Type filterType) noexcept : type (filterType) {}

    // Stores the rate, clears the states and forgets the cutoff, so the next block computes it.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // Recomputes the coefficients when the cutoff moved. A filter that comes back into the
    // path starts from cleared states: what it held is from long ago.
    void setCutoff (float cutoffHz) noexcept;

    bool isInPath() const noexcept { return inPath; }
    float getCutoff() const noexcept { return cachedCutoff; }

    float process (int channel, float x) noexcept
    {
        auto& s1 = ic1[channel];
        auto& s2 = ic2[channel];
        const auto d = x - s2;
        const auto band = a1 * s1 + a2 * d;
        const auto low = s2 + a2 * s1 + a3 * d;
        s1 = 2.0f * band - s1;
        s2 = 2.0f * low - s2;
        return m0 * x + m1 * band + m2 * low;
    }

    // The same over a stretch of one channel, with the states kept in registers.
    void process (int channel, float* data, int numSamples) noexcept
    {
        auto s1 = ic1[channel], s2 = ic2[channel];
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = data[i];
            const auto d = x - s2;
            const auto band = a1 * s1 + a2 * d;
            const auto low = s2 + a2 * s1 + a3 * d;
            s1 = 2.0f * band - s1;
            s2 = 2.0f * low - s2;
            data[i] = m0 * x + m1 * band + m2 * low;
        }
        ic1[channel] = s1;
        ic2[channel] = s2;
    }

    // Out of the path at or below this low cut, and at or above this high cut.
    static constexpr float lowCutOffBelow = 20.05f;
    static constexpr float highCutOffAbove = 19990.0f;

private:
    bool isOutOfPathAt (float cutoffHz) const noexcept;

    const Type type;
    double sampleRate = 44100.0;
    float cachedCutoff = -1.0f;
    bool inPath = false;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float m0 = 0.0f, m1 = 0.0f, m2 = 0.0f;
    float ic1[2] {}, ic2[2] {};
};
} // namespace gate
