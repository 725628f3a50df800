#include "strake/processor/StrakeProcessor.h"

#include "strake/processor/MessageThread.h"
#include "strake/processor/PluginState.h"
#include "strake/processor/SafeText.h"

#include <algorithm>
#include <cmath>
#include <thread>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

namespace strake
{
namespace
{
constexpr int dryLineSize = 131072;
constexpr int maximumDryLatency = 65536;
constexpr float largestSample = 1000000.0f;
constexpr juce::uint32 declickWindowMs = 100;
constexpr juce::uint32 longPauseMs = 250;

// NaN and infinities become 0, magnitudes beyond largestSample are clamped. x - x is 0 for every
// finite x and NaN otherwise; on x86 the whole test and clamp is five vector instructions.
void sanitise (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* data = buffer.getWritePointer (c);
        int i = 0;
#if JUCE_USE_SSE_INTRINSICS
        const auto top = _mm_set1_ps (largestSample), bottom = _mm_set1_ps (-largestSample);
        for (; i + 4 <= numSamples; i += 4)
        {
            const auto x = _mm_loadu_ps (data + i);
            const auto finite = _mm_cmpeq_ps (_mm_sub_ps (x, x), _mm_setzero_ps());
            _mm_storeu_ps (data + i, _mm_and_ps (finite, _mm_min_ps (_mm_max_ps (x, bottom), top)));
        }
#endif
        for (; i < numSamples; ++i)
        {
            const auto x = data[i];
            const auto clamped = std::min (std::max (x, -largestSample), largestSample);
            data[i] = x - x == 0.0f ? clamped : 0.0f;
        }
    }
}

juce::uint32 readClock() noexcept
{
    const auto now = juce::Time::getMillisecondCounter();
    return now == 0 ? 1 : now; // 0 means "never"
}

// A view of some of the block's channels that never reaches past those the host actually passed.
juce::AudioBuffer<float> channelView (juce::AudioBuffer<float>& buffer, int first, int wanted)
{
    const auto available = juce::jlimit (0, wanted, buffer.getNumChannels() - first);
    return { buffer.getArrayOfWritePointers() + first, available, buffer.getNumSamples() };
}
} // namespace

StrakeProcessor::StrakeProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                                  juce::String productId,
                                  std::vector<FactoryPreset> presets,
                                  ProcessorOptions processorOptions)
    : juce::AudioProcessor (busesFor (processorOptions)),
      options (processorOptions),
      productIdentifier (std::move (productId)),
      parameters (*this, &undoManager, ids::state, withBypass (std::move (layout))),
      presetManager (parameters, productIdentifier, std::move (presets), treeLock),
      abCompare (parameters, treeLock)
{
    bypassParameter = dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter ("bypass"));
    jassert (bypassParameter != nullptr);
    if (wrapperType != wrapperType_LV2)
        wrapperBypassParameter = bypassParameter;
    addListener (this);
    processorLayoutsChanged();
}

StrakeProcessor::~StrakeProcessor()
{
    removeListener (this);
}

juce::AudioProcessor::BusesProperties StrakeProcessor::busesFor (const ProcessorOptions& processorOptions)
{
    auto buses = BusesProperties()
                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    if (processorOptions.withSidechain)
    {
        // LV2 ports are fixed, and JUCE's LV2 client copies from every input port it
        // declares; an optional port a host leaves unconnected would hand it a null buffer.
        const auto isLv2 = juce::PluginHostType::jucePlugInClientCurrentWrapperType
                           == juce::AudioProcessor::wrapperType_LV2;
        buses = buses.withInput ("Sidechain", juce::AudioChannelSet::stereo(), isLv2);
    }

    return buses;
}

juce::AudioProcessorValueTreeState::ParameterLayout StrakeProcessor::withBypass (
    juce::AudioProcessorValueTreeState::ParameterLayout layout)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    return layout;
}

const juce::String StrakeProcessor::getName() const { return JucePlugin_Name; }

