/*
 * Filters several key paths at once in four-lane float vectors: two paths per group in stereo,
 * four in mono. It keeps each path's per-sample key peaks, its windowed sum of squares and its
 * largest peak. process() picks a build by channel count, group count and AVX2 support.
 * restartWindow() clears only the window totals; the filter states run on.
 */
#include "gate/analysis/KeyFilterBank.h"

#include "gate/dsp/KeyFilter.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
 // Off x86 the macro is empty and cpuHasAvx2 returns false, so only runPlain is reached.
 #define PALLIX_TARGET_AVX2 __attribute__ ((target ("avx2")))
#else
 #define PALLIX_TARGET_AVX2
#endif

namespace pallix
{
namespace
{
bool cpuHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}
} // namespace

// A lane whose filter KeyFilter leaves out keeps zero coefficients and a clear mask, so tick
// returns its input. Setting every bit of the mask makes tick's vector select take the filtered
// lane.
void KeyFilterBank::Stage::set (int lane, bool lowCut, float cutoffHz, double sampleRate)
{
    // KeyFilter itself says whether this cutoff takes it out of the path.
    const auto type = lowCut ? gate::KeyFilter::Type::lowCut : gate::KeyFilter::Type::highCut;
    gate::KeyFilter filter (type);
    filter.prepare (sampleRate);
    filter.setCutoff (cutoffHz);
    if (! filter.isInPath())
        return;

    const auto c = gate::KeyFilter::coefficientsFor (type, cutoffHz, sampleRate);
    a1[lane] = c.a1, a2[lane] = c.a2, a3[lane] = c.a3;
    m0[lane] = c.m0, m1[lane] = c.m1, m2[lane] = c.m2;
    inPath[lane] = -1;
    anyInPath = true;
}

// Every lane's state steps, even where the select then returns x; s1 and s2 each become twice the
// new value minus the old one.
inline KeyFilterBank::Lanes KeyFilterBank::Stage::tick (Lanes x) noexcept
{
    const auto d = x - s2;
    const auto band = a1 * s1 + a2 * d;
    const auto low = s2 + a2 * s1 + a3 * d;
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;
    const Lanes y = m0 * x + m1 * band + m2 * low;
    return inPath ? y : x;
}

