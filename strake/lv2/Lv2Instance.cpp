/*
 * Runs one LV2 instance of a product's processor. The constructor creates the processor as an LV2
 * plug-in, finds the parameter behind each control port in the product's order and sizes every
 * buffer up front. connect records the host's pointers, and run reads moved control ports into the
 * parameters, then processes the block in pieces through a scratch copy, with the enable port as
 * bypass, and reports latency. Moves from ports are flagged atomically on the audio thread and
 * announced to listeners by the timer, or just before a save. State is stored as base64 text of
 * the processor's state, and after a restore the ports' current values count as already seen.
 */
#include "strake/lv2/Lv2Instance.h"

#include "strake/processor/StrakeProcessor.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace strake::lv2
{
namespace
{
// The block length the host announces through its options (the largest, else the usual one);
// 0 when it says nothing we can read.
int announcedBlockLength (const LV2_Feature* const* features, const LV2_URID_Map* urids)
{
    // Without the options feature or a URID map, no option can be read, so the caller's fallback
    // applies.
    const auto* options = static_cast<const LV2_Options_Option*> (findFeature (features, LV2_OPTIONS__options));
    if (options == nullptr || urids == nullptr)
        return 0;

    // Each comparison maps its URI again; this only runs from the constructor.
    const auto id = [urids] (const char* uri) { return urids->map (urids->handle, uri); };
    // Int, Long and Float values are read only when their size matches. Anything else counts as 0,
    // which means nothing was announced. Floats truncate, so 511.9 becomes 511.
    const auto asInt = [&] (const LV2_Options_Option& option) -> long {
        if (option.value == nullptr)
            return 0;
        if (option.type == id (LV2_ATOM__Int) && option.size == sizeof (int32_t))
            return *static_cast<const int32_t*> (option.value);
        if (option.type == id (LV2_ATOM__Long) && option.size == sizeof (int64_t))
            return (long) *static_cast<const int64_t*> (option.value);
        if (option.type == id (LV2_ATOM__Float) && option.size == sizeof (float))
            return (long) *static_cast<const float*> (option.value);
        return 0;
    };

    long largest = 0, nominal = 0;
    // The options array ends at an entry whose key is 0.
    for (const auto* option = options; option->key != 0; ++option)
    {
        if (option->key == id (LV2_BUF_SIZE__maxBlockLength))
            largest = asInt (*option);
        else if (option->key == id (LV2_BUF_SIZE__nominalBlockLength))
            nominal = asInt (*option);
    }
    // With max 4096 and nominal 512 the result is 4096. With no max and nominal 512 it is 512.
    // With neither it is 0.
    return (int) (largest > 0 ? largest : nominal);
}

// The wrapper type is put back to undefined right after creation, so the setting applies only to
// this one processor.
StrakeProcessor* createAsLv2 (const Product& product)
{
    // The processor lays out its buses for the format it runs in: LV2's ports are fixed.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_LV2;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    auto* made = product.createProcessor();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return made;
}
} // namespace

Instance::Instance (const Product& productToRun, double sampleRate, const LV2_Feature* const* features)
    : product (productToRun), rate (sampleRate)
{
    const auto* urids = static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map));
    // If mapping fails here, store and restore try again with their own features.
    keys.map (urids, product.uri);

    processor.reset (createAsLv2 (product));
    if (processor == nullptr)
        return;
    // The layout lists the default layout of every bus, so every bus is enabled to make the
    // processor's channels match those ports.
    processor->enableAllBuses();

    layout = std::make_unique<PortLayout> (*processor, product.numParameters);
    // A parameter id the processor lacks leaves the instance invalid, and instantiate then returns
    // nullptr.
    for (size_t p = 0; p < product.numParameters; ++p)
    {
        auto* parameter = processor->getParameterTree().getParameter (product.parameters[p].id);
        if (parameter == nullptr)
        {
            processor.reset();
            return;
        }
        parameters.push_back (parameter);
    }

    // A host that announces nothing still gets any block length, in pieces of this size.
    const auto announced = announcedBlockLength (features, urids);
    // An announced 4096 gives 4096, 16384 is clamped to 8192, and no announcement gives 1024. run
    // never hands the processor more than this.
    pieceSize = juce::jlimit (1, largestPiece, announced > 0 ? announced : 1024);

    // Processing happens in place in one buffer, so it needs as many channels as the wider of the
    // two sides.
    const auto channels = (int) juce::jmax (layout->numAudioInputs(), layout->numAudioOutputs());
    scratch.setSize (channels, pieceSize);
    // Silence spans a whole piece, so an unconnected input can be copied at any piece length.
    silence.assign ((size_t) pieceSize, 0.0f);
    audioPorts.assign (layout->audio.size(), nullptr);
    controlPorts.assign (product.numParameters, nullptr);
    // NaN equals nothing, so the first finite value read from each port counts as a move.
    seen.assign (product.numParameters, std::numeric_limits<float>::quiet_NaN());
    takeAsSeen.assign (product.numParameters, false);
    // Each flag starts false.
    unannounced = std::make_unique<std::atomic<bool>[]> (product.numParameters);

    // The rate and piece size are set before the first activate calls prepareToPlay.
    processor->setRateAndBufferSizeDetails (rate, pieceSize);
    startTimer (30);
}

