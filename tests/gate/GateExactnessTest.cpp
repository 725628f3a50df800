/*
 * Checks the gate engine for exactness in four ways. It compares the approximate dB-to-gain
 * conversion with the exact one, and block pushes into the peak window and decaying peak with
 * per-sample pushes. It compares the engine's audio and screen columns with ReferenceGate, a
 * per-sample model that carries its detector, glide, delay lines and column accumulator across
 * process calls. speechLike supplies the signal, changeParameters applies the same timed changes
 * to a GateRig at block starts picked by an `at` function, and ScreenHistory drains the feed's
 * level and state queues. The last tests require the same result at every block size, and
 * unchanged audio when the screen queue is full.
 */
#include "GateRig.h"
#include "gate/dsp/DecayingPeak.h"
#include "gate/dsp/Levels.h"
#include "gate/dsp/PeakWindow.h"
#include "gate/dsp/VectorMath.h"
#include "strake/processor/CrossfadeDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <optional>
#include <vector>

namespace
{
using gate::Style;

// The gate as its rules read, one sample at a time, with the exact library functions: the
// yardstick for the engine, which takes the same decisions from crossing to crossing over
// whole chunks and converts gains with a bounded approximation.
class ReferenceGate
{
public:
    // One screen column as the reference builds it: input and output envelope peaks in dB, the
    // signed gain with the largest magnitude, and whether the detector was open at any sample of
    // it.
    struct Column
    {
        float inputDb, outputDb, gainDb;
        bool open;
    };

    // At 48 kHz the lines are sized from ceil(480) + 1 = 481 samples through sizeAbove, the peak
    // window is ceil(240) = 240 samples (5 ms), a column is 400 samples and both smoothers ramp
    // over 2400 samples (50 ms).
    explicit ReferenceGate (double rate) : sr ((float) rate)
    {
        lineSize = strake::CrossfadeDelayLine::sizeAbove ((int) std::ceil (rate / 100.0) + 1);
        for (auto* line : { &audioLine, &keyLine })
            line->allocate (2, lineSize);
        windowLength = std::max (1, (int) std::ceil (rate / 200.0));
        columnLength = std::max (1, (int) (rate / 120.0));
        mixSmoother.reset ((int) std::floor (rate * 0.05));
        outputSmoother.reset ((int) std::floor (rate * 0.05));
    }

