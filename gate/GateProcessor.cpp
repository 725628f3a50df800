#include "gate/GateProcessor.h"

#include "gate/FactoryPresets.h"
#include "gate/GateEditor.h"

#include <algorithm>
#include <cmath>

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
    : StrakeProcessor (createLayout(), "Gate", createFactoryPresets(), { true, false }),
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
    return (int) std::lrint ((float) dspSampleRate * (params.lookahead->get() * 0.001f));
}

void GateProcessor::prepareDsp (double sampleRate, int)
{
    dspSampleRate = sampleRate;

    // Dividing keeps whole-number rates exact; the longest lookahead, 10 ms, always fits.
    const auto lineSize = strake::CrossfadeDelayLine::sizeAbove ((int) std::ceil (sampleRate / 100.0) + 1);
    const auto latency = requiredLatency();
    for (auto* line : { &audioLine, &keyLine })
    {
        line->allocate (2, lineSize);
        line->clear();
        line->setDelayNow (latency);
    }
    reportLatency (latency);

    keyPath.prepare (sampleRate);
    gainComputer.prepare (sampleRate, keyPath.getWindowLength());
    screenFeed.prepare (sampleRate);

    const auto rampSteps = (int) std::floor (sampleRate * 0.05);
    mixSmoother.reset (rampSteps);
    outputSmoother.reset (rampSteps);
    setTarget (mixSmoother, params.mix->get() / 100.0f, true);
    setTarget (outputSmoother, dbToGain (params.output->get()), true);
}

void GateProcessor::resetDsp()
{
    audioLine.clear();
    keyLine.clear();
    listenAmount = params.listen->get() ? 1.0f : 0.0f;
    keyPath.reset();
    gainComputer.reset (currentStyle(), params.range->get());
}

GainComputer::Settings GateProcessor::readGainSettings() const noexcept
{
    GainComputer::Settings settings;
    settings.threshold = params.threshold->get();
    settings.hysteresis = params.hysteresis->get();
    settings.range = params.range->get();
    settings.ratio = params.ratio->get();
    settings.attackMs = params.attack->get();
    settings.holdMs = params.hold->get();
    settings.releaseMs = params.release->get();
    // The knob at the bottom selects auto release, whatever the mirror flag says.
    settings.autoRelease = params.release->convertTo0to1 (params.release->get()) <= 0.0001f;
    settings.style = currentStyle();
    return settings;
}

void GateProcessor::updateLookahead (bool jump)
{
    const auto latency = requiredLatency();
    if (latency == audioLine.getTargetDelay())
        return;

    const auto crossfade = (int) std::lrint (dspSampleRate * 0.01);
    for (auto* line : { &audioLine, &keyLine })
    {
        if (jump)
            line->setDelayNow (latency);
        else
            line->setDelay (latency, crossfade);
    }
    reportLatency (latency);
}

void GateProcessor::updateListenAndSmoothers (bool jump) noexcept
{
    listenTarget = params.listen->get() ? 1.0f : 0.0f;
    listenStep = 1.0f / ((float) dspSampleRate * 0.015f);
    if (jump)
        listenAmount = listenTarget;

    setTarget (mixSmoother, params.mix->get() / 100.0f, jump);
    setTarget (outputSmoother, dbToGain (params.output->get()), jump);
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
    const auto source = KeyPath::chooseSource (main, sidechain, params.externalSc->get(), currentStyle());
    const auto starting = isFreshStart();
    if (starting)
        resetDsp();

    updateLookahead (starting);
    keyPath.setCutoffs (params.scLowCut->get(), params.scHighCut->get());
    gainComputer.setSettings (readGainSettings());
    updateListenAndSmoothers (starting);

    auto* const* audio = main.getArrayOfWritePointers();
    for (int start = 0; start < main.getNumSamples(); start += chunkSize)
    {
        const auto count = juce::jmin (chunkSize, main.getNumSamples() - start);
        readKey (source, audio, start, count);
        runDetector (count);
        delayAndApplyGain (audio, source.numChannels, start, count);
        feedScreen (audio, source.numChannels, start, count);
    }
}

void GateProcessor::readKey (const KeyPath::Source& source, const float* const* audio, int start, int count) noexcept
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
    peaksOf (audio, source.numChannels, start, count, chunk.inputPeak);
}

void GateProcessor::runDetector (int count) noexcept
{
    for (int j = 0; j < count; ++j)
    {
        keyPath.push (chunk.keyPeak[j]);
        chunk.listen[j] = stepListen();
        const auto gainDb = gainComputer.process (keyPath.getWindowLevelDb(), keyPath.getEnvelope());
        const auto mix = mixSmoother.getNextValue();
        const auto outputGain = outputSmoother.getNextValue();

        // Mix blends unity gain, the dry signal, into the gate's gain.
        const auto gain = gateGain (gainDb) * mix + (1.0f - mix);
        chunk.shownGainDb[j] = mix < 1.0f ? displayedGainDb (gain) : gainDb;
        chunk.wetGain[j] = gain * outputGain;
        chunk.outputGain[j] = outputGain;
        chunk.open[j] = gainComputer.isOpen();
    }
}

void GateProcessor::delayAndApplyGain (float* const* audio, int channels, int start, int count) noexcept
{
    float* delayed[2] {};
    for (int c = 0; c < channels; ++c)
        delayed[c] = audio[c] + start;
    float* delayedKey[2] = { chunk.key[0], chunk.key[1] };
    audioLine.processBlock (delayed, delayed, channels, count);
    keyLine.processBlock (delayedKey, delayedKey, channels, count);

    // listenAmount moves one way within a chunk, so its ends tell whether it ever left 0.
    const auto listening = chunk.listen[0] > 0.0f || chunk.listen[count - 1] > 0.0f;

    for (int c = 0; c < channels; ++c)
    {
        auto* y = delayed[c];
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

void GateProcessor::feedScreen (const float* const* audio, int channels, int start, int count) noexcept
{
    peaksOf (audio, channels, start, count, chunk.outputPeak);
    for (int j = 0; j < count; ++j)
        screenFeed.push (chunk.inputPeak[j], chunk.outputPeak[j], chunk.shownGainDb[j], chunk.open[j]);
}
} // namespace gate

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new gate::GateProcessor();
}