bool StrakeProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto output = layout.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    const auto input = layout.getMainInputChannelSet();
    const auto monoIntoStereo = options.allowMonoToStereo && input == juce::AudioChannelSet::mono()
                                && output == juce::AudioChannelSet::stereo();
    if (input != output && ! monoIntoStereo)
        return false;

    if (layout.inputBuses.size() > 1)
    {
        const auto sidechain = layout.inputBuses[1];
        return sidechain.isDisabled() || sidechain == juce::AudioChannelSet::mono()
               || sidechain == juce::AudioChannelSet::stereo();
    }

    return true;
}

void StrakeProcessor::processorLayoutsChanged()
{
    const auto channelsOf = [this] (bool isInput, int busIndex) {
        const auto* bus = getBus (isInput, busIndex);
        return bus != nullptr && bus->isEnabled() ? bus->getNumberOfChannels() : 0;
    };
    busChannels.mainInput = channelsOf (true, 0);
    busChannels.mainOutput = channelsOf (false, 0);
    busChannels.sidechain = channelsOf (true, 1);
    busChannels.sidechainFirst = busChannels.sidechain > 0 ? getChannelIndexInProcessBlockBuffer (true, 1, 0) : 0;
}

void StrakeProcessor::prepareToPlay (double sr, int maximumBlockSize)
{
    preparing.store (true);
    processorLayoutsChanged();

    const auto outputChannels = getMainBusNumOutputChannels();
    const auto capacity = juce::jmax (1, maximumBlockSize);
    dryBuffer.setSize (outputChannels, capacity);
    substituteDryBuffer.setSize (outputChannels, capacity);
    if (options.allowMonoToStereo)
        sidechainCopy.setSize (2, capacity);

    dryLine.allocate (juce::jmax (1, outputChannels), dryLineSize);
    dryLine.clear();
    crossfadeLength = juce::jmax (1, (int) std::lrint (sr * 0.01));

    bypassSmoother.reset ((int) std::floor (sr * 0.03));
    bypassSmoother.setCurrentAndTargetValue (isBypassed() ? 0.0f : 1.0f);
    deltaSmoother.reset ((int) std::floor (sr * 0.02));
    deltaSmoother.setCurrentAndTargetValue (deltaOn.load() ? 1.0f : 0.0f);

    loudnessMatch.prepare (sr);

    declickLength = juce::jmax (1, (int) std::round (sr * 0.007));
    declickPosition = declickLength;
    declickPending = false;
    lastOutput[0] = lastOutput[1] = 0.0f;
    blockClock = 0;
    expectedHostPosition = -1;
    preparedRate = sr;

    prepareDsp (sr, maximumBlockSize);

    preparing.store (false);
    prepared.store (true);
    resetDsp();

    freshStart = true;
    snapBypass = true;
    resetRequested.store (false);
    clearWarmUp();

    dryLine.setDelayNow (juce::jlimit (0, juce::jmin (maximumDryLatency, dryLineSize - 1), cachedLatency));
}

void StrakeProcessor::releaseResources() { prepared.store (false); }

void StrakeProcessor::reset() { resetRequested.store (true); }

double StrakeProcessor::getTailLengthSeconds() const
{
    return preparedRate > 0.0 ? getLatencySamples() / preparedRate : 0.0;
}

juce::AudioProcessorParameter* StrakeProcessor::getBypassParameter() const { return wrapperBypassParameter; }

void StrakeProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedValueSetter<bool> byHost (bypassedByHost, true);
    processBlock (buffer, midi);
}

bool StrakeProcessor::provideDry (juce::AudioBuffer<float>&, int, int) { return false; }

void StrakeProcessor::processBypassed (juce::AudioBuffer<float>&) {}

void StrakeProcessor::upgradeState (juce::ValueTree&, int) {}

