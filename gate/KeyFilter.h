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

    // Filters a stretch of one or two channels in place. Both channels run in one loop, with
    // the states in registers, so their two recursions overlap instead of waiting in turn.
    void process (float* const* channels, int numChannels, int numSamples) noexcept
    {
        if (numChannels == 1)
            return processRun<1> (channels, numSamples);
        if (numChannels == 2)
            return processRun<2> (channels, numSamples);
    }

private:
    template <int numChannels>
    void processRun (float* const* channels, int numSamples) noexcept
    {
        float s1[numChannels], s2[numChannels];
        for (int c = 0; c < numChannels; ++c)
            s1[c] = ic1[c], s2[c] = ic2[c];

        for (int i = 0; i < numSamples; ++i)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                const auto x = channels[c][i];
                const auto d = x - s2[c];
                const auto band = a1 * s1[c] + a2 * d;
                const auto low = s2[c] + a2 * s1[c] + a3 * d;
                s1[c] = 2.0f * band - s1[c];
                s2[c] = 2.0f * low - s2[c];
                channels[c][i] = m0 * x + m1 * band + m2 * low;
            }
        }

        for (int c = 0; c < numChannels; ++c)
            ic1[c] = s1[c], ic2[c] = s2[c];
    }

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
