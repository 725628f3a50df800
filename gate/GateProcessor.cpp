#include "gate/GateProcessor.h"

#include "gate/AutoReleaseRule.h"
#include "gate/FactoryPresets.h"
#include "gate/editor/GateEditor.h"
#include "gate/dsp/VectorMath.h"
#include "strake/processor/DryPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gate
{
namespace
{
// JUCE 7.0.5 restarts a ramp for any new target; a target that only differs by rounding
// must not, or every block would restart the output ramp.
template <typename Smoother>
void setTarget (Smoother& smoother, float target, bool jump) noexcept
{
    if (jump)
        smoother.setCurrentAndTargetValue (target);
    else if (! juce::approximatelyEqual (target, smoother.getTargetValue()))
        smoother.setTargetValue (target);
}

// The largest magnitude over the channels, per sample; written as plain loops so they vectorise.
void peaksOf (const float* const* channels, int numChannels, int start, int count, float* peaks) noexcept
{
    if (numChannels == 0)
    {
        std::fill (peaks, peaks + count, 0.0f);
        return;
    }

    const auto* first = channels[0] + start;
    for (int j = 0; j < count; ++j)
        peaks[j] = std::abs (first[j]);

    if (numChannels > 1)
    {
        const auto* second = channels[1] + start;
        for (int j = 0; j < count; ++j)
            peaks[j] = std::max (peaks[j], std::abs (second[j]));
    }
}
} // namespace

GateProcessor::GateProcessor()
    : StrakeProcessor (createLayout(), "Gate", createFactoryPresets(), { true, false, &autoReleaseRule::stateRepair() }),
      params (getParameterTree())
{
}

juce::AudioProcessorEditor* GateProcessor::createEditor()
{
    strake::forcedSkin() = strake::Skin::Umbra;
    return new GateEditor (*this);
}

int GateProcessor::requiredLatency() const
{
    return latencyFor (params.lookahead->get());
}

// The longest lookahead at this rate, however the rate rounds: dividing keeps whole-number
// rates exact, and one more sample covers latencyFor's rounding.
int GateProcessor::largestLatency (double sampleRate) const
{
    return (int) std::ceil (sampleRate / (1000.0 / (double) parameterRow (ids::lookahead).max)) + 1;
}

int GateProcessor::latencyFor (float lookaheadMs) const noexcept
{
    return (int) std::lrint ((float) dspSampleRate * (lookaheadMs * 0.001f));
}

void GateProcessor::prepareDsp (double sampleRate, int)
{
    dspSampleRate = sampleRate;
    parametersApplied = false;
    const auto values = readBlockValues();

    lookaheadLine.allocate (4, strake::CrossfadeDelayLine::sizeAbove (largestLatency (sampleRate)));
    lookaheadLine.clear();
    lookaheadLine.setDelayNow (values.latency);
    reportLatency (values.latency);

    keyPath.prepare (sampleRate);
    gainComputer.prepare (sampleRate, keyPath.getWindowLength());
    screenFeed.prepare (sampleRate);
    learnTap.prepare (sampleRate);

    const auto rampSteps = (int) std::floor (sampleRate * 0.05);
    mixSmoother.reset (rampSteps);
    outputSmoother.reset (rampSteps);
    setTarget (mixSmoother, values.mix / 100.0f, true);
    setTarget (outputSmoother, dbToGain (values.outputDb), true);
}

void GateProcessor::resetDsp()
{
    parametersApplied = false;
    resetState (readBlockValues());
}

void GateProcessor::resetState (const BlockValues& values) noexcept
{
    lookaheadLine.clear();
    keyLineFollowsAudio = false;
    samplesKeyWasInput = 0;
    listenAmount = values.listen ? 1.0f : 0.0f;
    keyPath.reset();
    gainComputer.reset (values.gain.style, values.gain.range);
}

GateProcessor::BlockValues GateProcessor::blockValuesOf (const ParameterValues& snapshot) const noexcept
{
    const auto value = [&snapshot] (const char* id) { return snapshot[parameterIndex (id)]; };
    BlockValues values;
    values.gain = GainComputer::Settings::of (snapshot, params.autoReleaseCeilingMs);
    values.lowCutHz = value (ids::scLowCut);
    values.highCutHz = value (ids::scHighCut);
    values.mix = value (ids::mix);
    values.outputDb = value (ids::output);
    values.latency = latencyFor (value (ids::lookahead));
    values.externalSc = value (ids::externalSc) >= 0.5f;
    values.listen = value (ids::listen) >= 0.5f;
    return values;
}

bool GateProcessor::parametersMoved() noexcept
{
    // Read before the values: a change made meanwhile moves the count again for the next block.
    const auto changeCount = params.changeCount();
    if (parametersApplied && changeCount == appliedChangeCount)
        return false;
    appliedChangeCount = changeCount.value_or (appliedChangeCount);

    const auto now = params.read();

    // Compared bit for bit: a loop of whole words that compiles to a few vector operations.
    // A value that only changed its bits (-0 for 0) costs one needless update, nothing more.
    std::array<std::uint32_t, std::tuple_size_v<ParameterValues>> nowBits, appliedBits;
    std::memcpy (nowBits.data(), now.data(), sizeof (now));
    std::memcpy (appliedBits.data(), appliedSnapshot.data(), sizeof (now));
    std::uint32_t difference = parametersApplied ? 0u : 1u;
    for (size_t i = 0; i < nowBits.size(); ++i)
        difference |= nowBits[i] ^ appliedBits[i];

    if (difference == 0)
        return false;

    appliedSnapshot = now;
    parametersApplied = true;
    return true;
}

void GateProcessor::updateLookahead (int latency, bool jump)
{
    if (latency == lookaheadLine.getTargetDelay())
        return;

    if (jump)
        lookaheadLine.setDelayNow (latency);
    else
        lookaheadLine.setDelay (latency, strake::DryPath::crossfadeLengthAt (dspSampleRate));
    reportLatency (latency);
}

void GateProcessor::updateListenAndSmoothers (const BlockValues& values, bool jump) noexcept
{
    listenTarget = values.listen ? 1.0f : 0.0f;
    listenStep = 1.0f / ((float) dspSampleRate * 0.015f);
    if (jump)
        listenAmount = listenTarget;

    setTarget (mixSmoother, values.mix / 100.0f, jump);
    setTarget (outputSmoother, outputLevel (values.outputDb), jump);
}

float GateProcessor::stepListen() noexcept
{
    if (listenAmount < listenTarget)
        listenAmount = std::min (listenAmount + listenStep, listenTarget);
    else if (listenAmount > listenTarget)
        listenAmount = std::max (listenAmount - listenStep, listenTarget);
    return listenAmount;
}

void GateProcessor::processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain)
{
    // Most blocks bring every parameter back unchanged: then the values and everything set
    // from them stand as the last block left them.
    const auto starting = isFreshStart();
    if (parametersMoved() || starting)
    {
        blockValues = blockValuesOf (appliedSnapshot);
        if (starting)
            resetState (blockValues);

        updateLookahead (blockValues.latency, starting);
        keyPath.setCutoffs (blockValues.lowCutHz, blockValues.highCutHz);
        gainComputer.setSettings (blockValues.gain);
        updateListenAndSmoothers (blockValues, starting);
    }
    const auto& values = blockValues;
    const auto source = KeyPath::chooseSource (main, sidechain, values.externalSc, values.gain.style);
    learnTap.process (source, main.getNumSamples());

    Chunk chunk; // every pass writes what the next reads, so it needs no clearing
    auto* const* audio = main.getArrayOfWritePointers();
    for (int start = 0; start < main.getNumSamples(); start += chunkSize)
    {
        const auto count = juce::jmin (chunkSize, main.getNumSamples() - start);
        // With no screen draining the queues (no editor open) they stay full, and every
        // column would be dropped: then the screen's share of the work is skipped too.
        const auto feeding = screenFeed.hasRoom();
        readKey (chunk, source, audio, start, count, feeding);
        runDetector (chunk, values.gain.style, count);
        const auto constantGain = computeGains (chunk, count, feeding);
        delayAndApplyGain (chunk, audio, source.numChannels, start, count, constantGain);
        if (feeding)
            feedScreen (chunk, audio, source.numChannels, start, count);
        else
            screenFeed.restartColumn();
    }
}

