#include "cli/analysis/OpenShare.h"

#include <algorithm>
#include <limits>

namespace pallix
{
namespace
{
float keyLowCut (const GateChoice& choice, const SuggestedSettings& suggestion)
{
    return suggestion.lowCutHz > 0.0f ? suggestion.lowCutHz : choice.lowCutHz;
}
} // namespace

OpenShare::OpenShare (double sampleRate, int channels, const GateChoice& choice, const SuggestedSettings& suggestion)
    : numChannels (std::clamp (channels, 1, 2)),
      keyFilters (sampleRate, numChannels, { { keyLowCut (choice, suggestion), choice.highCutHz } }),
      threshold (suggestion.threshold),
      closeLine (suggestion.threshold - suggestion.hysteresis),
      openLevel (gate::levelReaching (threshold)),
      holdLevel (gate::levelReaching (std::min (threshold, closeLine)))
{
    window.prepare (sampleRate);

    auto settings = choice.gate;
    settings.threshold = suggestion.threshold;
    settings.hysteresis = suggestion.hysteresis;
    settings.range = suggestion.range;
    detector.prepare (sampleRate, window.getLength());
    detector.reset (settings.style, settings.range);
    detector.setSettings (settings);
}

void OpenShare::process (const float* const* channels, int numSamples) noexcept
{
    constexpr auto below = -std::numeric_limits<float>::infinity();
    for (int start = 0; start < numSamples; start += KeyFilterBank::chunkSize)
    {
        const auto count = std::min (KeyFilterBank::chunkSize, numSamples - start);
        const float* chunk[2] = { channels[0] + start, channels[numChannels - 1] + start };
        keyFilters.process (chunk, count);

        // The detector only asks on which side of the threshold and of the close line the
        // window's level lies; the linear levels of those lines answer that as the level in
        // dB would, without a logarithm each sample. Its gain is not wanted here, so it is
        // asked only where it may change its mind: not while shut with the window under the
        // threshold, nor while open with the window at the close line a second time running
        // (the hold full again).
        for (int i = 0; i < count; ++i)
        {
            const auto largest = window.push (keyFilters.peak (i, 0));
            const auto holding = largest >= holdLevel;
            const auto settled = detector.isOpen() ? holding && wasHolding : largest < openLevel;
            wasHolding = holding;
            if (! settled)
                detector.process (largest >= openLevel ? threshold : (holding ? closeLine : below), 0.0f);
            open += detector.isOpen() ? 1 : 0;
        }
        total += count;
    }
}
} // namespace pallix