    // Reads every parameter once per call, then runs each sample through key path, detector,
    // glide, mix/output/listen and column accumulation; all of that state persists between calls,
    // so splitting the same audio into other blocks gives the same result.
    void process (juce::AudioBuffer<float>& buffer, const gate::GateParameters& p)
    {
        const auto style = (Style) p.style->getIndex();
        const auto threshold = p.threshold->get(), closeLine = threshold - p.hysteresis->get();
        const auto range = p.range->get(), ratio = p.ratio->get();
        // Lookahead in samples, e.g. 2 ms at 48 kHz gives lrint(96.0) = 96.
        const auto latency = (int) std::lrint (sr * (p.lookahead->get() * 0.001f));
        // With the external sidechain on in ducker style the key is taken as zero on both
        // channels.
        const auto keyless = p.externalSc->get() && style == Style::ducker;

        // The first call sets the delay at once, starts the gain at its closed position (0 dB for
        // the ducker, -range otherwise) and jumps listen to its value; later lookahead changes
        // instead crossfade over 10 ms, 480 samples at 48 kHz.
        if (first)
        {
            for (auto* line : { &audioLine, &keyLine })
            {
                line->clear();
                line->setDelayNow (latency);
            }
            gainDb = style == Style::ducker ? 0.0f : -range;
            // Auto release starts at 40 ms until a close recomputes it from how long the gate
            // stayed open.
            autoReleaseCoefficient = std::exp (-1.0f / (sr * 0.04f));
            cachedStyle = style;
            listenAmount = p.listen->get() ? 1.0f : 0.0f;
        }
        else if (latency != audioLine.getTargetDelay())
            for (auto* line : { &audioLine, &keyLine })
                line->setDelay (latency, (int) std::lrint (sr * 0.01));

        // updateFilter returns early unless the cutoff moved, so filter state survives calls with
        // unchanged parameters.
        updateFilter (lowCut, p.scLowCut->get(), true);
        updateFilter (highCut, p.scHighCut->get(), false);

        // The windowed peak already stays up for windowLength samples after it falls, so hold is
        // shortened by that much: 20 ms at 48 kHz is 960 - 240 = 720 samples.
        const auto holdSamples = std::max (0, (int) (p.hold->get() * 0.001f * sr) - windowLength);
        // One-pole coefficient for a time constant; 0 ms gives 0, so the glide lands on its target
        // in one sample.
        const auto coefficientFor = [this] (float ms) { return ms > 0.0f ? std::exp (-1.0f / (ms * 0.001f * sr)) : 0.0f; };
        const auto attack = coefficientFor (p.attack->get()), release = coefficientFor (p.release->get());
        // Auto release is chosen when the release parameter sits at the bottom of its normalised
        // range.
        const auto autoRelease = p.release->convertTo0to1 (p.release->get()) <= 0.0001f;
        const auto settle = std::exp (-1.0f / (sr * 0.02f));
        // openDuration is capped at 0.6 s (28800 samples at 48 kHz), the point where the auto
        // release time reaches its maximum.
        const auto maximumOpen = (int) (0.6f * sr);
        // A style change starts 100 ms (4800 samples at 48 kHz) during which the glide can be no
        // faster than the 20 ms settle coefficient.
        if (style != cachedStyle)
        {
            styleSettle = (int) (sr * 0.1f);
            cachedStyle = style;
        }

        const auto listenTarget = p.listen->get() ? 1.0f : 0.0f;
        // Listen moves linearly from 0 to 1 in 15 ms, 720 samples at 48 kHz.
        const auto listenStep = 1.0f / (sr * 0.015f);
        setTarget (mixSmoother, p.mix->get() / 100.0f);
        // Output in dB becomes a linear gain, e.g. 6 dB gives about 1.995.
        setTarget (outputSmoother, std::pow (10.0f, p.output->get() * 0.05f));
        // Cleared only after both setTarget calls, so on the first call the smoothers jump to
        // their values instead of ramping.
        first = false;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Key path.
            float key[2], keyPeak = 0.0f;
            // Each channel's key is filtered by whichever filters are in path, and keyPeak is the
            // larger absolute value across the two channels.
            for (int c = 0; c < 2; ++c)
            {
                key[c] = keyless ? 0.0f : buffer.getSample (c, i);
                if (lowCut.inPath)
                    key[c] = lowCut.process (c, key[c]);
                if (highCut.inPath)
                    key[c] = highCut.process (c, key[c]);
                keyPeak = std::max (keyPeak, std::abs (key[c]));
            }
            // Instant-attack envelope with an 8 ms decay; only smooth style reads it, to place its
            // closed target.
            envelope = std::max (envelope * std::exp (-1.0f / (sr * 0.008f)), keyPeak);
            // The deque keeps the last windowLength peaks and o is the dB of their maximum.
            window.push_back (keyPeak);
            if ((int) window.size() > windowLength)
                window.pop_front();
            const auto o = gate::levelToDb (*std::max_element (window.begin(), window.end()));

            // Listen steps toward its target by listenStep per sample and stops exactly on it.
            if (listenAmount < listenTarget)
                listenAmount = std::min (listenAmount + listenStep, listenTarget);
            else if (listenAmount > listenTarget)
                listenAmount = std::max (listenAmount - listenStep, listenTarget);

            // Detector.
            if (o >= threshold || (open && o >= closeLine))
            {
                // Opening needs the threshold but staying open only needs closeLine (threshold
                // minus hysteresis); every such sample reloads hold.
                open = true;
                holdCounter = holdSamples;
                openDuration = std::min (openDuration + 1, maximumOpen);
            }
            else if (open && holdCounter >= 1)
            {
                // Below closeLine the gate stays open while hold counts down, one sample at a
                // time.
                --holdCounter;
                openDuration = std::min (openDuration + 1, maximumOpen);
            }
            else if (open)
            {
                // The auto release time grows with how long the gate stayed open: open 0.3 s at 48
                // kHz gives q = 0.5 and 40 + 280 = 320 ms.
                open = false;
                const auto q = std::clamp ((float) openDuration / (0.6f * sr), 0.0f, 1.0f);
                autoReleaseCoefficient = coefficientFor (40.0f + 560.0f * q);
                openDuration = 0;
            }

            // Target and glide.
            float target = 0.0f;
            // Classic switches between 0 dB and -range, smooth takes its closed target from
            // smoothTarget on the envelope's level, and the ducker is reversed: -range while open,
            // 0 dB when closed.
            if (style == Style::classic)
                target = open ? 0.0f : -range;
            else if (style == Style::smooth)
                target = open ? 0.0f : gate::GainComputer::smoothTarget (threshold, gate::levelToDb (envelope), ratio, range);
            else
                target = open ? -range : 0.0f;

            // Releasing means moving toward the closed position: gain falling for classic and
            // smooth, and rising back toward 0 dB for the ducker.
            const auto releasing = style == Style::ducker ? gainDb <= target : target <= gainDb;
            auto coefficient = releasing ? (autoRelease ? autoReleaseCoefficient : release) : attack;
            if (styleSettle > 0)
            {
                coefficient = std::max (coefficient, settle);
                --styleSettle;
            }
            // One-pole glide in dB: with gain -40, target 0 and coefficient 0.5 the next value is
            // -20.
            gainDb = (gainDb - target) * coefficient + target;

            // Mix, output, lookahead and listen.
            const auto m = mixSmoother.getNextValue(), og = outputSmoother.getNextValue();
            // Mix blends gated gain with unity: m = 0.5 and -20 dB (0.1) give r = 0.55, so the
            // screen shows about -5.19 dB; at full mix it shows gainDb directly.
            const auto r = std::pow (10.0f, gainDb * 0.05f) * m + (1.0f - m);
            const auto shownGain = m < 1.0f ? gate::levelToDb (r) : gainDb;

            float inPeak = 0.0f, outPeak = 0.0f;
            for (int c = 0; c < 2; ++c)
            {
                const auto x = buffer.getSample (c, i);
                // Audio and key pass through lines with the same delay, so listen hears the key
                // aligned with the delayed audio.
                const auto d = audioLine.process (c, x);
                const auto k = keyLine.process (c, key[c]);
                const auto gated = d * r * og;
                auto y = gated;
                // At full listen the output is the filtered, delayed key times the output gain;
                // between 0 and 1 it crossfades from the gated signal.
                if (listenAmount >= 1.0f)
                    y = k * og;
                else if (listenAmount > 0.0f)
                    y = gated + (k * og - gated) * listenAmount;
                buffer.setSample (c, i, y);
                inPeak = std::max (inPeak, std::abs (x));
                outPeak = std::max (outPeak, std::abs (y));
            }
            // Both lines advance once per sample, after both channels have been read and written.
            audioLine.advance();
            keyLine.advance();

            // Screen column.
            inputEnvelope = std::max (inputEnvelope * std::exp (-1.0f / (sr * 0.07f)), inPeak);
            outputEnvelope = std::max (outputEnvelope * std::exp (-1.0f / (sr * 0.07f)), outPeak);
            column.inputDb = std::max (column.inputDb, inputEnvelope);
            column.outputDb = std::max (column.outputDb, outputEnvelope);
            // Keeps the signed gain with the largest magnitude seen in the column.
            if (std::abs (shownGain) > std::abs (column.gainDb))
                column.gainDb = shownGain;
            column.open = column.open || open;
            // Every columnLength samples the column is pushed with its levels converted to dB and
            // the accumulator starts again from zero.
            if (++columnCounter == columnLength)
            {
                columns.push_back ({ gate::levelToDb (column.inputDb), gate::levelToDb (column.outputDb), column.gainDb,
                                     column.open });
                column = {};
                columnCounter = 0;
            }
        }
    }

