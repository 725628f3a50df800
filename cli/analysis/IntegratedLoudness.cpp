/*
 * Measures integrated loudness in one streaming pass. process splits every call at step boundaries
 * and adds K-weighted energy, so each 100 ms step closes exactly on its end sample and stores its
 * energy and length. integratedLufs later groups every four consecutive steps into an overlapping
 * block and applies the absolute and relative gates. Only the step sums are kept, so memory grows
 * by one energy and one length per tenth of a second.
 */
#include "cli/analysis/IntegratedLoudness.h"

#include <algorithm>
#include <cmath>

namespace pallix
{
namespace
{
// Mean square to LUFS with the -0.691 offset: a mean square of 1.0 gives -0.691.
double blockLufs (double meanSquare) { return -0.691 + 10.0 * std::log10 (meanSquare); }

// Steps end on the nearest sample to each tenth of a second, so rates that do not divide
// by ten keep their blocks 400 ms long on average.
std::int64_t endOfStep (std::size_t step, double sampleRate)
{
    // At 11025 Hz step 0 ends at llround(1102.5) = 1103 and step 1 at 2205, so step lengths
    // alternate between 1103 and 1102.
    return std::llround ((double) (step + 1) * sampleRate / 10.0);
}
} // namespace

IntegratedLoudness::IntegratedLoudness (double rate, int channels)
    : numChannels (std::clamp (channels, 1, 2)), sampleRate (rate)
{
    weighting.prepare (sampleRate);
    stepEnd = endOfStep (0, sampleRate);
}

void IntegratedLoudness::process (const float* const* channels, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        // No more than the current step still needs is taken, so a step never holds samples past
        // its end.
        const auto count = (int) std::min<std::int64_t> (numSamples - done, stepEnd - samplesSeen);
        // A mono file points both lanes at channel 0.
        const float* lanes[2] = { channels[0] + done, channels[numChannels - 1] + done };
        if (numChannels == 2)
            weighting.addEnergy<2> (lanes, energy, count, [] (int) {});
        else
            weighting.addEnergy<1> (lanes, energy, count, [] (int) {});

        done += count;
        samplesSeen += count;
        if (samplesSeen == stepEnd)
            closeStep();
    }
}

void IntegratedLoudness::closeStep()
{
    // The previous step's end is recomputed from its index rather than stored.
    const auto previousEnd = stepEnergy.empty() ? std::int64_t (0) : endOfStep (stepEnergy.size() - 1, sampleRate);
    stepEnergy.push_back (energy[0] + (numChannels == 2 ? energy[1] : 0.0));
    // Step lengths differ at rates that do not divide by ten, so each length is kept to give every
    // block its exact mean.
    stepLength.push_back ((int) (stepEnd - previousEnd));
    energy[0] = energy[1] = 0.0;
    stepEnd = endOfStep (stepEnergy.size(), sampleRate);
}

std::optional<double> IntegratedLoudness::integratedLufs() const
{
    // Only whole blocks count: a partial one at the end would read as quieter than it is.
    std::vector<double> blocks;
    for (std::size_t first = 0; first + 4 <= stepEnergy.size(); ++first)
    {
        double sum = 0.0;
        int length = 0;
        for (std::size_t s = first; s < first + 4; ++s)
        {
            sum += stepEnergy[s];
            length += stepLength[s];
        }
        // Summed channel energy is divided by the block's sample count, so a stereo block's mean
        // square is the left mean square plus the right one.
        blocks.push_back (sum / length);
    }

    const auto gatedMean = [&blocks] (double gateLufs) -> std::optional<double>
    {
        double sum = 0.0;
        std::size_t count = 0;
        for (const auto block : blocks)
            if (block > 0.0 && blockLufs (block) > gateLufs)
            {
                sum += block;
                ++count;
            }
        return count > 0 ? std::optional<double> (sum / (double) count) : std::nullopt;
    };

    const auto aboveAbsolute = gatedMean (absoluteGateLufs);
    if (! aboveAbsolute)
        return std::nullopt;
    // A mean of -23 LUFS above the absolute gate puts the relative gate at -33 LUFS; it never
    // falls below -70.
    const auto relativeGate = std::max (absoluteGateLufs, blockLufs (*aboveAbsolute) + relativeGateLu);
    const auto gated = gatedMean (relativeGate);
    return gated ? std::optional<double> (blockLufs (*gated)) : std::nullopt;
}
} // namespace pallix
