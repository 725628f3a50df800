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
    for (auto& k : dryWeighting)
        k.prepare (sr);
    for (auto& k : wetWeighting)
        k.prepare (sr);

    blockLength = std::max (1, (int) std::round (sr * 0.1));
    gain = targetGain = 1.0;
    smoothing = 1.0 - std::exp (-1.0 / (sr * 1.5));
    resetMeasurement();
    publishedGainDb.store (0.0f);
}

void LoudnessMatch::resetMeasurement() noexcept
{
    for (auto& k : dryWeighting)
        k.reset();
    for (auto& k : wetWeighting)
        k.reset();

    drySum = wetSum = 0.0;
    blockPosition = 0;
    dryRing.fill (0.0);
    wetRing.fill (0.0);
    ringIndex = ringFill = 0;
}

void LoudnessMatch::process (const float* const* dry, float* const* wet, int numChannels, int numSamples,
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

    for (int i = 0; i < numSamples; ++i)
    {
        if (active)
        {
            for (int c = 0; c < channels; ++c)
            {
                const auto d = dryWeighting[(size_t) c].process (dry[c][i]);
                const auto w = wetWeighting[(size_t) c].process (wet[c][i]);
                drySum += d * d;
                wetSum += w * w;
            }

            if (++blockPosition >= blockLength)
                closeMeasurementBlock();
        }

        gain += (targetGain - gain) * smoothing;

        for (int c = 0; c < channels; ++c)
            wet[c][i] = (float) (wet[c][i] * gain);
    }

    publish();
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