    std::vector<Column> columns;

private:
    // Two-integrator state-variable filter with per-channel state; the low cut mixes x - k*band -
    // low into a high-pass output, the high cut takes only the low-pass output.
    struct Filter
    {
        float cutoff = -1.0f, a1 = 0, a2 = 0, a3 = 0, m0 = 0, m1 = 0, m2 = 0, ic1[2] {}, ic2[2] {};
        bool inPath = false;

        float process (int c, float x)
        {
            const auto d = x - ic2[c];
            const auto band = a1 * ic1[c] + a2 * d;
            const auto low = ic2[c] + a2 * ic1[c] + a3 * d;
            ic1[c] = 2.0f * band - ic1[c];
            ic2[c] = 2.0f * low - ic2[c];
            return m0 * x + m1 * band + m2 * low;
        }
    };

    // A filter leaving bypass has its integrators zeroed, so it restarts from silence rather than
    // from history frozen while it was out of the path.
    void updateFilter (Filter& f, float cutoff, bool lowCutFilter) const
    {
        if (cutoff == f.cutoff)
            return;
        const auto wasOut = lowCutFilter ? f.cutoff <= 20.05f : f.cutoff >= 19990.0f;
        if (wasOut)
            f.ic1[0] = f.ic1[1] = f.ic2[0] = f.ic2[1] = 0.0f;
        f.cutoff = cutoff;
        // In path only inside 20.05 Hz to 19990 Hz; outside that the key skips the filter, though
        // its coefficients still follow the cutoff.
        f.inPath = ! (lowCutFilter ? cutoff <= 20.05f : cutoff >= 19990.0f);
        const auto k = 1.4142271f;
        // Prewarped gain tan(pi*fc/sr), with the cutoff capped at 0.49 of the rate so the tangent
        // stays finite.
        const auto g = std::tan (juce::MathConstants<float>::pi * std::min (cutoff, 0.49f * sr) / sr);
        f.a1 = 1.0f / (1.0f + g * (g + k));
        f.a2 = f.a1 * g;
        f.a3 = f.a2 * g;
        f.m0 = lowCutFilter ? 1.0f : 0.0f;
        f.m1 = lowCutFilter ? -k : 0.0f;
        f.m2 = lowCutFilter ? -1.0f : 1.0f;
    }