//==============================================================================
void StrakeProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    if (! prepared.load())
    {
        // A host that never prepared us, or released us, gets its input back.
        for (auto c = getTotalNumInputChannels(); c < buffer.getNumChannels(); ++c)
            buffer.clear (c, 0, numSamples);
        return;
    }

    const auto now = readClock();
    if (resetRequested.exchange (false))
        restartAfterReset (now);

    const auto hostPosition = readHostPosition();
    handleLongPause (hostPosition, now);

    for (auto c = getTotalNumInputChannels(); c < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, numSamples);

    auto main = channelView (buffer, 0, busChannels.mainOutput);
    juce::AudioBuffer<float> sidechainView;
    auto* sidechain = takeSidechainView (buffer, sidechainView);

    if (busChannels.mainInput == 1 && main.getNumChannels() == 2)
    {
        // The sidechain shares buffer channels with output channel 1: keep a copy first.
        if (sidechain != nullptr)
        {
            sidechainCopy.setSize (2, numSamples, false, false, true);
            for (int c = 0; c < juce::jmin (2, sidechain->getNumChannels()); ++c)
                sidechainCopy.copyFrom (c, 0, *sidechain, c, 0, numSamples);
            sidechainView.setDataToReferTo (sidechainCopy.getArrayOfWritePointers(),
                                            juce::jmin (2, sidechain->getNumChannels()), numSamples);
            sidechain = &sidechainView;
        }
        main.copyFrom (1, 0, main, 0, 0, numSamples);
    }

    ensureDryCapacity (numSamples);
    sanitise (main);
    if (sidechain != nullptr)
        sanitise (*sidechain);

    if (snapBypass && isBypassed())
    {
        const auto latency = requiredLatency();
        if (latency >= 0)
            dryLine.setDelayNow (juce::jmin (latency, maximumDryLatency));
    }

    pushDry (main, numSamples);
    updateBypassSmoother();

    if (bypassSmoother.isSmoothing() || bypassSmoother.getTargetValue() != 0.0f)
        processActive (main, sidechain, numSamples);
    else
        processFullyBypassed (main, numSamples);

    applyDelta (main, numSamples);
    applyDeclick (main, numSamples);
    finishBlock (main, numSamples, hostPosition, now);
}

void StrakeProcessor::restartAfterReset (juce::uint32 now)
{
    restartDryLine();
    resetDsp();
    freshStart = true;
    snapBypass = true;
    clearWarmUp();

    if (blockClock != 0 && now - blockClock < declickWindowMs)
        declickPending = true;
}

void StrakeProcessor::handleLongPause (juce::int64 hostPosition, juce::uint32 now)
{
    // An offline render is continuous however long a block took: a busy machine is no pause.
    if (blockClock == 0 || isNonRealtime())
        return;

    const auto passedMs = now - blockClock;
    if (passedMs <= longPauseMs)
        return;

    // A host that kept playing while it did not call us (a frozen track, a muted one) wants
    // the effect back without a jump; a transport jump takes the bypass state at once.
    const auto elapsed = passedMs * 0.001 * preparedRate;
    const auto continuous = hostPosition >= 0 && expectedHostPosition >= 0
                            && elapsed * 0.1 + preparedRate * 0.15
                                   >= std::abs ((double) (hostPosition - expectedHostPosition) - elapsed);

    restartDryLine();
    resetDsp();
    freshStart = true;
    clearWarmUp();
    snapBypass = ! continuous;

    if (continuous && ! isBypassed())
        bypassSmoother.setCurrentAndTargetValue (0.0f);
}

juce::AudioBuffer<float>* StrakeProcessor::takeSidechainView (juce::AudioBuffer<float>& buffer,
                                                              juce::AudioBuffer<float>& view) const
{
    if (busChannels.sidechain == 0)
        return nullptr;

    view = channelView (buffer, busChannels.sidechainFirst, busChannels.sidechain);
    return view.getNumChannels() > 0 ? &view : nullptr;
}

void StrakeProcessor::ensureDryCapacity (int numSamples)
{
    // The only allocation on the audio path: a host that breaks its block-size promise.
    if (numSamples <= dryBuffer.getNumSamples())
        return;

    dryBuffer.setSize (dryBuffer.getNumChannels(), numSamples, false, false, true);
    substituteDryBuffer.setSize (substituteDryBuffer.getNumChannels(), numSamples, false, false, true);
}

int StrakeProcessor::dryChannels (const juce::AudioBuffer<float>& main) const noexcept
{
    return juce::jmin (dryBuffer.getNumChannels(), main.getNumChannels());
}