void GateProcessor::readKey (Chunk& chunk, const KeyPath::Source& source, const float* const* audio, int start,
                             int count, bool feeding) noexcept
{
    chunk.keyIsInput = ! keyPath.isFiltering()
                       && std::equal (source.channels, source.channels + source.numChannels, audio);

    // The unfiltered input as key, with its lookahead channels resting: nothing reads a copy,
    // so its peaks come from the input in place.
    if (chunk.keyIsInput && keyLineFollowsAudio)
        peaksOf (audio, source.numChannels, start, count, chunk.keyPeak);
    else
    {
        float* key[2] = { chunk.key[0], chunk.key[1] };
        for (int c = 0; c < source.numChannels; ++c)
        {
            if (source.channels[c] != nullptr)
                std::copy (source.channels[c] + start, source.channels[c] + start + count, key[c]);
            else
                std::fill (key[c], key[c] + count, 0.0f);
        }
        keyPath.filter (key, source.numChannels, count);
        peaksOf (key, source.numChannels, 0, count, chunk.keyPeak);
    }

    if (! feeding)
        return;

    // An unfiltered key read from the input itself has the input's peaks already.
    if (chunk.keyIsInput)
        std::copy (chunk.keyPeak, chunk.keyPeak + count, chunk.inputPeak);
    else
        peaksOf (audio, source.numChannels, start, count, chunk.inputPeak);
}

