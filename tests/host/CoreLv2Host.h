#pragma once

// A small LV2 host on lilv that offers only what it is told to: nothing, urid:map, or map with
// a block-length option (as an atom:Int of 4 bytes, or of 8 as Audacity sends it). It wires
// every port by symbol, keeps every control value in a field of its own, and saves and restores
// state through lilv, as the simplest Linux hosts do.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corehost
{
enum class Offer
{
    nothing,
    mapOnly,
    mapAndBlockLength,
    mapAndWideBlockLength // the option's atom:Int 8 bytes long, as Audacity 3.2 sends it
};

class Urids
{
public:
    LV2_URID map (const char* uri)
    {
        const auto found = ids.emplace (uri, (LV2_URID) ids.size() + 1);
        if (found.second)
            names.push_back (uri);
        return found.first->second;
    }
    const char* unmap (LV2_URID id) const { return id >= 1 && id <= names.size() ? names[id - 1].c_str() : nullptr; }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<Urids*> (self)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle self, LV2_URID id) { return static_cast<Urids*> (self)->unmap (id); } };

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> names;
};

class Host
{
public:
    // `bundle` is the plug-in's bundle folder; `largestBlock` the most run() is ever asked for.
    Host (const std::string& bundle, const std::string& uri, double sampleRate, Offer offer, int largestBlock = 16384)
        : rate (sampleRate), capacity (largestBlock)
    {
        auto* bundleUri = lilv_new_file_uri (world, nullptr, (bundle + "/").c_str());
        lilv_world_load_bundle (world, bundleUri);
        lilv_node_free (bundleUri);
        auto* pluginUri = lilv_new_uri (world, uri.c_str());
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);
        lilv_node_free (pluginUri);
        if (plugin == nullptr)
            return;

        options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength),
                       offer == Offer::mapAndWideBlockLength ? (uint32_t) sizeof (int64_t) : (uint32_t) sizeof (int32_t),
                       urids.map (LV2_ATOM__Int), &announcedBlock };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        if (offer != Offer::nothing)
            features.push_back (&mapFeature);
        if (offer == Offer::mapAndBlockLength || offer == Offer::mapAndWideBlockLength)
            features.push_back (&optionsFeature);
        features.push_back (nullptr);

        instance = lilv_plugin_instantiate (plugin, rate, features.data());
        if (instance == nullptr)
            return;
        connectAll();
        lilv_instance_activate (instance);
    }

    ~Host()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        lilv_world_free (world);
    }

    bool isRunning() const { return instance != nullptr; }
    LV2_Handle handle() const { return lilv_instance_get_handle (instance); }
    const LV2_Feature* map() const { return &mapFeature; }
    // The index of a port by symbol, as a UI host addresses it.
    uint32_t portIndex (const std::string& symbol) const
    {
        auto* node = lilv_new_string (world, symbol.c_str());
        const auto* port = lilv_plugin_get_port_by_symbol (plugin, node);
        lilv_node_free (node);
        return port != nullptr ? lilv_port_get_index (plugin, port) : UINT32_MAX;
    }

    // The value the host holds for a control port, by symbol.
    float& control (const std::string& symbol) { return controls.at (symbol); }
    float latency() { return control ("latency"); }

    // Runs `numSamples` (at most the capacity): `input(channel, index)` gives the four inputs
    // (the key is channels 2 and 3); the outputs are kept for `output`.
    template <typename Source>
    void run (int numSamples, Source&& input)
    {
        for (size_t c = 0; c < audioIn.size(); ++c)
            for (int i = 0; i < numSamples; ++i)
                audioIn[c][(size_t) i] = input ((int) c, position + i);
        lilv_instance_run (instance, (uint32_t) numSamples);
        position += numSamples;
    }

    const float* output (int channel) const { return audioOut[(size_t) channel].data(); }
    long samplesRun() const { return position; }

    // The plug-in's state as lilv writes it into a session, and back.
    std::string saveState()
    {
        auto* state = lilv_state_new_from_instance (plugin, instance, &urids.mapFeature, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                                    features.data());
        auto* text = lilv_state_to_string (world, &urids.mapFeature, &urids.unmapFeature, state, "urn:pallix:state", nullptr);
        std::string saved = text != nullptr ? text : "";
        std::free (text);
        lilv_state_free (state);
        return saved;
    }

    // Restores the state only: the control values this host holds stay as they are.
    bool restoreState (const std::string& saved)
    {
        auto* state = lilv_state_new_from_string (world, &urids.mapFeature, saved.c_str());
        return restore (state);
    }

    bool restoreStateFile (const std::string& path)
    {
        auto* state = lilv_state_new_from_file (world, &urids.mapFeature, nullptr, path.c_str());
        return restore (state);
    }

private:
    bool restore (LilvState* state)
    {
        if (state == nullptr)
            return false;
        lilv_state_restore (state, instance, nullptr, nullptr, 0, features.data());
        lilv_state_free (state);
        return true;
    }

    void connectAll()
    {
        const auto ports = lilv_plugin_get_num_ports (plugin);
        std::vector<float> minimum (ports), maximum (ports), defaults (ports);
        lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), defaults.data());
        auto* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
        auto* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);
        audioIn.reserve (ports);
        audioOut.reserve (ports);
        for (uint32_t p = 0; p < ports; ++p)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, p);
            const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
            if (lilv_port_is_a (plugin, port, audioClass))
            {
                auto& buffers = lilv_port_is_a (plugin, port, inputClass) ? audioIn : audioOut;
                buffers.emplace_back ((size_t) capacity, 0.0f);
                lilv_instance_connect_port (instance, p, buffers.back().data());
            }
            else
            {
                auto& value = controls[symbol];
                value = std::isnan (defaults[p]) ? 0.0f : defaults[p];
                lilv_instance_connect_port (instance, p, &value);
            }
        }
        lilv_node_free (audioClass);
        lilv_node_free (inputClass);
    }

    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    double rate;
    int capacity;
    long position = 0;

    Urids urids;
    int64_t announcedBlock = 512;
    LV2_Options_Option options[2] {};
    LV2_Feature mapFeature { LV2_URID__map, &urids.mapFeature };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    std::vector<const LV2_Feature*> features;

    std::vector<std::vector<float>> audioIn, audioOut;
    std::map<std::string, float> controls; // a map never moves its values: the ports point at them
};
} // namespace corehost
