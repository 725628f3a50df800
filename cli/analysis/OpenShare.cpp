#include "cli/analysis/OpenShare.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pallix
{
std::pair<float, float> OpenShare::keyCutoffs (const GateChoice& choice, const SuggestedSettings& suggestion)
{
    return { suggestion.lowCutHz > 0.0f ? suggestion.lowCutHz : choice.lowCutHz, choice.highCutHz };
}

OpenShare::OpenShare (double sampleRate, int channels, const GateChoice& choice, const SuggestedSettings& suggestion)
    : numChannels (std::clamp (channels, 1, 2)),
      keyFilters (sampleRate, numChannels, { keyCutoffs (choice, suggestion) }),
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
    for (int start = 0; start < numSamples; start += KeyFilterBank::chunkSize)
    {
        const auto count = std::min (KeyFilterBank::chunkSize, numSamples - start);
        const float* chunk[2] = { channels[0] + start, channels[numChannels - 1] + start };
        keyFilters.process (chunk, count);
        process (keyFilters, 0, count);
    }
}

void OpenShare::process (const KeyFilterBank& filtered, std::size_t path, int count) noexcept
{
    constexpr auto below = -std::numeric_limits<float>::infinity();
    const std::int64_t windowLength = window.getLength();
    float peaks[KeyFilterBank::chunkSize];
    for (int i = 0; i < count; ++i)
        peaks[i] = filtered.peak (i, path);

    // The window's largest peak is at a line while a peak at it came within the window's
    // length. A NaN (a damaged float file) stays in the window's queue and hides what
    // came before it there, so near one the queue itself answers, sample by sample.
    const auto nearNaN = total - lastNaN < windowLength || std::any_of (peaks, peaks + count, [] (float x) { return std::isnan (x); });
    if (! nearNaN)
        window.pushBlock (peaks, count);

    // The detector only asks on which side of the threshold and of the close line the
    // window's level lies; the linear levels of those lines answer that as the level in
    // dB would, without a logarithm each sample. Its gain is not wanted here, so it is
    // asked only where it may change its mind: not while shut with the window under the
    // threshold, nor while open with the window at the close line a second time running
    // (the hold full again).
    for (int i = 0; i < count; ++i)
    {
        const auto at = total + i;
        lastOpening = peaks[i] >= openLevel ? at : lastOpening;
        lastHolding = peaks[i] >= holdLevel ? at : lastHolding;
        lastNaN = std::isnan (peaks[i]) ? at : lastNaN;
        auto opening = at - lastOpening < windowLength, holding = at - lastHolding < windowLength;
        if (nearNaN)
        {
            const auto largest = window.push (peaks[i]);
            opening = largest >= openLevel;
            holding = largest >= holdLevel;
        }

        const auto settled = detector.isOpen() ? holding && wasHolding : ! opening;
        wasHolding = holding;
        if (! settled)
            detector.process (opening ? threshold : (holding ? closeLine : below), 0.0f);
        open += detector.isOpen() ? 1 : 0;
    }
    total += count;
}
} // namespace pallix
