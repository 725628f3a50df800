/*
 * Implements the family's processor base. The constructor builds the buses and a parameter tree
 * with a bypass appended to it. processBlock checks that the processor is prepared, serves any
 * pending reset and any long pause, then cuts oversized blocks into prepared-size pieces. Each
 * piece maps the bus channels, sanitises its input and feeds the dry path, then runs either the
 * product's DSP with Match and bypass mixing or the dry-only bypassed path, and ends with Delta,
 * the declick and the meter. Latency reports from the DSP and parameter changes on the message
 * thread both reach the latency reporter, and parameter gestures become undo transactions written
 * under the tree lock that state save and restore share.
 */
#include "strake/processor/StrakeProcessor.h"

#include "strake/processor/MessageThread.h"
#include "strake/processor/PluginState.h"
#include "strake/processor/SafeText.h"
#include "strake/processor/SampleSanitiser.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace strake
{
namespace
{
// A host reset that comes less than this many milliseconds after the last processed block requests
// a declick, because output was still flowing.
constexpr juce::uint32 declickWindowMs = 100;
// A real-time gap between blocks longer than this is treated as a pause that restarts the DSP and
// the dry path.
constexpr juce::uint32 longPauseMs = 250;

juce::uint32 readClock() noexcept
{
    const auto now = juce::Time::getMillisecondCounter();
    // The 0 from the counter is moved to 1 so that a blockClock of 0 can keep meaning that no
    // block has run yet; callers subtract unsigned values, so the counter's wrap-around does not
    // break the gaps they measure.
    return now == 0 ? 1 : now; // 0 means "never"
}

// Points view at some of the block's channels, never past those the host actually passed.
void referToChannels (juce::AudioBuffer<float>& view, juce::AudioBuffer<float>& buffer, int first, int wanted)
{
    // Example: with four channels, first 2 and wanted 2, this gives 2; with only three channels it
    // gives 1, and a first past the end gives 0 rather than a negative count.
    const auto available = juce::jlimit (0, wanted, buffer.getNumChannels() - first);
    view.setDataToReferTo (buffer.getArrayOfWritePointers() + first, available, buffer.getNumSamples());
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
      abCompare (parameters, treeLock),
      stateIO (parameters, abCompare, treeLock)
{
    // The parameter is found by the id that withBypass added. It is kept even under LV2, where the
    // wrapper is told of no bypass, because isBypassed and toggleBypassCompare read it directly.
    bypassParameter = dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter ("bypass"));
    jassert (bypassParameter != nullptr);
    if (wrapperType != wrapperType_LV2)
        wrapperBypassParameter = bypassParameter;
    // The processor listens to its own parameters so that gestures become undo steps and changes
    // in required latency reach the host.
    addListener (this);
    // Fills busChannels for the layout declared above, so the values exist before any
    // prepareToPlay.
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
        // Under LV2 the sidechain bus starts enabled; elsewhere it is optional and stays off until
        // the host enables it.
        buses = buses.withInput ("Sidechain", juce::AudioChannelSet::stereo(), isLv2);
    }

    return buses;
}

juce::AudioProcessorValueTreeState::ParameterLayout StrakeProcessor::withBypass (
    juce::AudioProcessorValueTreeState::ParameterLayout layout)
{
    // Appended after the product's own parameters, under the id that the constructor looks up.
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
    // Example: mono in with stereo out passes only when allowMonoToStereo is set, while stereo in
    // with mono out never passes; any sidechain must be disabled, mono or stereo.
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
    // JUCE gives the sidechain's first channel because channels follow the input buses in order.
    // With a mono main input it is 1, which is also output channel 1.
    busChannels.sidechainFirst = busChannels.sidechain > 0 ? getChannelIndexInProcessBlockBuffer (true, 1, 0) : 0;
}

void StrakeProcessor::prepareToPlay (double sr, int maximumBlockSize)
{
    // preparing stays set while prepareDsp runs, so any reportLatency call made from there skips
    // the staleness check and is not treated as audible.
    preparing.store (true);
    processorLayoutsChanged();

    // At least 1, so that the piece loop in processBlock always advances.
    preparedBlockSize = juce::jmax (1, maximumBlockSize);
    // The copy is needed only where a mono input feeds a stereo output and the sidechain overlaps
    // output channel 1.
    if (options.allowMonoToStereo)
        sidechainCopy.setSize (2, preparedBlockSize);

    // The dry line is sized for the product's largest latency at this rate and starts in the
    // current bypass and Delta states.
    dryPath.prepare (sr, getMainBusNumOutputChannels(), maximumBlockSize, largestLatency (sr), isBypassed(),
                     deltaOn.load());
    loudnessMatch.prepare (sr);

    blockClock = 0;
    expectedHostPosition = -1;
    preparedRate = sr;

    prepareDsp (sr, maximumBlockSize);

    preparing.store (false);
    prepared.store (true);
    // resetDsp runs after prepared is set. The reset flag is then cleared, so a reset the host
    // asked for during preparation counts as already served.
    resetDsp();

    freshStart = true;
    snapBypass = true;
    resetRequested.store (false);
    dryPath.clearWarmUp();
    // The dry line starts at whatever latency prepareDsp reported, with no glide.
    dryPath.jumpToLatency (cachedLatency);
}

// Until the next prepare, processBlock returns the input unchanged.
void StrakeProcessor::releaseResources() { prepared.store (false); }

// This only flags the reset; processBlock serves it on the audio thread at its next block.
void StrakeProcessor::reset() { resetRequested.store (true); }

double StrakeProcessor::getTailLengthSeconds() const
{
    // The tail equals the reported latency in seconds; for example, 480 samples at 48000 Hz gives
    // 0.01 s.
    return preparedRate > 0.0 ? getLatencySamples() / preparedRate : 0.0;
}

juce::AudioProcessorParameter* StrakeProcessor::getBypassParameter() const { return wrapperBypassParameter; }

void StrakeProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The flag makes isBypassed true for this call only, so a host's own bypass takes the same
    // path as the Bypass parameter.
    const juce::ScopedValueSetter<bool> byHost (bypassedByHost, true);
    processBlock (buffer, midi);
}

