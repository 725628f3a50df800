// The built LV2 hosted through lilv alone, as a plain Linux host runs it: audio and control ports
// wired by symbol, events in and out through the atom ports. What the plug-in sends on its event
// port is read back, the way a host would show it.
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int latency = 96;
const std::string pluginUri = "https://ferrin.engineering/plugins/pallix-gate";

class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto found = ids.emplace (uri, (LV2_URID)ids.size() + 1);
        return found.first->second;
    }

    LV2_URID_Map feature{this, [] (LV2_URID_Map_Handle self, const char* uri)
                         { return static_cast<UridMap*> (self)->map (uri); }};

private:
    std::map<std::string, LV2_URID> ids;
};

class LilvHostedGate
{
public:
    LilvHostedGate()
    {
        const auto bundle = juce::File (PALLIX_LV2_BINARY).getParentDirectory().getFullPathName() + "/";
        auto* bundleUri = lilv_new_file_uri (world, nullptr, bundle.toRawUTF8());
        lilv_world_load_bundle (world, bundleUri);
        lilv_node_free (bundleUri);

        auto* uri = lilv_new_uri (world, pluginUri.c_str());
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        if (plugin == nullptr)
            return;

        instance = lilv_plugin_instantiate (plugin, rate, features.data());
        if (instance == nullptr)
            return;

        for (int i = 0; i < 4; ++i)
            connect ("audio_in_" + std::to_string (i + 1), input[(size_t)i].data());
        for (int i = 0; i < 2; ++i)
            connect ("audio_out_" + std::to_string (i + 1), output[(size_t)i].data());
        connect ("in", eventsIn.data());
        connect ("out", eventsOut.data());
        connect ("latency", &reportedLatency);
        connect ("freeWheeling", &freeWheeling);
        connect ("enabled", &enabled);
        lilv_instance_activate (instance);
    }

    ~LilvHostedGate()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        lilv_world_free (world);
    }

    bool isRunning() const { return instance != nullptr; }

    // Queues a parameter change for the next block, as a host's generic controls send it.
    void setParameter (const char* id, float plainValue) { pending.push_back ({id, plainValue}); }

    // One block: `source` gives the main input at each sample index; the key stays silent.
    // Returns the parameter events the plug-in sent back.
    template <typename Source> int runBlock (Source&& source)
    {
        for (int i = 0; i < blockSize; ++i, ++position)
            input[0][(size_t)i] = input[1][(size_t)i] = source (position);

        writeEvents();
        auto* sent = reinterpret_cast<LV2_Atom_Sequence*> (eventsOut.data());
        sent->atom = {(uint32_t)eventsOut.size(), urids.map (LV2_ATOM__Chunk)};
        lilv_instance_run (instance, blockSize);

        int parameterEvents = 0;
        if (sent->atom.type == urids.map (LV2_ATOM__Sequence))
            LV2_ATOM_SEQUENCE_FOREACH (sent, event)
            {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
                if (lv2_atom_forge_is_object_type (&forge, event->body.type) &&
                    object->body.otype == urids.map (LV2_PATCH__Set))
                    ++parameterEvents;
            }
        return parameterEvents;
    }

    const float* left() const { return output[0].data(); }
    long samplesRun() const { return position; }

    float enabled = 1.0f;
    float reportedLatency = -1.0f;