    // On the first call the smoother jumps to the value; later it only gets a new target when the
    // value really changed, so an ongoing ramp is not restarted.
    template <typename Smoother>
    void setTarget (Smoother& smoother, float target) const
    {
        if (first)
            smoother.setCurrentAndTargetValue (target);
        else if (! juce::approximatelyEqual (target, smoother.getTargetValue()))
            smoother.setTargetValue (target);
    }

    float sr;
    int lineSize = 0, windowLength = 1, columnLength = 1;
    bool first = true;
    strake::CrossfadeDelayLine audioLine, keyLine;
    Filter lowCut, highCut;
    float envelope = 0.0f;
    std::deque<float> window;

    bool open = false;
    int holdCounter = 0, openDuration = 0, styleSettle = 0;
    float autoReleaseCoefficient = 0.0f, gainDb = 0.0f, listenAmount = 0.0f;
    Style cachedStyle = Style::classic;
    juce::SmoothedValue<float> mixSmoother { 1.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> outputSmoother { 1.0f };

    float inputEnvelope = 0.0f, outputEnvelope = 0.0f;
    // Accumulates linear envelope peaks and the signed gain; conversion to dB happens only when
    // the column is pushed.
    struct
    {
        float inputDb = 0.0f, outputDb = 0.0f, gainDb = 0.0f;
        bool open = false;
    } column;
    int columnCounter = 0;
};

// Speech-like bursts over a low noise floor: syllables of 60 to 250 ms at changing levels,
// some hovering around the threshold, with gaps; the two channels differ.
juce::AudioBuffer<float> speechLike (int numSamples, double rate)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    // Fixed seed, so every call returns the same buffer for engine and reference alike.
    juce::Random random (97);
    float level = 0.0f;
    int left = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        if (left-- <= 0)
        {
            // Each segment lasts 60 to 250 ms, 2880 to 12000 samples at 48 kHz.
            left = (int) (rate * (0.06 + 0.19 * random.nextDouble()));
            const float levels[] = { 0.0f, 0.5f, 0.2f, 0.012f, 0.008f, 0.05f, 0.0f, 0.9f };
            // The zero entries give the gaps; the small ones sit near the threshold.
            level = levels[random.nextInt (8)];
        }
        const auto tone = std::sin (juce::MathConstants<double>::twoPi * 180.0 * i / rate);
        for (int c = 0; c < 2; ++c)
        {
            const auto noise = random.nextFloat() * 2.0f - 1.0f;
            // A floor of 0.0004 on the left and 0.0008 on the right keeps the channels different
            // even in gaps.
            buffer.setSample (c, i, level * (0.6f * (float) tone + 0.4f * noise) + 0.0004f * noise * (float) (c + 1));
        }
    }
    return buffer;
}

