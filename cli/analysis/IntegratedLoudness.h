#pragma once

#include "strake/processor/KWeighting.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pallix
{
// Integrated loudness as ITU-R BS.1770-4 defines it: K-weighted mean square per channel
// (weights 1.0 for left and right, and for a mono file's one channel), in 400 ms blocks
// that overlap by 75 %, gated at -70 LUFS and then 10 LU below the mean of what is left.
class IntegratedLoudness
{
public:
    static constexpr double absoluteGateLufs = -70.0;
    static constexpr double relativeGateLu = -10.0;

    IntegratedLoudness (double sampleRate, int numChannels);

    // Feeds the next samples of each channel (one or two).
    void process (const float* const* channels, int numSamples) noexcept;

    // Nothing when no block passes the gates (silence, or under 400 ms of audio).
    std::optional<double> integratedLufs() const;

private:
    void closeStep();

    strake::KWeighting weighting;
    int numChannels;
    double sampleRate;
    // Each 100 ms step's summed channel energy and length; a block is four steps in a row.
    std::vector<double> stepEnergy;
    std::vector<int> stepLength;
    double energy[2] {};
    std::int64_t samplesSeen = 0, stepEnd = 0;
};
} // namespace pallix
