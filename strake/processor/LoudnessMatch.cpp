#include "strake/processor/LoudnessMatch.h"

#include <algorithm>
#include <cmath>

namespace strake
{
namespace
{
// The -70 LUFS absolute gate of ITU-R BS.1770, as a mean square.
const double absoluteGate = std::pow (10.0, -6.9309);
constexpr double maximumCorrectionDb = 24.0;
} // namespace

void LoudnessMatch::prepare (double sr)
{
    weighting.prepare (sr);

    blockLength = std::max (1, (int) std::round (sr * 0.1));
    gain = targetGain = 1.0;
    smoothing = 1.0 - std::exp (-1.0 / (sr * 1.5));
    resetMeasurement();
    publishedGainDb.store (0.0f);
}

void LoudnessMatch::resetMeasurement() noexcept
{
    weighting.reset();

    drySum = wetSum = 0.0;
    blockPosition = 0;
    dryRing.fill (0.0);
    wetRing.fill (0.0);
    ringIndex = ringFill = 0;
}

void LoudnessMatch::measureAndLevel (const float* const* dry, float* const* wet, int numChannels, int numSamples,
                                     bool matchOn) noexcept
{
    const auto channels = std::min (numChannels, 2);

    if (matchOn && ! active)
    {
        resetMeasurement();
        active = true;
    }

    if (! matchOn)
    {
        active = false;
        targetGain = 1.0;

        if (std::abs (gain - 1.0) < 0.00001)
        {
            gain = 1.0;
            publishedGainDb.store (0.0f);
            return;
        }
    }

    // Runs end at measurement-block boundaries, so each filter loops over a run with its state
    // in registers; the target changes on the sample that closes a block, as it would sample by sample.
    for (int start = 0; start < numSamples;)
    {
        const auto run = active ? std::min (numSamples - start, blockLength - blockPosition) : numSamples - start;

        if (! active)
        {
            applyGain (wet, channels, start, run);
            start += run;
            continue;
        }

        // The sample that closes a block is measured before the new target applies to it.
        const auto closes = blockPosition + run == blockLength;
        const auto together = closes ? run - 1 : run;
        measureAndApplyGain (dry, wet, channels, start, together);
        if (closes)
        {
            measure (dry, wet, channels, start + together, 1, [] (int) {});
            closeMeasurementBlock();
            applyGain (wet, channels, start + together, 1);
        }
        else
        {
            blockPosition += run;
        }
        start += run;
    }

    publish();
}

template <typename AfterSample>
void LoudnessMatch::measure (const float* const* dry, float* const* wet, int channels, int start, int count,
                             AfterSample&& afterSample) noexcept
{
    // Summed per lane first, then dry and wet channel by channel, in the order a
    // channel-by-channel measurement would add them.
    double energy[KWeighting::maxLanes] {};
    if (channels == 2)
    {
        const float* inputs[] = { dry[0] + start, wet[0] + start, dry[1] + start, wet[1] + start };
        weighting.addEnergy<4> (inputs, energy, count, afterSample);
    }
    else if (channels == 1)
    {
        const float* inputs[] = { dry[0] + start, wet[0] + start };
        weighting.addEnergy<2> (inputs, energy, count, afterSample);
    }

    drySum += energy[0];
    drySum += energy[2];
    wetSum += energy[1];
    wetSum += energy[3];
}

void LoudnessMatch::measureAndApplyGain (const float* const* dry, float* const* wet, int channels, int start,
                                         int count) noexcept
{
    // The gain glide is a dependent chain of its own; run beside the filters it costs little.
    auto g = gain;
    const auto target = targetGain, coefficient = smoothing;
    measure (dry, wet, channels, start, count, [&] (int i) {
        g += (target - g) * coefficient;
        for (int c = 0; c < channels; ++c)
            wet[c][start + i] = (float) (wet[c][start + i] * g);
    });
    gain = g;
}

void LoudnessMatch::applyGain (float* const* wet, int channels, int start, int count) noexcept
{
    for (int i = start; i < start + count; ++i)
    {
        gain += (targetGain - gain) * smoothing;
        for (int c = 0; c < channels; ++c)
            wet[c][i] = (float) (wet[c][i] * gain);
    }
}

void LoudnessMatch::closeMeasurementBlock() noexcept
{
    ringIndex = (ringIndex + 1) % ringSize;
    dryRing[(size_t) ringIndex] = drySum;
    wetRing[(size_t) ringIndex] = wetSum;
    ringFill = std::min (ringFill + 1, ringSize);
    drySum = wetSum = 0.0;
    blockPosition = 0;

    if (ringFill < minimumBlocks)
        return;

    double dryTotal = 0.0, wetTotal = 0.0;
    for (int k = 0; k < ringSize; ++k)
    {
        dryTotal += dryRing[(size_t) k];
        wetTotal += wetRing[(size_t) k];
    }

    const auto measured = (double) ringFill * blockLength;
    if (dryTotal / measured >= absoluteGate && wetTotal / measured >= absoluteGate)
    {
        const auto d = std::clamp (10.0 * std::log10 (dryTotal / wetTotal), -maximumCorrectionDb, maximumCorrectionDb);
        targetGain = std::pow (10.0, d / 20.0);
    }
}

void LoudnessMatch::publish() noexcept
{
    publishedGainDb.store ((float) (20.0 * std::log10 (gain)), std::memory_order_relaxed);
}
} // namespace strake