void StrakeProcessor::pushDry (juce::AudioBuffer<float>& main, int numSamples)
{
    dryLine.processBlock (main.getArrayOfReadPointers(), dryBuffer.getArrayOfWritePointers(), dryChannels (main),
                          numSamples);
}

void StrakeProcessor::updateBypassSmoother()
{
    const auto target = isBypassed() ? 0.0f : 1.0f;
    if (std::exchange (snapBypass, false))
        bypassSmoother.setCurrentAndTargetValue (target);
    else
        bypassSmoother.setTargetValue (target);
}

void StrakeProcessor::processActive (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain,
                                     int numSamples)
{
    const auto comingBackFromBypass = freshStart && bypassSmoother.isSmoothing();
    if (comingBackFromBypass)
    {
        muteRemaining = cachedLatency;
        latencyWindowOpen = true;
        samplesSinceStart = 0;
        fadeRemaining = 0;
    }

    const auto latencyBefore = cachedLatency;
    processDsp (main, sidechain);
    if (cachedLatency != latencyBefore)
        planWarmUpForLatencyChange (comingBackFromBypass);

    if (std::exchange (freshStart, false))
    {
        samplesActive = 0;
        muteAtStart = muteRemaining;
    }

    const auto channels = dryChannels (main);
    if (provideDry (substituteDryBuffer, channels, numSamples))
        blendSubstituteDry (channels, numSamples);

    loudnessMatch.process (dryBuffer.getArrayOfReadPointers(), main.getArrayOfWritePointers(), channels, numSamples,
                           matchOn.load());

    if (bypassSmoother.isSmoothing() || fadeRemaining > 0)
        mixBypass (main, numSamples);

    if (latencyWindowOpen)
    {
        samplesSinceStart = juce::jmin (samplesSinceStart + numSamples, 65536);
        if (samplesSinceStart > 65535 && fadeRemaining == 0)
            latencyWindowOpen = false;
    }
}

void StrakeProcessor::planWarmUpForLatencyChange (bool comingBackFromBypass)
{
    const auto newLatency = cachedLatency;

    if (comingBackFromBypass)
    {
        muteRemaining = newLatency;
        return;
    }

    if (! latencyWindowOpen || samplesSinceStart >= newLatency)
        return;

    // The lookahead grew while its buffer still holds audio from before the start: hide it.
    const auto extra = newLatency - samplesSinceStart;

    if (fadeRemaining > 0)
    {
        muteAfterFade = juce::jmax (muteAfterFade, extra - fadeRemaining);
        return;
    }

    const auto wet = bypassSmoother.getCurrentValue();
    if (wet <= 0.0f)
    {
        muteRemaining = juce::jmax (muteRemaining, extra);
        return;
    }

    const auto quarter = juce::jmax (1, crossfadeLength / 4);
    const auto shortest = juce::jmin (quarter, 32);
    const auto length = shortest <= extra ? juce::jmin (quarter, extra) : shortest;
    fadeLength = fadeRemaining = length;
    fadeStart = wet;
    muteAfterFade = juce::jmax (0, extra - length);
}

void StrakeProcessor::blendSubstituteDry (int channels, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto g = juce::jlimit (0.0f, 1.0f, (float) (i + samplesActive - muteAtStart) / 256.0f);
        for (int c = 0; c < channels; ++c)
        {
            auto& dry = dryBuffer.getWritePointer (c)[i];
            dry += (substituteDryBuffer.getSample (c, i) - dry) * g;
        }
    }
    samplesActive = (int) juce::jmin ((juce::int64) samplesActive + numSamples, (juce::int64) (1 << 30));
}

