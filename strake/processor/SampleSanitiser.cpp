#include "strake/processor/SampleSanitiser.h"

#include <algorithm>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

namespace strake
{
// x - x is 0 for every finite x and NaN otherwise; on x86 the whole test and clamp is five
// vector instructions.
void sanitise (float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = channels[c];
        int i = 0;
#if JUCE_USE_SSE_INTRINSICS
        const auto top = _mm_set1_ps (largestSample), bottom = _mm_set1_ps (-largestSample);
        for (; i + 4 <= numSamples; i += 4)
        {
            const auto x = _mm_loadu_ps (data + i);
            const auto finite = _mm_cmpeq_ps (_mm_sub_ps (x, x), _mm_setzero_ps());
            _mm_storeu_ps (data + i, _mm_and_ps (finite, _mm_min_ps (_mm_max_ps (x, bottom), top)));
        }
#endif
        for (; i < numSamples; ++i)
        {
            const auto x = data[i];
            const auto clamped = std::min (std::max (x, -largestSample), largestSample);
            data[i] = x - x == 0.0f ? clamped : 0.0f;
        }
    }
}
} // namespace strake