bool StrakeProcessor::provideDry (juce::AudioBuffer<float>&, int, int) { return false; }

void StrakeProcessor::processBypassed (juce::AudioBuffer<float>&) {}

void StrakeProcessor::upgradeState (juce::ValueTree&, int) {}

int StrakeProcessor::largestLatency (double) const { return familyLargestLatency; }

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

    // The clock is read once, so every piece of this block sees the same time.
    const auto now = readClock();
    // A plain load first: exchanging every block would be a locked operation for nothing.
    if (resetRequested.load (std::memory_order_relaxed) && resetRequested.exchange (false))
        restartAfterReset (now);

    // The position is read once per block; the pieces derive theirs by adding their offset.
    const auto hostPosition = readHostPosition();
    handleLongPause (hostPosition, now);

    // Output channels with no matching input may hold anything, so they are cleared before the
    // mono-to-stereo copy and the DSP write into them.
    for (auto c = getTotalNumInputChannels(); c < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, numSamples);

    // Example: prepared for 512, a block of 1200 runs as pieces of 512, 512 and 176, at host
    // positions p, p+512 and p+1024 while the transport plays.
    if (numSamples <= preparedBlockSize)
        return processPiece (buffer, hostPosition, now);

    // A host that sends more than it prepared us for (some do, in offline bounces) gets the
    // block worked through in prepared-size pieces, exactly as if it had sent those: nothing
    // on the audio thread grows to fit.
    for (int offset = 0; offset < numSamples; offset += preparedBlockSize)
    {
        pieceView.setDataToReferTo (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), offset,
                                    juce::jmin (preparedBlockSize, numSamples - offset));
        processPiece (pieceView, hostPosition >= 0 ? hostPosition + offset : -1, now);
    }
}

