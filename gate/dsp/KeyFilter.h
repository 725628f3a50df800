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
    void setCutoff (float cutoffHz) noexcept
    {
        // Once per block, and almost always the same cutoff again.
        if (cutoffHz != cachedCutoff)
            changeCutoff (cutoffHz);
    }

    bool isInPath() const noexcept { return inPath; }

    // The recursion's coefficients at a cutoff: what the filter itself computes, for code that
    // runs the same recursion elsewhere and must match it to the bit.
    struct Coefficients
    {
        float a1, a2, a3, m0, m1, m2;
    };
    static Coefficients coefficientsFor (Type type, float cutoffHz, double sampleRate) noexcept;

    // Filters a stretch of one or two channels in place. Both channels run in one loop, with
    // the states in registers, so their two recursions overlap instead of waiting in turn.
    void process (float* const* channels, int numChannels, int numSamples) noexcept
    {
        if (numChannels == 1)
            return processRun<1> (channels, numSamples);
        if (numChannels == 2)
            return processRun<2> (channels, numSamples);
    }

    // Both filters in one pass, the first feeding the second sample by sample: the two
    // recursions overlap instead of running one after the other. The same arithmetic as two
    // process calls.
    static void processSeries (KeyFilter& first, KeyFilter& second, float* const* channels, int numChannels,
                               int numSamples) noexcept
    {
        if (numChannels == 1)
            return seriesRun<1> (first, second, channels, numSamples);
        if (numChannels == 2)
            return seriesRun<2> (first, second, channels, numSamples);
    }

private:
    void changeCutoff (float cutoffHz) noexcept;
    float tick (float x, float& s1, float& s2) const noexcept
    {
        const auto d = x - s2;
        const auto band = a1 * s1 + a2 * d;
        const auto low = s2 + a2 * s1 + a3 * d;
        s1 = 2.0f * band - s1;
        s2 = 2.0f * low - s2;
        return m0 * x + m1 * band + m2 * low;
    }

    template <int numChannels>
    void processRun (float* const* channels, int numSamples) noexcept
    {
        float s1[numChannels], s2[numChannels];
        for (int c = 0; c < numChannels; ++c)
            s1[c] = ic1[c], s2[c] = ic2[c];

        for (int i = 0; i < numSamples; ++i)
            for (int c = 0; c < numChannels; ++c)
                channels[c][i] = tick (channels[c][i], s1[c], s2[c]);

        for (int c = 0; c < numChannels; ++c)
            ic1[c] = s1[c], ic2[c] = s2[c];
    }

    template <int numChannels>
    static void seriesRun (KeyFilter& first, KeyFilter& second, float* const* channels, int numSamples) noexcept
    {
        float f1[numChannels], f2[numChannels], g1[numChannels], g2[numChannels];
        for (int c = 0; c < numChannels; ++c)
            f1[c] = first.ic1[c], f2[c] = first.ic2[c], g1[c] = second.ic1[c], g2[c] = second.ic2[c];

        const auto a = first, b = second; // coefficients in locals, clear of the stores below
        for (int i = 0; i < numSamples; ++i)
            for (int c = 0; c < numChannels; ++c)
                channels[c][i] = b.tick (a.tick (channels[c][i], f1[c], f2[c]), g1[c], g2[c]);

        for (int c = 0; c < numChannels; ++c)
            first.ic1[c] = f1[c], first.ic2[c] = f2[c], second.ic1[c] = g1[c], second.ic2[c] = g2[c];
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
