#pragma once

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <juce_core/juce_core.h>

namespace strake::lv2
{
// The keys the plug-in's state travels under. The whole state is the processor's state blob as
// base64 text under the key the 1.0.12 bundle (JUCE's LV2 client) used, "<uri>:StateString", so
// sessions and presets saved by either version load in the other. JUCE's factory presets stored
// a program number under "<uri>:Program".
struct StateKeys
{
    static juce::String stateKey (const char* uri) { return juce::String (uri) + ":StateString"; }
    static juce::String programKey (const char* uri) { return juce::String (uri) + ":Program"; }

    // Maps the keys with the host's map; false when there is none.
    bool map (const LV2_URID_Map* urids, const char* uri)
    {
        if (urids == nullptr)
            return false;
        const auto id = [&] (const juce::String& text) { return urids->map (urids->handle, text.toRawUTF8()); };
        state = id (stateKey (uri));
        program = id (programKey (uri));
        string = id (LV2_ATOM__String);
        chunk = id (LV2_ATOM__Chunk);
        return true;
    }

    bool isMapped() const noexcept { return state != 0; }

    LV2_URID state = 0, program = 0, string = 0, chunk = 0;
};

// A feature's data by URI, or null when the host did not offer it.
inline const void* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}
} // namespace strake::lv2