void StrakeProcessor::processPiece (juce::AudioBuffer<float>& buffer, juce::int64 hostPosition, juce::uint32 now)
{
    const auto numSamples = buffer.getNumSamples();
    // The main view covers the output bus's channels, cut to as many as the host passed.
    referToChannels (mainView, buffer, 0, busChannels.mainOutput);
    auto& main = mainView;
    // When the product does not read the sidechain this block, it is neither copied, sanitised nor
    // handed over.
    auto* sidechain = usesSidechain() ? takeSidechainView (buffer) : nullptr;

    if (busChannels.mainInput == 1 && main.getNumChannels() == 2)
    {
        // The sidechain shares buffer channels with output channel 1: keep a copy first.
        if (sidechain != nullptr)
        {
            for (int c = 0; c < juce::jmin (2, sidechain->getNumChannels()); ++c)
                sidechainCopy.copyFrom (c, 0, *sidechain, c, 0, numSamples);
            sidechainView.setDataToReferTo (sidechainCopy.getArrayOfWritePointers(),
                                            juce::jmin (2, sidechain->getNumChannels()), numSamples);
            sidechain = &sidechainView;
        }
        // This duplicates the mono input into the second output channel. It must come after the
        // sidechain copy, because the write overwrites the channel that the sidechain shares.
        main.copyFrom (1, 0, main, 0, 0, numSamples);
    }

    // Sanitising comes before the dry path stores the input, so dry, Delta and Match all see the
    // cleaned signal.
    sanitise (main);
    if (sidechain != nullptr)
        sanitise (*sidechain);

    // When bypass is to take effect without a glide, the dry line moves straight to the latency
    // the product requires, so the bypassed output is aligned from its first sample.
    if (snapBypass && isBypassed())
    {
        const auto latency = requiredLatency();
        if (latency >= 0)
            dryPath.jumpToLatency (latency);
    }

    dryPath.push (main, numSamples);
    // snapBypass is used up here, so only the first piece after it was set switches bypass
    // instantly.
    dryPath.setBypassed (isBypassed(), std::exchange (snapBypass, false));

    if (dryPath.isFullyBypassed())
        processFullyBypassed (main, numSamples);
    else
        processActive (main, sidechain, numSamples);

    // Delta and the declick apply on both paths, after the effect or the dry signal is final.
    dryPath.applyDelta (main, numSamples, deltaOn.load());
    dryPath.applyDeclick (main, numSamples);
    finishBlock (main, numSamples, hostPosition, now);
}

void StrakeProcessor::restartAfterReset (juce::uint32 now)
{
    // This is the same restart as after a long pause, except that snapBypass is always set.
    dryPath.restart (cachedLatency);
    resetDsp();
    freshStart = true;
    snapBypass = true;
    dryPath.clearWarmUp();

    // blockClock 0 means no block has run yet. Otherwise a recent block means the output was
    // audible, so the restart is declicked.
    if (blockClock != 0 && now - blockClock < declickWindowMs)
        dryPath.requestDeclick();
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
    // Example at 48000 Hz after a 1000 ms gap: elapsed is 48000 samples and the tolerance is 4800
    // + 7200 = 12000. A host that advanced by 36000 to 60000 samples counts as continuous; a
    // stopped transport (-1) or a jump elsewhere does not.
    const auto continuous = hostPosition >= 0 && expectedHostPosition >= 0
                            && elapsed * 0.1 + preparedRate * 0.15
                                   >= std::abs ((double) (hostPosition - expectedHostPosition) - elapsed);

    dryPath.restart (cachedLatency);
    resetDsp();
    freshStart = true;
    dryPath.clearWarmUp();
    // A continuous gap keeps the bypass glide, while a jump snaps to the bypass state.
    snapBypass = ! continuous;

    // Only while the effect is on is the dry path told to jump straight to the effect.
    if (continuous && ! isBypassed())
        dryPath.jumpToEffect();
}