// One run of parameter changes through every state of the gate; `at` places each change on a
// block boundary of the caller's choosing.
void changeParameters (GateRig& rig, int start, const std::function<int (double seconds)>& at)
{
    // A change fires only in the block whose start equals at(seconds); at(0.8) with 300-sample
    // blocks is 38400 / 300 * 300 = 38400.
    if (start == at (0.8))
        rig.set ({ { "style", (float) Style::smooth }, { "ratio", 2.5f } });
    if (start == at (1.4))
        rig.set ({ { "lookahead", 5.0f }, { "scLowCut", 120.0f }, { "scHighCut", 6000.0f } });
    if (start == at (1.9))
        rig.set ({ { "style", (float) Style::ducker }, { "range", 20.0f } });
    if (start == at (2.4))
        rig.set ({ { "mix", 50.0f }, { "release", 5.0f }, { "output", 6.0f } });
    if (start == at (2.9))
        rig.set ({ { "style", (float) Style::classic }, { "threshold", -30.0f }, { "hysteresis", 0.0f },
                   { "hold", 0.0f }, { "mix", 100.0f } });
    if (start == at (3.3))
        rig.set ("listen", 1.0f);
    // Listening, the key becomes the plain input and then filtered again: the delayed key
    // must carry on from the right history each time.
    if (start == at (3.4))
        rig.set ({ { "scLowCut", 20.0f }, { "scHighCut", 20000.0f } });
    if (start == at (3.5))
        rig.set ({ { "scLowCut", 120.0f }, { "scHighCut", 6000.0f } });
    if (start == at (3.6))
        rig.set ({ { "listen", 0.0f }, { "lookahead", 0.0f }, { "attack", 0.0f } });
}

// Drains up to 2048 items from each queue and shrinks each vector to the count drained.
struct ScreenHistory
{
    std::vector<gate::ScreenColumn> levels = std::vector<gate::ScreenColumn> (2048);
    std::vector<std::uint8_t> states = std::vector<std::uint8_t> (2048);

    explicit ScreenHistory (gate::ScreenFeed& feed)
    {
        levels.resize ((size_t) feed.levelQueue.drain (levels.data(), 2048));
        states.resize ((size_t) feed.stateQueue.drain (states.data(), 2048));
    }
};
} // namespace

// Sweeps -120 dB to +24 dB in 1e-4 dB steps, 1440001 points, measuring the ratio of approximate to
// exact gain in dB.
TEST (GateExactness, TheApproximateGainIsWithin2e5DecibelsOfTheExactOne)
{
    auto worst = 0.0;
    for (int i = 0; i <= 1440000; ++i)
    {
        const auto decibels = -120.0f + (float) i * 1.0e-4f;
        const auto exact = (double) gate::dbToGain (decibels);
        const auto approximate = (double) gate::vec::approximateDbToGain (decibels);
        worst = std::max (worst, std::abs (20.0 * std::log10 (approximate / exact)));
    }
    EXPECT_LT (worst, 2.0e-5);

    // Whole powers of two, 0 dB among them, are exact: an open gate passes bit for bit.
    EXPECT_EQ (gate::vec::approximateDbToGain (0.0f), 1.0f);
}