void StrakeProcessor::mixBypass (juce::AudioBuffer<float>& main, int numSamples)
{
    const auto channels = dryChannels (main);
    const auto bypassTarget = bypassSmoother.getTargetValue();

    for (int i = 0; i < numSamples; ++i)
    {
        float wet;
        if (fadeRemaining > 0)
        {
            const auto step = (float) (fadeLength - fadeRemaining + 1) / (float) fadeLength;
            wet = (std::cos (juce::MathConstants<float>::pi * step) + 1.0f) * fadeStart * 0.5f;
            if (--fadeRemaining == 0)
            {
                muteRemaining = muteAfterFade;
                bypassSmoother.setCurrentAndTargetValue (0.0f);
                bypassSmoother.setTargetValue (bypassTarget);
            }
        }
        else if (muteRemaining > 0)
        {
            wet = 0.0f;
            --muteRemaining;
        }
        else
        {
            wet = bypassSmoother.getNextValue();
        }

        for (int c = 0; c < channels; ++c)
        {
            auto& out = main.getWritePointer (c)[i];
            out = (1.0f - wet) * dryBuffer.getSample (c, i) + wet * out;
        }
    }
}

void StrakeProcessor::processFullyBypassed (juce::AudioBuffer<float>& main, int numSamples)
{
    const auto latency = requiredLatency();
    if (latency >= 0)
    {
        const auto target = juce::jmin (latency, maximumDryLatency);
        if (target != dryLine.getTargetDelay())
            dryLine.setDelay (target, crossfadeLength);

        // The product's DSP, which reports latency, is not running: the host must still hear
        // of a change, or its compensation and the dry path disagree.
        if (target != getLatencySamples())
            latencyReporter.report (target);
    }

    for (int c = 0; c < dryChannels (main); ++c)
        main.copyFrom (c, 0, dryBuffer, c, 0, numSamples);

    processBypassed (main);

    freshStart = true;
    latencyWindowOpen = false;
    fadeRemaining = 0;
}

void StrakeProcessor::applyDelta (juce::AudioBuffer<float>& main, int numSamples)
{
    deltaSmoother.setTargetValue (deltaOn.load() ? 1.0f : 0.0f);
    if (! deltaSmoother.isSmoothing() && deltaSmoother.getTargetValue() <= 0.0f)
        return;

    const auto channels = dryChannels (main);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto d = deltaSmoother.getNextValue();
        for (int c = 0; c < channels; ++c)
            main.getWritePointer (c)[i] -= d * dryBuffer.getSample (c, i);
    }
}

void StrakeProcessor::applyDeclick (juce::AudioBuffer<float>& main, int numSamples)
{
    const auto channels = juce::jmin (2, main.getNumChannels());

    if (declickPending && numSamples >= 1)
    {
        for (int c = 0; c < channels; ++c)
            declickOffset[c] = lastOutput[c] - main.getSample (c, 0);
        declickPosition = 0;
        declickPending = false;
    }

    if (declickPosition >= declickLength)
        return;

    const auto end = juce::jmin (declickPosition + numSamples, declickLength);
    for (int c = 0; c < channels; ++c)
    {
        auto* out = main.getWritePointer (c);
        for (int j = declickPosition; j < end; ++j)
        {
            const auto shape = (std::cos (juce::MathConstants<float>::pi * (float) j / (float) declickLength) + 1.0f) * 0.5f;
            out[j - declickPosition] += shape * declickOffset[c];
        }
    }
    declickPosition = end;
}

void StrakeProcessor::finishBlock (juce::AudioBuffer<float>& main, int numSamples, juce::int64 hostPosition,
                                   juce::uint32 now)
{
    if (numSamples >= 1)
    {
        for (int c = 0; c < juce::jmin (2, main.getNumChannels()); ++c)
            lastOutput[c] = main.getSample (c, numSamples - 1);
        blockClock = now;
    }

    expectedHostPosition = hostPosition >= 0 ? hostPosition + numSamples : -1;
    outputMeter.addBlock (main.getArrayOfReadPointers(), main.getNumChannels(), numSamples);
}

//==============================================================================
void StrakeProcessor::restartDryLine()
{
    dryLine.clear();
    dryLine.setDelayNow (juce::jlimit (0, maximumDryLatency, cachedLatency));
}

void StrakeProcessor::clearWarmUp() noexcept
{
    muteRemaining = 0;
    latencyWindowOpen = false;
    fadeRemaining = 0;
}

juce::int64 StrakeProcessor::readHostPosition()
{
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (position->getIsPlaying())
                if (const auto samples = position->getTimeInSamples())
                    return *samples;
    return -1;
}