private:
    void connect (const std::string& symbol, void* data)
    {
        auto* node = lilv_new_string (world, symbol.c_str());
        const auto* port = lilv_plugin_get_port_by_symbol (plugin, node);
        lilv_node_free (node);
        ASSERT_NE (port, nullptr) << symbol;
        lilv_instance_connect_port (instance, lilv_port_get_index (plugin, port), data);
    }

    void writeEvents()
    {
        lv2_atom_forge_set_buffer (&forge, eventsIn.data(), eventsIn.size());
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& change : pending)
        {
            const auto property = pluginUri + ":" + change.id;
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.map (property.c_str()));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, change.value);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);
        pending.clear();
    }

    struct Change
    {
        const char* id;
        float value;
    };

    UridMap urids;
    LV2_Atom_Forge forge = [this]
    {
        LV2_Atom_Forge initialised;
        lv2_atom_forge_init (&initialised, &urids.feature);
        return initialised;
    }();
    int32_t maxBlock = blockSize;
    std::array<LV2_Options_Option, 2> options{{{LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength),
                                                sizeof (int32_t), urids.map (LV2_ATOM__Int), &maxBlock},
                                               {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}}};
    LV2_Feature mapFeature{LV2_URID__map, &urids.feature};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, options.data()};
    LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    std::array<const LV2_Feature*, 4> features{&mapFeature, &optionsFeature, &boundedFeature, nullptr};

    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;

    std::array<std::array<float, blockSize>, 4> input{};
    std::array<std::array<float, blockSize>, 2> output{};
    alignas (8) std::array<uint8_t, 8192> eventsIn{};
    alignas (8) std::array<uint8_t, 65536> eventsOut{};
    float freeWheeling = 0.0f;
    std::vector<Change> pending;
    long position = 0;
};

float tone (long n)
{
    return 0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double)n / rate);
}
} // namespace

// Every block JUCE's LV2 client used to write the enable port into the bypass parameter, and so
// sent the host a parameter event every block. Steady audio, enabled or bypassed by the host,
// is silent on the event port.
TEST (LilvHostedGate, SteadyAudioSendsTheHostNoParameterEvents)
{
    LilvHostedGate gate;
    ASSERT_TRUE (gate.isRunning());

    for (const auto enabled : {1.0f, 0.0f})
    {
        SCOPED_TRACE (enabled > 0.5f ? "enabled" : "bypassed by the host");
        gate.enabled = enabled;
        int events = 0;
        for (int block = 0; block < 1000; ++block)
            events += gate.runBlock (tone);
        EXPECT_EQ (events, 0);
        EXPECT_EQ (gate.reportedLatency, (float)latency);
    }
}

// The gate held shut by a silent key leaves the tone 40 dB down; the host's enable port and the
// Bypass parameter each bring back the dry tone, aligned with the lookahead, without a step on
// the way in or out.
TEST (LilvHostedGate, EnablePortAndBypassParameterEachBypassClickFree)
{
    struct Case
    {
        const char* name;
        std::function<void (LilvHostedGate&, bool bypass)> set;
    };
    const Case cases[] = {
        {"enable port", [] (LilvHostedGate& gate, bool bypass) { gate.enabled = bypass ? 0.0f : 1.0f; }},
        {"Bypass parameter",
         [] (LilvHostedGate& gate, bool bypass) { gate.setParameter ("bypass", bypass ? 1.0f : 0.0f); }},
    };
    // A sample-to-sample step larger than the tone's own steepest one is a click.
    const auto steepest = 0.5f * juce::MathConstants<float>::twoPi * 1000.0f / (float)rate;

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        LilvHostedGate gate;
        ASSERT_TRUE (gate.isRunning());
        gate.setParameter ("externalSc", 1.0f);

        float largestStep = 0.0f, previous = 0.0f;
        // Runs a quarter second; says how far the last block is from the tone delayed by the lookahead.
        const auto run = [&]
        {
            float distance = 0.0f;
            for (int block = 0; block < (int)rate / 4 / blockSize; ++block)
            {
                gate.runBlock (tone);
                distance = 0.0f;
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto sample = gate.left()[i];
                    largestStep = std::max (largestStep, std::abs (sample - previous));
                    previous = sample;
                    distance =
                        std::max (distance, std::abs (sample - tone (gate.samplesRun() - blockSize + i - latency)));
                }
            }
            return distance;
        };

        EXPECT_GT (run(), 0.45f) << "the silent key holds the gate shut";
        test.set (gate, true);
        EXPECT_LT (run(), 1.0e-4f) << "bypassed: the dry tone, delayed by the lookahead";
        test.set (gate, false);
        EXPECT_GT (run(), 0.45f) << "active again";
        EXPECT_LT (largestStep, steepest * 1.1f);
        EXPECT_EQ (gate.reportedLatency, (float)latency);
    }
}