template <int channels, int numGroups>
inline void KeyFilterBank::run (const float* const* input, int numSamples) noexcept
{
    // Every group in the one loop, with its states in locals clear of the stores below, so
    // that the groups' recursions overlap instead of waiting on one another.
    std::array<Group, numGroups> local;
    std::copy (groups.begin(), groups.begin() + numGroups, local.begin());

    constexpr Mask magnitude { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
    const auto* left = input[0];
    const auto* right = input[channels - 1];
    auto* out = peaks.data();
    for (int i = 0; i < numSamples; ++i, out += stride)
    {
        // In stereo, lanes 0-1 are one path's left and right and lanes 2-3 the next path's. Mono
        // repeats its one channel, so each lane is a path.
        const Lanes x { left[i], right[i], left[i], right[i] };
        for (int g = 0; g < numGroups; ++g)
        {
            auto& group = local[(size_t) g];
            auto y = x;
            if (group.lowCut.anyInPath)
                y = group.lowCut.tick (y);
            if (group.highCut.anyInPath)
                y = group.highCut.tick (y);

            // std::abs and std::max as the sample loop has them, NaNs and all.
            const auto magnitudes = (Lanes) ((Mask) y & magnitude);
            if constexpr (channels == 2)
            {
                // Swapping within each path and taking the larger gives both of a path's lanes its
                // key peak. Lanes 0 and 2 compare left against right, as std::max (left, right)
                // does, so those are kept.
                const Lanes other = __builtin_shufflevector (magnitudes, magnitudes, 1, 0, 3, 2);
                const Lanes louder = magnitudes < other ? other : magnitudes;
                group.largest = group.largest < louder ? louder : group.largest;
                const Pair keyPeaks = __builtin_shufflevector (louder, louder, 0, 2);
                const auto wide = __builtin_convertvector (keyPeaks, Wide);
                // The squares are taken in double, so sums[0] holds the two paths' totals side by
                // side. Peaks land at out + 2g, which is path order.
                group.sums[0] += wide * wide;
                std::memcpy (out + 2 * g, &keyPeaks, sizeof (keyPeaks));
            }
            else
            {
                group.largest = group.largest < magnitudes ? magnitudes : group.largest;
                const auto low = __builtin_convertvector (__builtin_shufflevector (magnitudes, magnitudes, 0, 1), Wide);
                const auto high = __builtin_convertvector (__builtin_shufflevector (magnitudes, magnitudes, 2, 3), Wide);
                // Lanes 0-1 sum into sums[0] and lanes 2-3 into sums[1].
                group.sums[0] += low * low;
                group.sums[1] += high * high;
                std::memcpy (out + 4 * g, &magnitudes, sizeof (magnitudes));
            }
        }
    }
    std::copy (local.begin(), local.end(), groups.begin());
}

template <int channels, int numGroups>
void KeyFilterBank::runPlain (const float* const* input, int numSamples) noexcept
{
    run<channels, numGroups> (input, numSamples);
}

template <int channels, int numGroups>
PALLIX_TARGET_AVX2 void KeyFilterBank::runAvx2 (const float* const* input, int numSamples) noexcept
{
    run<channels, numGroups> (input, numSamples);
}

template <int channels>
void KeyFilterBank::runGroups (const float* const* input, int numSamples) noexcept
{
    const auto each = [&] (auto groupCount)
    {
        constexpr int count = decltype (groupCount)::value;
        if (hasAvx2)
            runAvx2<channels, count> (input, numSamples);
        else
            runPlain<channels, count> (input, numSamples);
    };
    switch (groups.size())
    {
        case 1: return each (std::integral_constant<int, 1>());
        case 2: return each (std::integral_constant<int, 2>());
        case 3: return each (std::integral_constant<int, 3>());
        // Past three groups the count is maximumGroups, which is four, under the constructor's
        // assertion. For example, seven stereo paths make 14 lanes, so four groups.
        default: return each (std::integral_constant<int, maximumGroups>());
    }
}

KeyFilterBank::KeyFilterBank (double sampleRate, int channels, const std::vector<std::pair<float, float>>& cutoffs)
    : numChannels (std::clamp (channels, 1, 2)), hasAvx2 (cpuHasAvx2())
{
    // Lane l is channel l % numChannels of path l / numChannels; a group's width is even, so
    // every group reads the channels in the same order.
    const auto lanes = (int) cutoffs.size() * numChannels;
    jassert (lanes <= maximumGroups * width);
    // Leftover lanes in the last group keep zero stages and pass their input through.
    groups.resize ((size_t) ((lanes + width - 1) / width));
    for (int lane = 0; lane < lanes; ++lane)
    {
        auto& group = groups[(size_t) (lane / width)];
        const auto [low, high] = cutoffs[(size_t) (lane / numChannels)];
        group.lowCut.set (lane % width, true, low, sampleRate);
        group.highCut.set (lane % width, false, high, sampleRate);
    }
    // For example, stereo with three paths makes six lanes, two groups and a stride of 4.
    stride = groups.size() * (size_t) (width / numChannels);
    peaks.resize (stride * chunkSize);
}

void KeyFilterBank::process (const float* const* channels, int numSamples) noexcept
{
    if (numChannels == 2)
        runGroups<2> (channels, numSamples);
    else
        runGroups<1> (channels, numSamples);
}

double KeyFilterBank::sumOfSquares (std::size_t path) const noexcept
{
    // Path p lies in group p / perGroup at position `at`. For example, mono path 6 is in group 1
    // at position 2, which reads sums[1][0].
    const auto perGroup = (std::size_t) (width / numChannels);
    const auto at = path % perGroup;
    return groups[path / perGroup].sums[at / 2][at % 2];
}

float KeyFilterBank::largest (std::size_t path) const noexcept
{
    const auto perGroup = (std::size_t) (width / numChannels);
    // Reads lane (path % 2) × 2 in stereo, the lane that compared left against right.
    return groups[path / perGroup].largest[(path % perGroup) * (std::size_t) numChannels];
}

void KeyFilterBank::restartWindow() noexcept
{
    // Zero is a neutral start for largest, since magnitudes have their sign bit cleared.
    for (auto& group : groups)
    {
        group.sums[0] = group.sums[1] = Wide {};
        group.largest = Lanes {};
    }
}
} // namespace pallix
