#include "gate/GateProcessor.h"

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
} // namespace

GateProcessor::GateProcessor()
    : StrakeProcessor (createLayout(), "Gate", {}, { true, false }),
      params (getParameterTree())
{
}

juce::AudioProcessorEditor* GateProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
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
        listenAmount = std::fmin (listenAmount + listenStep, listenTarget);
    else if (listenAmount > listenTarget)
        listenAmount = std::fmax (listenAmount - listenStep, listenTarget);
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

    const auto channels = source.numChannels;
    float* const* audio = main.getArrayOfWritePointers();

    for (int i = 0; i < main.getNumSamples(); ++i)
    {
        float key[2] {};
        for (int c = 0; c < channels; ++c)
            key[c] = source.read (c, i);
        keyPath.process (key, channels);

        const auto listen = stepListen();
        const auto gainDb = gainComputer.process (keyPath.getWindowLevelDb(), keyPath.getEnvelope());
        const auto mix = mixSmoother.getNextValue();
        const auto outputGain = outputSmoother.getNextValue();

        // Mix blends unity gain, the dry signal, into the gate's gain.
        const auto gain = gateGain (gainDb) * mix + (1.0f - mix);
        const auto shownGainDb = mix < 1.0f ? displayedGainDb (gain) : gainDb;
        const auto wetGain = gain * outputGain;

        auto inputPeak = 0.0f, outputPeak = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const auto x = audio[c][i];
            const auto delayed = audioLine.process (c, x);
            const auto delayedKey = keyLine.process (c, key[c]);

            auto y = delayed * wetGain;
            if (listen >= 1.0f)
                y = delayedKey * outputGain;
            else if (listen > 0.0f)
                y += (delayedKey * outputGain - y) * listen;

            audio[c][i] = y;
            inputPeak = std::fmax (inputPeak, std::abs (x));
            outputPeak = std::fmax (outputPeak, std::abs (y));
        }
        audioLine.advance();
        keyLine.advance();

        screenFeed.push (inputPeak, outputPeak, shownGainDb, gainComputer.isOpen());
    }
}
} // namespace gate

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new gate::GateProcessor();
}