// Each round pushes a run of 1 to 256 values, one in four fresh and the rest decaying by 0.98,
// once sample by sample and once as a block, and both ways must agree.
TEST (GateExactness, RunsOfPeaksLeaveTheWindowAndEnvelopeAsSampleBySampleWould)
{
    gate::PeakWindow single, blocks;
    single.prepare (48000.0);
    blocks.prepare (48000.0);
    gate::DecayingPeak each, runs;
    each.prepare (0.99f);
    runs.prepare (0.99f);

    juce::Random random (5);
    std::vector<float> values (256);
    for (int round = 0; round < 400; ++round)
    {
        const auto n = 1 + random.nextInt (256);
        for (int i = 0; i < n; ++i)
            values[(size_t) i] = random.nextInt (4) == 0 ? random.nextFloat() : values[(size_t) juce::jmax (0, i - 1)] * 0.98f;

        auto largestTaken = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            single.push (values[(size_t) i]);
            largestTaken = std::max (largestTaken, each.push (values[(size_t) i]));
        }
        blocks.pushBlock (values.data(), n);
        ASSERT_NEAR (runs.advance (values.data(), n), largestTaken, largestTaken * 1.0e-5f) << round;
        ASSERT_NEAR (runs.get(), each.get(), each.get() * 1.0e-5f) << round;

        ASSERT_EQ (blocks.largest(), single.largest()) << round;
        for (const auto level : { 0.0f, 0.1f, 0.5f, 0.9f, 2.0f })
            ASSERT_EQ (blocks.ageOfNewestAtOrAbove (level), single.ageOfNewestAtOrAbove (level)) << round << " " << level;
    }
}

// The engine against the reference through opening, hold, release, style changes, a
// lookahead change mid-signal, listen, mix and output moves, in blocks that split chunks.
TEST (GateExactness, TheEngineAgreesWithASampleBySampleReferenceThroughEveryStateChange)
{
    constexpr double rate = 48000.0;
    const auto input = speechLike ((int) rate * 4, rate);

    // 300 is not a power of two, so its block edges fall across the engine's chunk boundaries.
    for (const auto blockSize : { 512, 300 })
    {
        GateRig rig (rate, blockSize);
        rig.set ({ { "lookahead", 2.0f }, { "hold", 20.0f } }).prepare();
        ReferenceGate reference (rate);

        // Rounds each change time down to a block start, so rig and reference change in the same
        // block.
        const auto at = [&] (double seconds) { return (int) (seconds * rate) / blockSize * blockSize; };
        auto output = input, expected = input;
        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            changeParameters (rig, start, at);

            const auto n = juce::jmin (blockSize, input.getNumSamples() - start);
            // Both buffers refer in place to their slice of output and expected, so processing
            // writes straight into them.
            juce::AudioBuffer<float> engineBlock (output.getArrayOfWritePointers(), 2, start, n);
            juce::AudioBuffer<float> referenceBlock (expected.getArrayOfWritePointers(), 2, start, n);
            // The reference reads the rig's own parameter objects, so it sees exactly the values
            // the engine sees.
            reference.process (referenceBlock, rig.processor.getGateParameters());
            juce::MidiBuffer midi;
            rig.processor.processBlock (engineBlock, midi);
        }

        // 1e-5 of full scale, -100 dB: the approximate gain (2e-5 dB) and rounding, nothing more.
        auto worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (output.getSample (c, i) - expected.getSample (c, i)));
        EXPECT_LT (worst, 1.0e-5f) << blockSize;

        const ScreenHistory screen (rig.processor.getScreenFeed());
        ASSERT_EQ (screen.states.size(), screen.levels.size());
        ASSERT_EQ (screen.levels.size(), reference.columns.size());
        for (size_t k = 0; k < screen.levels.size(); ++k)
        {
            const auto& want = reference.columns[k];
            const auto& got = screen.levels[k];
            ASSERT_NEAR (got.inputDb, want.inputDb, 1.0e-3f) << k;
            ASSERT_NEAR (got.outputDb, want.outputDb, 1.0e-3f) << k;
            ASSERT_NEAR (got.gainDb, want.gainDb, 1.0e-3f) << k;
            // The engine's state byte is 1 for an open column.
            ASSERT_EQ (screen.states[k] == 1, want.open) << k;
        }
    }
}

