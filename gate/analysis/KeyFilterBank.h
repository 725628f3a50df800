#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace pallix
{
// Several key paths over the same audio at once: each path's low and high cut, as KeyPath
// sets them, on each channel is one lane of a vector, so the recursions of all the paths run
// side by side instead of one after the other. Lane by lane the arithmetic is KeyFilter's,
// in the same order, so every path's output equals KeyPath::filter's to the bit; so do the
// key peaks (the louder channel's magnitude) and their sums, as a sample loop makes them.
class KeyFilterBank
{
public:
    static constexpr int chunkSize = 256;
    // The key, its band below the floor's and five trial low cuts.
    static constexpr int maximumPaths = 7;

    // One (low cut, high cut) pair per path, at most maximumPaths; one or two channels.
    KeyFilterBank (double sampleRate, int numChannels, const std::vector<std::pair<float, float>>& cutoffs);

    // Filters the next `numSamples` (at most chunkSize) of the audio through every path.
    void process (const float* const* channels, int numSamples) noexcept;

    // After process(): sample `sample`'s key peak on path `path`.
    float peak (int sample, std::size_t path) const noexcept { return peaks[(std::size_t) sample * stride + path]; }

    // Since the last restartWindow(): each path's sum of its squared key peaks (in double, in
    // the order they came) and its largest key peak.
    double sumOfSquares (std::size_t path) const noexcept;
    float largest (std::size_t path) const noexcept;
    void restartWindow() noexcept;

private:
    static constexpr int width = 4;
    using Lanes = float __attribute__ ((vector_size (width * sizeof (float))));
    using Mask = int __attribute__ ((vector_size (width * sizeof (float))));
    using Pair = float __attribute__ ((vector_size (2 * sizeof (float))));
    using Wide = double __attribute__ ((vector_size (2 * sizeof (double))));

    // One filter of every lane in a vector; lanes whose filter is out of the path pass their
    // input through untouched, as KeyPath skips such a filter.
    struct Stage
    {
        Lanes a1 {}, a2 {}, a3 {}, m0 {}, m1 {}, m2 {}, s1 {}, s2 {};
        Mask inPath {};
        bool anyInPath = false;

        void set (int lane, bool lowCut, float cutoffHz, double sampleRate);
        [[gnu::always_inline]] inline Lanes tick (Lanes x) noexcept;
    };

    // Four lanes: their low cut, then their high cut, and the sums of their paths.
    struct Group
    {
        Stage lowCut, highCut;
        Wide sums[2] {};  // [0]: the first two paths, [1]: the other two (mono)
        Lanes largest {}; // per lane
    };

    static constexpr int maximumGroups = (maximumPaths * 2 + width - 1) / width;

    template <int numChannels, int numGroups>
    [[gnu::always_inline]] inline void run (const float* const* channels, int numSamples) noexcept;
    // run() compiled for the instruction sets at hand: with AVX2's three-operand forms (never
    // FMA, which would round differently) the groups' recursions need fewer register copies.
    template <int numChannels, int numGroups>
    void runPlain (const float* const* channels, int numSamples) noexcept;
    template <int numChannels, int numGroups>
    void runAvx2 (const float* const* channels, int numSamples) noexcept;
    template <int numChannels>
    void runGroups (const float* const* channels, int numSamples) noexcept;

    int numChannels;
    bool hasAvx2;
    std::size_t stride; // paths per sample in `peaks`: the groups' lanes over the channels
    std::vector<Group> groups;
    std::vector<float> peaks;
};
} // namespace pallix
