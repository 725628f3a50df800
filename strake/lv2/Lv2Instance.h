#pragma once

#include "strake/lv2/Lv2MessageLoop.h"
#include "strake/lv2/Lv2PortLayout.h"
#include "strake/lv2/Lv2Product.h"
#include "strake/lv2/Lv2StateKeys.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace strake
{
class StrakeProcessor;

namespace lv2
{
// One instance of the plug-in as an LV2 host runs it: the host's ports wired to a product's
// processor. Control inputs drive the parameters; the enable port bypasses through the
// framework's own click-free bypass; blocks longer than the processor was prepared for run in
// pieces. Nothing on the audio thread locks or allocates.
class Instance : private juce::Timer
{
public:
    Instance (const Product& product, double sampleRate, const LV2_Feature* const* features);
    ~Instance() override;

    bool isValid() const noexcept { return processor != nullptr; }

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void run (uint32_t numSamples) noexcept;
    void deactivate();

    LV2_State_Status store (LV2_State_Store_Function storeFunction, LV2_State_Handle handle,
                            const LV2_Feature* const* features);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                              const LV2_Feature* const* features);

    StrakeProcessor& getProcessor() noexcept { return *processor; }
    const PortLayout& getLayout() const noexcept { return *layout; }
    // The parameter behind each control port, in port order.
    const std::vector<juce::RangedAudioParameter*>& getParameters() const noexcept { return parameters; }

    // Hands the parameter listeners, on the calling thread, the values the control ports set.
    void announceHostChanges();

    static constexpr int largestPiece = 8192;

private:
    void timerCallback() override { announceHostChanges(); }

    void applyControlPorts() noexcept;
    void takePortsAsSeen() noexcept;
    int latencyNow() const noexcept;

    const Product& product;
    MessageLoop messageLoop;
    std::unique_ptr<StrakeProcessor> processor;
    std::unique_ptr<PortLayout> layout;
    std::vector<juce::RangedAudioParameter*> parameters;
    StateKeys keys;
    double rate;
    int pieceSize = 1024;

    std::vector<float*> audioPorts;
    std::vector<const float*> controlPorts;
    const float* enabledPort = nullptr;
    const float* freeWheelingPort = nullptr;
    float* latencyPort = nullptr;

    // The last value read from each control port, NaN before the first: a port whose value
    // differs from it has been moved by the host. After a restore the ports still hold what the
    // host had before, so their values are taken as seen and only a later move counts.
    std::vector<float> seen;
    std::vector<bool> takeAsSeen;
    // Set on the audio thread for a parameter a port moved; cleared where it is announced.
    std::unique_ptr<std::atomic<bool>[]> unannounced;
    std::atomic<bool> anyUnannounced { false };

    juce::AudioBuffer<float> scratch;
    juce::AudioBuffer<float> view;
    std::vector<float> silence;
    juce::MidiBuffer midi;
};
} // namespace lv2
} // namespace strake