Instance::~Instance()
{
    stopTimer();
    processor.reset();
}

// Ports are numbered audio inputs, audio outputs, controls, enable, free-wheeling, latency. A
// number past those is ignored.
void Instance::connect (uint32_t port, void* data) noexcept
{
    if (port < audioPorts.size())
        audioPorts[port] = static_cast<float*> (data);
    else if (port >= layout->firstControl && port < layout->enabled)
        controlPorts[port - layout->firstControl] = static_cast<const float*> (data);
    else if (port == layout->enabled)
        enabledPort = static_cast<const float*> (data);
    else if (port == layout->freeWheeling)
        freeWheelingPort = static_cast<const float*> (data);
    else if (port == layout->latency)
        latencyPort = static_cast<float*> (data);
}

void Instance::activate()
{
    // The processor is prepared for the piece size, not the host's block length, since run never
    // passes more.
    processor->prepareToPlay (rate, pieceSize);
    if (latencyPort != nullptr)
        *latencyPort = (float) latencyNow();
}

void Instance::deactivate() { processor->releaseResources(); }

void Instance::run (uint32_t numSamples) noexcept
{
    applyControlPorts();

    // A free-wheeling value above 0.5 means offline rendering.
    processor->setNonRealtime (freeWheelingPort != nullptr && *freeWheelingPort > 0.5f);
    // An unconnected enable port leaves the plug-in enabled.
    const auto bypassed = enabledPort != nullptr && *enabledPort <= 0.5f;

    const auto inputs = layout->numAudioInputs(), outputs = layout->numAudioOutputs();
    for (uint32_t done = 0; done < numSamples;)
    {
        // A 3000-sample block with pieces of 1024 runs as 1024, 1024 and 952.
        const auto length = (int) std::min<uint32_t> (numSamples - done, (uint32_t) pieceSize);
        // The processor works in place; hosts may hand the same buffer as an input and an
        // output, so the block goes through a copy. An input left unconnected is silence.
        for (size_t c = 0; c < inputs; ++c)
        {
            const auto* source = audioPorts[c] != nullptr ? audioPorts[c] + done : silence.data();
            std::memcpy (scratch.getWritePointer ((int) c), source, (size_t) length * sizeof (float));
        }
        // The view refers to scratch with this piece's length, so nothing is allocated per piece.
        view.setDataToReferTo (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), length);

        if (bypassed)
            processor->processBlockBypassed (view, midi);
        else
            processor->processBlock (view, midi);

        // Processor channel c goes to audio port inputs + c. Unconnected outputs are skipped.
        for (size_t c = 0; c < outputs; ++c)
            if (auto* destination = audioPorts[inputs + c])
                std::memcpy (destination + done, scratch.getReadPointer ((int) c), (size_t) length * sizeof (float));
        done += (uint32_t) length;
    }

    if (latencyPort != nullptr)
        *latencyPort = (float) latencyNow();
}