bool StrakeProcessor::isDryAudible (int newLatency) const noexcept
{
    return bypassSmoother.isSmoothing() || bypassSmoother.getTargetValue() < 1.0f || muteRemaining > 0
           || fadeRemaining > 0 || deltaSmoother.isSmoothing() || deltaSmoother.getTargetValue() > 0.0f
           || deltaOn.load() || (latencyWindowOpen && samplesSinceStart < newLatency);
}

void StrakeProcessor::reportLatency (int samples)
{
    if (samples != cachedLatency)
    {
        cachedLatency = juce::jlimit (0, maximumDryLatency, samples);

        if (! preparing.load() && isDryAudible (cachedLatency))
            dryLine.setDelay (cachedLatency, crossfadeLength);
        else
            dryLine.setDelayNow (juce::jmin (cachedLatency, dryLineSize - 1));
    }

    if (samples != getLatencySamples())
    {
        if (! preparing.load())
        {
            const auto required = requiredLatency();
            if (required >= 0 && required != samples)
                return; // stale: the parameter moved on since this block read it
        }
        latencyReporter.report (samples, preparing.load());
    }
}

void StrakeProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    if (! isMessageThread())
        return;

    recordGestureValue (parameterIndex, newValue);

    if (! prepared.load() || preparing.load())
        return;

    const auto required = requiredLatency();
    if (required >= 0 && required != getLatencySamples())
        latencyReporter.report (required);
}

void StrakeProcessor::setMatch (bool shouldBeOn) noexcept
{
    matchOn.store (shouldBeOn);
    compareOn = false;
}

bool StrakeProcessor::toggleBypassCompare()
{
    const auto startCompare = ! compareOn;

    if (startCompare)
    {
        matchBeforeCompare = matchOn.load();
        compareOn = true;
        matchOn.store (true);
    }
    else
    {
        compareOn = false;
        matchOn.store (matchBeforeCompare);
    }

    bypassParameter->beginChangeGesture();
    bypassParameter->setValueNotifyingHost (startCompare ? 1.0f : 0.0f);
    bypassParameter->endChangeGesture();
    return compareOn;
}

//==============================================================================
// Parameter callbacks run under that parameter's listener lock, which a restore on the host's
// thread needs while it holds the tree lock. So wait out a save, but give way to a restore:
// it replaces the tree and clears the undo history anyway.
template <typename Edit>
void StrakeProcessor::editTreeFromParameterCallback (Edit&& edit)
{
    for (;;)
    {
        const juce::ScopedTryLock sl (treeLock);
        if (sl.isLocked())
            return edit();
        if (restoresRunning.load() > 0)
            return;
        std::this_thread::yield();
    }
}

void StrakeProcessor::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    if (! isMessageThread())
        return;

    // A preset load or an A/B switch has begun its own transaction: all it moves is one step.
    const auto insideOneStepEdit = presetManager.isLoading() || abCompare.isSwitching();
    const auto alreadyOpen = std::find (openGestures.begin(), openGestures.end(), parameterIndex) != openGestures.end();
    if (! insideOneStepEdit && (openGestures.empty() || alreadyOpen))
    {
        // A gesture that begins while others are open joins their undo step.
        openGestures.clear();
        editTreeFromParameterCallback ([this] { undoManager.beginNewTransaction(); });
    }
    openGestures.push_back (parameterIndex);
}

void StrakeProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    if (isMessageThread())
        openGestures.erase (std::remove (openGestures.begin(), openGestures.end(), parameterIndex), openGestures.end());
}

void StrakeProcessor::recordGestureValue (int parameterIndex, float newValue)
{
    if (std::find (openGestures.begin(), openGestures.end(), parameterIndex) == openGestures.end())
        return;

    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (getParameters()[parameterIndex]);
    if (parameter == nullptr)
        return;

    editTreeFromParameterCallback ([&]
    {
        auto child = parameters.state.getChildWithProperty (ids::id, parameter->paramID);
        if (child.isValid())
            child.setProperty (ids::value, parameter->convertFrom0to1 (newValue), &undoManager);
    });
}

