/*
 * Runs the key on the audio thread through a bank of filter paths (the key through its filters,
 * then each band the level meter reads) and sums each path's squared peaks into fixed-length
 * windows. Each finished window goes into a single-producer queue for the message thread. start()
 * and stop() publish a request through atomics, and process() picks it up at the next block that
 * is not silent. When the session number has changed, process() resets the paths and the sums, and
 * it stamps every window with its session so drain() can drop stale ones. prepare() must run
 * before process().
 */
#include "gate/analysis/LearnTap.h"

#include <algorithm>
#include <cmath>

namespace gate
{
namespace
{
// Found once, at load time: the bisection has no place on the audio thread.
const float silenceLevel = levelReaching (silenceDb);
} // namespace

LearnTap::LearnTap() : windows ((size_t) capacity)
{
}

void LearnTap::prepare (double sampleRate)
{
    for (auto& path : paths)
        path.prepare (sampleRate);
    // Window length in samples, kept at one or more so the division in measureChunk never sees
    // zero even at a tiny rate.
    windowLength = std::max (1, (int) std::lround (sampleRate * pallix::KeyLevels::windowSeconds));
    // Windows at another rate would not join those before: a listening session starts over.
    session = 0;
}

std::uint32_t LearnTap::start (float lowCutHz, float highCutHz) noexcept
{
    wantedLowCut.store (lowCutHz);
    wantedHighCut.store (highCutHz);
    // The release store comes after the cutoffs, so the audio thread's acquire load sees this
    // session's cutoffs. Numbering starts at 1, leaving 0 to mean "not listening".
    wanted.store (++lastSession, std::memory_order_release);
    return lastSession;
}

void LearnTap::stop() noexcept
{
    wanted.store (0, std::memory_order_release);
}

void LearnTap::begin (std::uint32_t newSession) noexcept
{
    session = newSession;
    const auto low = wantedLowCut.load(), high = wantedHighCut.load();
    paths[0].reset();
    paths[0].setCutoffs (low, high);
    for (size_t band = 0; band < (size_t) bandCount; ++band)
    {
        // Band b's cutoffs are derived from the key filter's pair, so the bands split what the key
        // path passes.
        const auto [bandLow, bandHigh] = pallix::KeyLevelMeter::bandCutoffs (band, low, high);
        paths[band + 1].reset();
        paths[band + 1].setCutoffs (bandLow, bandHigh);
    }
    // A new session never mixes sums or a partial window from the previous one.
    sums.fill (0.0);
    windowPeak = 0.0f;
    inWindow = 0;
}

void LearnTap::process (const KeyPath::Source& source, int numSamples) noexcept
{
    const auto request = wanted.load (std::memory_order_acquire);
    // Nothing is measured and no session begins until a request exists and the key has channels.
    if (request == 0 || source.numChannels == 0)
        return;

    auto flowing = false;
    // The block counts as heard as soon as any sample in any channel reaches silenceLevel; a
    // wholly silent block leaves the windows and the session untouched.
    for (int c = 0; c < source.numChannels && ! flowing; ++c)
        for (int i = 0; i < numSamples && ! flowing; ++i)
            flowing = std::abs (source.read (c, i)) >= silenceLevel;
    if (! flowing)
        return;

    if (request != session)
        begin (request);
    // Chunks match the scratch and peak buffers: a 600-sample block is measured as 256, 256 and
    // 88.
    for (int start = 0; start < numSamples; start += chunkSize)
        measureChunk (source, start, std::min (chunkSize, numSamples - start));
}

void LearnTap::measureChunk (const KeyPath::Source& source, int start, int count) noexcept
{
    // Only the first two channels are measured.
    const auto channels = std::min (source.numChannels, 2);
    for (size_t p = 0; p < paths.size(); ++p)
    {
        // Each path refills the scratch from the raw key, because filter() works in place.
        float* key[2] = { scratch[0], scratch[1] };
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < count; ++i)
                key[c][i] = source.read (c, start + i);
        paths[p].filter (key, channels, count);
        // The per-sample level is the louder channel's magnitude.
        for (int i = 0; i < count; ++i)
            peaks[p][i] = channels == 2 ? std::max (std::abs (key[0][i]), std::abs (key[1][i])) : std::abs (key[0][i]);
    }

    for (int i = 0; i < count; ++i)
    {
        for (size_t p = 0; p < paths.size(); ++p)
            sums[p] += (double) peaks[p][i] * peaks[p][i];
        // The reported peak comes from path 0, the key through its filters.
        windowPeak = std::max (windowPeak, peaks[0][i]);
        // The window count carries across chunks and blocks, so a window can close mid-chunk.
        if (++inWindow < windowLength)
            continue;

        // A full queue (no editor draining it) drops the window: Learn is cancelled by then.
        if (fifo.getFreeSpace() > 0)
        {
            const auto scope = fifo.write (1);
            // A one-slot write lands in the first block, or in the second when the ring wraps.
            auto& window = windows[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
            window.meanSquare = sums[0] / windowLength;
            window.peak = windowPeak;
            for (size_t band = 0; band < (size_t) bandCount; ++band)
                window.bandMeanSquares[band] = (float) (sums[band + 1] / windowLength);
            // The session stamp lets drain() skip windows from an earlier request.
            window.session = session;
        }
        // The sums restart even when the window was dropped, so later windows stay aligned.
        sums.fill (0.0);
        windowPeak = 0.0f;
        inWindow = 0;
    }
}
} // namespace gate
