#include "cli/analysis/TruePeakMeter.h"

#include <algorithm>
#include <cmath>

namespace pallix
{
namespace
{
constexpr double pi = 3.14159265358979323846;
}

TruePeakMeter::TruePeakMeter (double sampleRate, int channels) : numChannels (std::clamp (channels, 1, 2))
{
    factor = sampleRate < 96000.0 ? 4 : (sampleRate < 192000.0 ? 2 : 1);
    history.assign ((std::size_t) (numChannels * tapsPerPhase * 2), 0.0f);
    if (factor == 1)
        return;

    // A sinc cut at the input's Nyquist frequency under a Kaiser window (beta 5: flat to
    // about 0.8 of Nyquist, more than 50 dB down beyond it), taken apart into its phases; each phase is scaled to unity gain at DC, so a steady level
    // reads the same between the samples as on them.
    // Centred on a tap, so the phases land on the samples and at even steps between them.
    const auto length = tapsPerPhase * factor;
    const auto centre = (double) (length / 2);
    const auto beta = 5.0;
    std::vector<double> prototype ((std::size_t) length);
    for (int k = 0; k < length; ++k)
    {
        const auto t = (k - centre) / factor;
        const auto sinc = t == 0.0 ? 1.0 : std::sin (pi * t) / (pi * t);
        const auto r = (k - centre) / centre;
        prototype[(std::size_t) k] = sinc * std::cyl_bessel_i (0.0, beta * std::sqrt (std::max (0.0, 1.0 - r * r)))
                                     / std::cyl_bessel_i (0.0, beta);
    }

    phases.assign ((std::size_t) length, 0.0f);
    for (int p = 0; p < factor; ++p)
    {
        double sum = 0.0;
        for (int j = 0; j < tapsPerPhase; ++j)
            sum += prototype[(std::size_t) (p + j * factor)];
        for (int j = 0; j < tapsPerPhase; ++j)
            phases[(std::size_t) (p * tapsPerPhase + j)] = (float) (prototype[(std::size_t) (p + j * factor)] / sum);
    }
}

void TruePeakMeter::process (const float* const* channels, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        position = (position + tapsPerPhase - 1) % tapsPerPhase;
        for (int c = 0; c < numChannels; ++c)
        {
            const auto x = channels[c][i];
            largestSample = std::max (largestSample, std::abs (x));
            if (factor == 1)
                continue;

            auto* const line = history.data() + c * tapsPerPhase * 2;
            line[position] = line[position + tapsPerPhase] = x;
            const auto* const newestFirst = line + position;
            for (int p = 0; p < factor; ++p)
            {
                const auto* const taps = phases.data() + p * tapsPerPhase;
                float y = 0.0f;
                for (int j = 0; j < tapsPerPhase; ++j)
                    y += taps[j] * newestFirst[j];
                largestTrue = std::max (largestTrue, std::abs (y));
            }
        }
    }
    largestTrue = std::max (largestTrue, largestSample);
}
} // namespace pallix