float StrakeProcessor::getUiScale() const
{
    const juce::ScopedLock sl (treeLock);
    return (float) parameters.state.getProperty (ids::uiScale, 1.0f);
}

void StrakeProcessor::setUiScale (float scale)
{
    const juce::ScopedLock sl (treeLock);
    parameters.state.setProperty (ids::uiScale, scale, nullptr);
}

bool StrakeProcessor::undo()
{
    const juce::ScopedLock sl (treeLock);
    return undoManager.undo();
}

bool StrakeProcessor::redo()
{
    const juce::ScopedLock sl (treeLock);
    return undoManager.redo();
}

void StrakeProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::ValueTree copy;
    {
        const juce::ScopedLock sl (treeLock);
        copy = parameters.copyState();
    }

    if (const auto autoRelease = derivedAutoRelease (parameters); autoRelease >= 0.0f)
    {
        auto child = copy.getChildWithProperty (ids::id, "autoRelease");
        if (child.isValid())
            child.setProperty (ids::value, (double) autoRelease, nullptr);
    }

    copy.appendChild (abCompare.createStateTree(), nullptr);
    copy.setProperty (ids::stateVersion, currentStateVersion, nullptr);
    copy.setProperty (ids::savedBy, versionString, nullptr);

    if (const auto xml = copy.createXml())
        copyXmlToBinary (*xml, destination);
}

void StrakeProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readXmlBlob (data, sizeInBytes);
    // hasTagName ignores case; the root name is case-sensitive.
    if (xml == nullptr || xml->getTagName() != ids::state.toString())
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    // A negative version is garbage, not a reason to call the upgrade two billion times.
    for (auto version = juce::jmax (0, (int) tree.getProperty (ids::stateVersion, 0)); version < currentStateVersion;
         ++version)
        upgradeState (tree, version);

    fillMissingParameters (tree);
    repairStoredAutoRelease (tree);

    tree.removeProperty (ids::stateVersion, nullptr);
    tree.removeProperty (ids::savedBy, nullptr);
    // The first "AB_COMPARE" counts; any further one must not stay behind in the live tree.
    const auto abTree = tree.getChildWithName (ids::abCompare);
    for (auto stale = abTree; stale.isValid(); stale = tree.getChildWithName (ids::abCompare))
        tree.removeChild (stale, nullptr);

    ++restoresRunning;
    {
        const juce::ScopedLock sl (treeLock);
        parameters.replaceState (tree);
    }
    --restoresRunning;
    abCompare.restoreFromState (abTree);
}

void StrakeProcessor::fillMissingParameters (juce::ValueTree& tree) const
{
    const auto defaultOf = [] (juce::RangedAudioParameter& p) { return (double) p.convertFrom0to1 (p.getDefaultValue()); };

    // A NaN has no place in any range: it counts as missing, in every copy of a duplicated ID.
    for (auto child : tree)
        if (auto* p = parameters.getParameter (child[ids::id].toString()); p != nullptr && std::isnan ((double) child[ids::value]))
            child.setProperty (ids::value, defaultOf (*p), nullptr);

    for (auto* parameter : getParameters())
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! tree.getChildWithProperty (ids::id, p->paramID).isValid())
                tree.appendChild ({ ids::param, { { ids::id, p->paramID }, { ids::value, defaultOf (*p) } } }, nullptr);
}

void StrakeProcessor::repairStoredAutoRelease (juce::ValueTree& tree)
{
    auto* release = parameters.getParameter ("release");
    if (release == nullptr || parameters.getParameter ("autoRelease") == nullptr)
        return;

    const auto autoReleaseChild = tree.getChildWithProperty (ids::id, "autoRelease");
    auto releaseChild = tree.getChildWithProperty (ids::id, "release");
    if (! autoReleaseChild.isValid() || ! releaseChild.isValid())
        return;

    if ((double) autoReleaseChild[ids::value] >= 0.5
        && release->convertTo0to1 ((float) releaseChild[ids::value]) > 0.0001f)
        releaseChild.setProperty (ids::value, (double) release->convertFrom0to1 (0.0f), nullptr);
}
} // namespace strake