// Only a port whose value differs from the last one read moves its parameter, so a host holding a
// port steady never overrides an edit made inside the plug-in.
void Instance::applyControlPorts() noexcept
{
    auto moved = false;
    for (size_t p = 0; p < controlPorts.size(); ++p)
    {
        const auto* port = controlPorts[p];
        if (port == nullptr)
            continue;
        const auto value = *port;
        // A port connected after a restore has its first value recorded and then compared, so it
        // does not count as a move.
        if (takeAsSeen[p])
        {
            takeAsSeen[p] = false;
            seen[p] = value;
        }
        // A non-finite value is neither applied nor recorded, so the next finite value still
        // counts.
        if (value == seen[p] || ! std::isfinite (value))
            continue;
        seen[p] = value;

        const auto& row = product.parameters[p];
        auto& parameter = *parameters[p];
        // The value is clamped to the row's range first: with min 0 and max 10, a port reading 12
        // sets the parameter to 10.
        const auto normalised = parameter.convertTo0to1 (juce::jlimit (row.min, row.max, value));
        // A value equal to the parameter's, such as one the editor just wrote to the host, flags
        // nothing.
        if (normalised != parameter.getValue())
        {
            // The parameter's own value, which the DSP reads, without its listeners: they lock,
            // and they hear of it on the message thread.
            static_cast<juce::AudioProcessorParameter&> (parameter).setValue (normalised);
            // The relaxed per-parameter flags are published by the release store of anyUnannounced
            // below.
            unannounced[p].store (true, std::memory_order_relaxed);
            moved = true;
        }
    }
    if (moved)
        anyUnannounced.store (true, std::memory_order_release);
}

void Instance::takePortsAsSeen() noexcept
{
    // Hosts do not run the plug-in while they restore it, so the audio thread's record can be
    // written here. A port not connected yet takes whatever it first holds as seen.
    for (size_t p = 0; p < controlPorts.size(); ++p)
    {
        // A port not yet connected is marked to take its first value as seen.
        takeAsSeen[p] = controlPorts[p] == nullptr;
        if (controlPorts[p] != nullptr)
            seen[p] = *controlPorts[p];
    }
}

void Instance::announceHostChanges()
{
    // The acquire pairs with run's release, so the per-parameter flags set before it are visible
    // here. Exchanging each flag announces every move once, even when the timer and store race.
    if (! anyUnannounced.exchange (false, std::memory_order_acquire))
        return;
    for (size_t p = 0; p < parameters.size(); ++p)
        if (unannounced[p].exchange (false, std::memory_order_relaxed))
            parameters[p]->sendValueChangedMessageToListeners (parameters[p]->getValue());
}

int Instance::latencyNow() const noexcept
{
    // What the product needs now, as its processor will report it within a message-thread tick.
    const auto required = processor->requiredLatency();
    // A requirement of 300 with a largest latency of 256 reports 256. A negative requirement falls
    // back to the latency the processor reports.
    return required >= 0 ? juce::jmin (required, processor->largestLatency (rate)) : processor->getLatencySamples();
}

LV2_State_Status Instance::store (LV2_State_Store_Function storeFunction, LV2_State_Handle handle,
                                  const LV2_Feature* const* features)
{
    // The URIDs may not have been mapped at construction, so the state call's own map is tried
    // first.
    if (! keys.isMapped() && ! keys.map (static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map)), product.uri))
        return LV2_STATE_ERR_NO_FEATURE;

    // A port's move the listeners have not heard of yet would be missing from the saved tree.
    announceHostChanges();
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    const auto text = block.toBase64Encoding();
    return storeFunction (handle, keys.state, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, keys.string,
                          LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Instance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                    const LV2_Feature* const* features)
{
    if (! keys.isMapped() && ! keys.map (static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map)), product.uri))
        return LV2_STATE_ERR_NO_FEATURE;

    size_t size = 0;
    uint32_t type = 0, flags = 0;
    // A null result means the state has no such property.
    if (const auto* text = static_cast<const char*> (retrieve (handle, keys.state, &size, &type, &flags)))
    {
        // Both string and chunk types are accepted as text.
        if (type != keys.string && type != keys.chunk)
            return LV2_STATE_ERR_BAD_TYPE;
        juce::MemoryBlock block;
        // strnlen keeps the read within the size the host gave, even if the text has no
        // terminating null.
        if (! block.fromBase64Encoding (juce::String::fromUTF8 (text, (int) strnlen (text, size))))
            return LV2_STATE_ERR_UNKNOWN;
        processor->setStateInformation (block.getData(), (int) block.getSize());
        // The ports still hold the host's earlier values. Taking them as seen stops the next run
        // from overwriting what was just restored.
        takePortsAsSeen();
        return LV2_STATE_SUCCESS;
    }

    // The 1.0.12 bundle's only program was the defaults' "Default", which changed nothing.
    if (retrieve (handle, keys.program, &size, &type, &flags) != nullptr)
        return LV2_STATE_SUCCESS;
    // State with neither property is reported as missing.
    return LV2_STATE_ERR_NO_PROPERTY;
}
} // namespace strake::lv2