juce::AudioBuffer<float>* StrakeProcessor::takeSidechainView (juce::AudioBuffer<float>& buffer)
{
    if (busChannels.sidechain == 0)
        return nullptr;

    referToChannels (sidechainView, buffer, busChannels.sidechainFirst, busChannels.sidechain);
    // A host that passed too few channels yields null, so the DSP never receives an empty
    // sidechain.
    return sidechainView.getNumChannels() > 0 ? &sidechainView : nullptr;
}

void StrakeProcessor::processActive (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain,
                                     int numSamples)
{
    // processDsp may call reportLatency and change cachedLatency; the dry path then learns of the
    // change together with whether this block is leaving bypass.
    const auto comingBackFromBypass = dryPath.beginActiveBlock (freshStart, cachedLatency);

    const auto latencyBefore = cachedLatency;
    processDsp (main, sidechain);
    if (cachedLatency != latencyBefore)
        dryPath.latencyChanged (cachedLatency, comingBackFromBypass);

    // freshStart is cleared only after processDsp, so isFreshStart reads true for the product
    // during its first active block.
    if (std::exchange (freshStart, false))
        dryPath.startActive();

    const auto channels = dryPath.channelsFor (main);
    if (provideDry (dryPath.substitute(), channels, numSamples))
        dryPath.blendSubstitute (channels, numSamples);

    // Asked first, so that an idle Match does not make the dry signal be read.
    const auto match = matchOn.load();
    if (! loudnessMatch.isIdle (match))
        loudnessMatch.process (dryPath.dryChannels(), main.getArrayOfWritePointers(), channels, numSamples, match);

    // Match acts on the effect before the bypass mixing blends in the dry signal.
    dryPath.mixBypass (main, numSamples);
    dryPath.endActiveBlock (numSamples);
}

void StrakeProcessor::processFullyBypassed (juce::AudioBuffer<float>& main, int numSamples)
{
    // With the DSP idle, the dry line glides to the product's required latency by itself, clamped
    // to what the line can hold.
    const auto latency = requiredLatency();
    if (latency >= 0)
    {
        const auto target = dryPath.clampLatency (latency);
        dryPath.glideToLatency (target);

        // The product's DSP, which reports latency, is not running: the host must still hear
        // of a change, or its compensation and the dry path disagree.
        if (target != getLatencySamples())
            latencyReporter.report (target);
    }

    // The output is the delayed dry signal, which the product may then alter through
    // processBypassed.
    dryPath.copyDryTo (main, numSamples);
    processBypassed (main);

    // Set so that the next active block starts the DSP as new.
    freshStart = true;
    dryPath.endBypassedBlock();
}

void StrakeProcessor::finishBlock (juce::AudioBuffer<float>& main, int numSamples, juce::int64 hostPosition,
                                   juce::uint32 now)
{
    // A zero-length block leaves the clock and the last output untouched, so it can neither start
    // nor end a pause.
    if (numSamples >= 1)
    {
        dryPath.keepLastOutput (main, numSamples);
        blockClock = now;
    }

    // This is the position the next block should carry if the transport runs on. It is -1 when the
    // transport is stopped or unknown, which handleLongPause reads as not continuous.
    expectedHostPosition = hostPosition >= 0 ? hostPosition + numSamples : -1;
    outputMeter.addBlock (main.getArrayOfReadPointers(), main.getNumChannels(), numSamples);
}

//==============================================================================
juce::int64 StrakeProcessor::readHostPosition()
{
    // Only a playing transport gives a position; anything else returns -1.
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (position->getIsPlaying())
                if (const auto samples = position->getTimeInSamples())
                    return *samples;
    return -1;
}