// The same audio and the same changes in blocks of 1 to 512 samples, every change on a
// boundary all of them share: how the engine cuts a block into chunks and runs must not show,
// in the audio beyond the approximate gain's 2e-5 dB, nor on the screen beyond rounding in its
// envelopes, which near the floor reaches a few thousandths of a dB (a screen pixel is 0.25).
TEST (GateExactness, EveryBlockSizeGivesTheSameAudioAndScreen)
{
    constexpr double rate = 48000.0;
    // 3584 is a multiple of every block size tried (512, 1, 7, 32, 64), and the input is 54 of
    // them, 193536 samples.
    constexpr int sharedBoundary = 7 * 512;
    const auto input = speechLike (sharedBoundary * 54, rate);
    const auto at = [] (double seconds) { return (int) (seconds * rate) / sharedBoundary * sharedBoundary; };

    std::optional<juce::AudioBuffer<float>> firstOutput;
    std::optional<ScreenHistory> firstScreen;
    for (const auto blockSize : { 512, 1, 7, 32, 64 })
    {
        GateRig rig (rate, blockSize);
        rig.set ({ { "lookahead", 2.0f }, { "hold", 20.0f } }).prepare();
        const auto output = rig.run (input, [&] (int start) { changeParameters (rig, start, at); });
        const ScreenHistory screen (rig.processor.getScreenFeed());
        if (! firstOutput)
        {
            firstOutput = output;
            firstScreen = screen;
            continue;
        }

        auto worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (output.getSample (c, i) - firstOutput->getSample (c, i)));
        EXPECT_LT (worst, 1.0e-5f) << blockSize;

        ASSERT_EQ (screen.levels.size(), firstScreen->levels.size()) << blockSize;
        ASSERT_EQ (screen.states, firstScreen->states) << blockSize;
        for (size_t k = 0; k < screen.levels.size(); ++k)
        {
            ASSERT_NEAR (screen.levels[k].inputDb, firstScreen->levels[k].inputDb, 0.01f) << blockSize << " " << k;
            ASSERT_NEAR (screen.levels[k].outputDb, firstScreen->levels[k].outputDb, 0.01f) << blockSize << " " << k;
            ASSERT_NEAR (screen.levels[k].gainDb, firstScreen->levels[k].gainDb, 0.01f) << blockSize << " " << k;
        }
    }
}

// With no screen draining it, the feed skips its work once the queues fill; that must not
// touch the audio, and when a screen comes back it sees the old columns, then new ones that
// only differ while the envelopes restarted by the skip catch up (70 ms decay, so 1 s).
TEST (GateExactness, AFullScreenQueueChangesNothingButTheSkippedColumns)
{
    constexpr double rate = 48000.0;
    const auto input = speechLike ((int) rate * 4, rate);

    GateRig drained (rate, 256), full (rate, 256);
    for (auto* rig : { &drained, &full })
        rig->set ("scLowCut", 80.0f).prepare();
    auto& feed = full.processor.getScreenFeed();
    // Fills the full rig's queues with blank columns until the feed reports no room.
    while (feed.hasRoom())
    {
        feed.levelQueue.push ({});
        feed.stateQueue.push (0);
    }

    // The callback drains the drained rig's feed at each block, so its queues never fill.
    const auto expected = drained.run (input, [&] (int) { ScreenHistory { drained.processor.getScreenFeed() }; });
    const auto output = full.run (input);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), expected.getSample (c, i)) << c << " " << i;

    ScreenHistory { drained.processor.getScreenFeed() };
    // After filling, one drain yields 2047 columns, the queue's capacity.
    EXPECT_EQ (ScreenHistory { feed }.levels.size(), 2047u);
    drained.run (input);
    full.run (input);
    const ScreenHistory want (drained.processor.getScreenFeed()), got (feed);
    ASSERT_EQ (got.levels.size(), want.levels.size());
    ASSERT_EQ (got.states, want.states);
    for (size_t k = 0; k < got.levels.size(); ++k)
    {
        ASSERT_EQ (got.levels[k].gainDb, want.levels[k].gainDb) << k;
        // 120 columns of 400 samples is 1 s at 48 kHz, time enough for envelopes restarted by the
        // skip to catch up.
        if (k >= 120)
        {
            ASSERT_NEAR (got.levels[k].inputDb, want.levels[k].inputDb, 1.0e-3f) << k;
            ASSERT_NEAR (got.levels[k].outputDb, want.levels[k].outputDb, 1.0e-3f) << k;
        }
    }
}