void GateProcessor::runDetector (Chunk& chunk, Style style, int count) noexcept
{
    // The gain computer reads the window as it stood before the chunk, then the chunk enters.
    keyPath.advanceEnvelope (chunk.keyPeak, count, style == Style::smooth ? chunk.envelope : nullptr);
    chunk.steadyGain = gainComputer.processBlock (chunk.keyPeak, chunk.envelope, count, keyPath.getWindow(),
                                                  chunk.gainDb, chunk.open);
    keyPath.advanceWindow (chunk.keyPeak, count);
}

bool GateProcessor::computeGains (Chunk& chunk, int count, bool feeding) noexcept
{
    const auto listenStill = listenAmount == listenTarget;
    const auto mixStill = ! mixSmoother.isSmoothing();
    const auto outputStill = ! outputSmoother.isSmoothing();
    const auto atRest = chunk.steadyGain && mixStill && outputStill && listenStill;

    // Mix, output and listen at rest and no screen to feed: only the gate's own gain can move,
    // and at rest too, one value is all the chunk needs.
    if (mixStill && outputStill && listenStill && listenAmount <= 0.0f && ! feeding)
    {
        const auto mix = mixSmoother.getCurrentValue(), output = outputSmoother.getCurrentValue();
        if (chunk.steadyGain)
            chunk.wetGain[0] = (gateGain (chunk.gainDb[0]) * mix + (1.0f - mix)) * output;
        else
            for (int j = 0; j < count; ++j)
                chunk.wetGain[j] = (vec::approximateDbToGain (chunk.gainDb[j]) * mix + (1.0f - mix)) * output;
        chunk.listening = false;
        return atRest;
    }

    // Ramps per sample; anything at rest is one value over the chunk.
    const auto fillOrStep = [count] (float* values, bool still, float value, auto&& next) {
        if (still)
            std::fill (values, values + count, value);
        else
            for (int j = 0; j < count; ++j)
                values[j] = next();
    };
    fillOrStep (chunk.listen, listenStill, listenAmount, [this] { return stepListen(); });
    fillOrStep (chunk.mix, mixStill, mixSmoother.getCurrentValue(), [this] { return mixSmoother.getNextValue(); });
    fillOrStep (chunk.outputGain, outputStill, outputSmoother.getCurrentValue(),
                [this] { return outputSmoother.getNextValue(); });

    if (chunk.steadyGain)
        std::fill (chunk.gateGain, chunk.gateGain + count, gateGain (chunk.gainDb[0]));
    else
        for (int j = 0; j < count; ++j)
            chunk.gateGain[j] = vec::approximateDbToGain (chunk.gainDb[j]);

    // Mix blends unity gain, the dry signal, into the gate's gain.
    for (int j = 0; j < count; ++j)
    {
        chunk.gateGain[j] = chunk.gateGain[j] * chunk.mix[j] + (1.0f - chunk.mix[j]);
        chunk.wetGain[j] = chunk.gateGain[j] * chunk.outputGain[j];
    }

    // listenAmount moves one way within a chunk, so its ends tell whether it ever left 0.
    chunk.listening = chunk.listen[0] > 0.0f || chunk.listen[count - 1] > 0.0f;
    return atRest;
}

