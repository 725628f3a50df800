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
    lines.assign ((std::size_t) (numChannels * lineLength), 0.0f);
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
    double bound = 0.0;
    for (int p = 0; p < factor; ++p)
    {
        double sum = 0.0;
        for (int j = 0; j < tapsPerPhase; ++j)
            sum += prototype[(std::size_t) (p + j * factor)];
        double gain = 0.0;
        for (int j = 0; j < tapsPerPhase; ++j)
        {
            phases[(std::size_t) (p * tapsPerPhase + j)] = (float) (prototype[(std::size_t) (p + j * factor)] / sum);
            gain += std::abs (phases[(std::size_t) (p * tapsPerPhase + j)]);
        }
        bound = std::max (bound, gain);
    }
    // Room for the rounding of sixteen products and their sum in single precision.
    phaseGainBound = (float) (bound * 1.001);
}

void TruePeakMeter::process (const float* const* channels, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += runLength)
    {
        const auto count = std::min (runLength, numSamples - start);
        for (int c = 0; c < numChannels; ++c)
        {
            auto* const line = lines.data() + c * lineLength;
            std::copy (channels[c] + start, channels[c] + start + count, line + tapsPerPhase - 1);
            measureRun (line, count);
            std::copy (line + count, line + count + tapsPerPhase - 1, line);
        }
    }
    largestTrue = std::max (largestTrue, largestSample);
}

void TruePeakMeter::measureRun (float* line, int count) noexcept
{
    // A NaN reads as nothing here, as it does in the largest values below.
    auto loudest = 0.0f;
    for (int i = 0; i < tapsPerPhase - 1; ++i)
        loudest = std::max (loudest, std::abs (line[i]));
    for (int i = tapsPerPhase - 1; i < tapsPerPhase - 1 + count; ++i)
    {
        largestSample = std::max (largestSample, std::abs (line[i]));
        loudest = std::max (loudest, std::abs (line[i]));
    }

    // Most runs cannot reach the loudest point found so far, between their samples or at
    // them: only those that might are interpolated.
    if (factor > 1 && loudest * phaseGainBound > largestTrue)
        interpolate (line, count);
}

void TruePeakMeter::interpolate (const float* line, int count) noexcept
{
    // Phase by phase over the run, each output summed over its taps in order, newest input
    // first, as one output at a time would be.
    float y[runLength];
    for (int p = 0; p < factor; ++p)
    {
        const auto* const taps = phases.data() + p * tapsPerPhase;
        std::fill (y, y + count, 0.0f);
        for (int j = 0; j < tapsPerPhase; ++j)
        {
            const auto tap = taps[j];
            const auto* const input = line + tapsPerPhase - 1 - j;
            for (int k = 0; k < count; ++k)
                y[k] += tap * input[k];
        }
        for (int k = 0; k < count; ++k)
            largestTrue = std::max (largestTrue, std::abs (y[k]));
    }
}
} // namespace pallix