void StrakeProcessor::reportLatency (int samples)
{
    if (samples != cachedLatency)
    {
        cachedLatency = dryPath.clampLatency (samples);
        // The second argument is false during prepare and whenever the dry path says the change
        // would not be heard.
        dryPath.followLatency (cachedLatency, ! preparing.load() && dryPath.isAudible (cachedLatency, deltaOn.load()));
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
    // Changes from other threads are ignored here; only message-thread edits record undo values
    // and push latency.
    if (! isMessageThread())
        return;

    recordGestureValue (parameterIndex, newValue);

    // Before or during prepare, the latency is set by prepareDsp's own reports.
    if (! prepared.load() || preparing.load())
        return;

    // A parameter that changes the required latency reaches the host at once, even while the DSP
    // is bypassed or between blocks.
    const auto required = requiredLatency();
    if (required >= 0 && required != getLatencySamples())
        latencyReporter.report (required);
}

void StrakeProcessor::setMatch (bool shouldBeOn) noexcept
{
    matchOn.store (shouldBeOn);
    // Choosing Match directly ends any compare, so a later end of compare does not restore the
    // earlier Match.
    compareOn = false;
}

bool StrakeProcessor::toggleBypassCompare()
{
    const auto startCompare = ! compareOn;

    if (startCompare)
    {
        // Starting a compare remembers Match and turns it on; ending the compare restores the
        // remembered value.
        matchBeforeCompare = matchOn.load();
        compareOn = true;
        matchOn.store (true);
    }
    else
    {
        compareOn = false;
        matchOn.store (matchBeforeCompare);
    }

    // The gesture lets the host record one edit, and through this processor's own listener it
    // opens an undo transaction.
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
    // Each pass either runs the edit, drops it during a restore, or yields and retries while a
    // save holds the lock; blocking on the lock instead could deadlock against the restore.
    for (;;)
    {
        const juce::ScopedTryLock sl (treeLock);
        if (sl.isLocked())
            return edit();
        if (stateIO.isRestoring())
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
    // Example: gestures on A and then on B share one transaction, while a second begin on A while
    // A is still open starts a new one.
    const auto alreadyOpen = std::find (openGestures.begin(), openGestures.end(), parameterIndex) != openGestures.end();
    if (! insideOneStepEdit && (openGestures.empty() || alreadyOpen))
    {
        // A gesture that begins while others are open joins their undo step.
        openGestures.clear();
        editTreeFromParameterCallback ([this] { undoManager.beginNewTransaction(); });
    }
    // Pushed even inside a preset load or an A/B switch, so values moved under those gestures are
    // still written into the tree.
    openGestures.push_back (parameterIndex);
}

void StrakeProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    // std::remove drops every entry for the index, including duplicates pushed by repeated begins.
    if (isMessageThread())
        openGestures.erase (std::remove (openGestures.begin(), openGestures.end(), parameterIndex), openGestures.end());
}

void StrakeProcessor::recordGestureValue (int parameterIndex, float newValue)
{
    // Only values moved inside an open gesture are written, so changes outside gestures leave the
    // undo history alone.
    if (std::find (openGestures.begin(), openGestures.end(), parameterIndex) == openGestures.end())
        return;

    // Parameters that are not ranged are skipped, because the tree holds plain values converted
    // through the range.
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
    // Returns 1.0 when the tree holds no stored scale yet.
    return (float) parameters.state.getProperty (ids::uiScale, 1.0f);
}

void StrakeProcessor::setUiScale (float scale)
{
    const juce::ScopedLock sl (treeLock);
    // Passing no undo manager keeps scale changes out of the undo history.
    parameters.state.setProperty (ids::uiScale, scale, nullptr);
}

bool StrakeProcessor::undo()
{
    const juce::ScopedLock sl (treeLock);
    // Held under the tree lock so that an undo cannot interleave with a host's save or restore.
    return undoManager.undo();
}

bool StrakeProcessor::redo()
{
    const juce::ScopedLock sl (treeLock);
    return undoManager.redo();
}

void StrakeProcessor::getStateInformation (juce::MemoryBlock& destination) { stateIO.write (destination); }

void StrakeProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The callback lets the product upgrade an older tree before it becomes live.
    stateIO.read (data, sizeInBytes, [this] (juce::ValueTree& tree, int fromVersion) { upgradeState (tree, fromVersion); });
}
} // namespace strake