void GateProcessor::delayAndApplyGain (Chunk& chunk, float* const* audio, int channels, int start, int count,
                                       bool constantGain) noexcept
{
    // The audio channels, then the key channels: one line, one crossfade for all of them.
    if (keyLineFollowsAudio && ! chunk.keyIsInput)
    {
        for (int c = 0; c < channels; ++c)
            lookaheadLine.copyChannel (c, channels + c);
        keyLineFollowsAudio = false;
    }
    const auto keyLineWritten = ! keyLineFollowsAudio;

    float* lines[4] {};
    for (int c = 0; c < channels; ++c)
    {
        lines[c] = audio[c] + start;
        lines[channels + c] = chunk.key[c];
    }
    lookaheadLine.processBlock (lines, lines, keyLineWritten ? 2 * channels : channels, count);
    float* const* delayed = lines;
    float* const* delayedKey = keyLineWritten ? lines + channels : lines;

    // Once the whole key ring holds what the audio ring holds, the key channels can rest.
    samplesKeyWasInput = chunk.keyIsInput ? juce::jmin (samplesKeyWasInput + count, lookaheadLine.getSize()) : 0;
    keyLineFollowsAudio = samplesKeyWasInput >= lookaheadLine.getSize();

    const auto listening = chunk.listening;

    for (int c = 0; c < channels; ++c)
    {
        auto* y = delayed[c];
        if (! listening && constantGain)
        {
            // An open gate at unity passes the delayed audio as it is.
            const auto gain = chunk.wetGain[0];
            if (gain != 1.0f)
                for (int j = 0; j < count; ++j)
                    y[j] *= gain;
            continue;
        }

        if (! listening)
        {
            for (int j = 0; j < count; ++j)
                y[j] *= chunk.wetGain[j];
            continue;
        }

        for (int j = 0; j < count; ++j)
        {
            const auto amount = chunk.listen[j];
            const auto key = delayedKey[c][j] * chunk.outputGain[j];
            const auto gated = y[j] * chunk.wetGain[j];
            y[j] = amount >= 1.0f ? key : (amount > 0.0f ? gated + (key - gated) * amount : gated);
        }
    }
}

void GateProcessor::feedScreen (Chunk& chunk, const float* const* audio, int channels, int start, int count) noexcept
{
    peaksOf (audio, channels, start, count, chunk.outputPeak);

    // The screen shows 20·log10 of the mixed gain while mixing, else the gate's own dB.
    // Mixing throughout, only the deepest gain of a column needs converting.
    const auto mixingThroughout = vec::largest (chunk.mix, count, 0.0f) < 1.0f;
    const auto mixingSomewhere = vec::smallest (chunk.mix, count, 1.0f) < 1.0f;
    ScreenFeed::DisplayedGains shown { chunk.gainDb, false };
    if (mixingThroughout)
        shown = { chunk.gateGain, true };
    else if (mixingSomewhere)
    {
        for (int j = 0; j < count; ++j)
            chunk.shownGainDb[j] = chunk.mix[j] < 1.0f ? levelToDb (chunk.gateGain[j]) : chunk.gainDb[j];
        shown = { chunk.shownGainDb, false };
    }

    screenFeed.pushBlock (chunk.inputPeak, chunk.outputPeak, shown, chunk.open, count);
}
} // namespace gate

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new gate::GateProcessor();
}
