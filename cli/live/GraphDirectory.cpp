/*
 * Mirrors the daemon's registry in three maps keyed by global id: nodes, ports and links. Entries
 * are filled as globals appear and erased as they go. The first "default" metadata object is also
 * bound, to follow the default source's name. Queries scan these ordered maps, so where several
 * entries match, the one with the lowest id wins.
 */
#include "cli/live/GraphDirectory.h"

#include <cstring>

namespace pallix
{
namespace
{
juce::String property (const spa_dict* props, const char* key)
{
    const auto* value = props != nullptr ? spa_dict_lookup (props, key) : nullptr;
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

uint32_t idProperty (const spa_dict* props, const char* key)
{
    const auto text = property (props, key);
    // Only a non-empty run of digits counts. "42" gives 42, while "", "-1" or "4a" give
    // SPA_ID_INVALID.
    return text.containsOnly ("0123456789") && text.isNotEmpty() ? (uint32_t) text.getLargeIntValue() : SPA_ID_INVALID;
}

bool canCaptureFrom (const juce::String& mediaClass)
{
    // Prefix matching takes in longer classes under Audio/Source and Audio/Sink. Sinks count
    // because their monitor ports can be captured.
    return mediaClass.startsWith ("Audio/Source") || mediaClass.startsWith ("Audio/Sink")
           || mediaClass == "Audio/Duplex";
}

// The metadata stores the default as JSON: { "name": "alsa_input.usb-..." }.
juce::String nameInJson (const char* value)
{
    // A null value parses as empty text. Unparsable text, or an object without a "name" key, gives
    // an empty name.
    const auto parsed = juce::JSON::parse (juce::String::fromUTF8 (value != nullptr ? value : ""));
    return parsed.getProperty ("name", {}).toString();
}
} // namespace

GraphDirectory::GraphDirectory (pw_core* core)
{
    // Once the listener is added, the registry reports the existing globals through onGlobal as
    // well as later ones.
    registry = pw_core_get_registry (core, PW_VERSION_REGISTRY, 0);
    registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
    registryEvents.global = onGlobal;
    registryEvents.global_remove = onGlobalRemoved;
    pw_registry_add_listener (registry, &registryListener, &registryEvents, this);
}

GraphDirectory::~GraphDirectory()
{
    // The metadata hook is removed before its proxy is destroyed, and both before the registry, so
    // no metadata event reaches this object afterwards.
    if (defaults != nullptr)
    {
        spa_hook_remove (&metadataListener);
        pw_proxy_destroy (reinterpret_cast<pw_proxy*> (defaults));
    }
    spa_hook_remove (&registryListener);
    pw_proxy_destroy (reinterpret_cast<pw_proxy*> (registry));
}

void GraphDirectory::onGlobal (void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props)
{
    auto& self = *static_cast<GraphDirectory*> (data);
    // Every node is recorded whatever its class. The queries filter them through canCaptureFrom.
    if (std::strcmp (type, PW_TYPE_INTERFACE_Node) == 0)
        self.nodes[id] = { property (props, PW_KEY_NODE_NAME), property (props, PW_KEY_NODE_DESCRIPTION),
                           property (props, PW_KEY_MEDIA_CLASS), property (props, PW_KEY_APP_PROCESS_ID).getIntValue() };
    else if (std::strcmp (type, PW_TYPE_INTERFACE_Port) == 0)
        self.ports[id] = { idProperty (props, PW_KEY_NODE_ID), property (props, PW_KEY_PORT_DIRECTION) == "out" };
    else if (std::strcmp (type, PW_TYPE_INTERFACE_Link) == 0)
        self.links[id] = { idProperty (props, PW_KEY_LINK_OUTPUT_NODE), idProperty (props, PW_KEY_LINK_INPUT_NODE) };
    else if (std::strcmp (type, PW_TYPE_INTERFACE_Metadata) == 0 && property (props, "metadata.name") == "default"
             && self.defaults == nullptr)
    {
        // Only the first global named "default" is bound. Another one is ignored while defaults is
        // set.
        self.defaults = static_cast<pw_metadata*> (
            pw_registry_bind (self.registry, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
        self.defaultsId = id;
        self.metadataEvents.version = PW_VERSION_METADATA_EVENTS;
        self.metadataEvents.property = onMetadataProperty;
        pw_metadata_add_listener (self.defaults, &self.metadataListener, &self.metadataEvents, &self);
    }
}

void GraphDirectory::onGlobalRemoved (void* data, uint32_t id)
{
    auto& self = *static_cast<GraphDirectory*> (data);
    // Dropping the bound metadata clears defaultsId, so a later "default" metadata global can be
    // bound in its place.
    if (id == self.defaultsId && self.defaults != nullptr)
    {
        spa_hook_remove (&self.metadataListener);
        pw_proxy_destroy (reinterpret_cast<pw_proxy*> (self.defaults));
        self.defaults = nullptr;
        self.defaultsId = SPA_ID_INVALID;
    }
    // A global id names one object only, so erasing it from all three maps removes at most one
    // entry.
    self.nodes.erase (id);
    self.ports.erase (id);
    self.links.erase (id);
}

int GraphDirectory::onMetadataProperty (void* data, uint32_t subject, const char* key, const char*, const char* value)
{
    auto& self = *static_cast<GraphDirectory*> (data);
    // A null key means all of the subject's properties were removed, which empties the default.
    // Other keys and subjects are ignored.
    if (subject == PW_ID_CORE && (key == nullptr || std::strcmp (key, "default.audio.source") == 0))
        self.defaultSource = key != nullptr ? nameInJson (value) : juce::String();
    return 0;
}

// Suppose two nodes are described "USB Mic" and a third is named "USB Mic": the named one is
// returned. Without a name match, the lowest-id description match is returned.
std::optional<uint32_t> GraphDirectory::findSource (const juce::String& text) const
{
    // A name is unique; a description may not be, so names are tried first.
    for (const auto byName : { true, false })
        for (const auto& [id, node] : nodes)
            if (canCaptureFrom (node.mediaClass) && (byName ? node.name : node.description) == text)
                return id;
    return std::nullopt;
}

const GraphDirectory::Node* GraphDirectory::node (uint32_t id) const
{
    const auto found = nodes.find (id);
    return found != nodes.end() ? &found->second : nullptr;
}

juce::StringArray GraphDirectory::sourceNames() const
{
    juce::StringArray names;
    for (const auto& [id, node] : nodes)
        if (canCaptureFrom (node.mediaClass))
            names.add (node.name);
    return names;
}

int GraphDirectory::outputChannels (uint32_t nodeId) const
{
    auto count = 0;
    // A stereo source with two output ports gives 2. A node with no ports known yet gives 0.
    for (const auto& [id, port] : ports)
        count += port.node == nodeId && port.output ? 1 : 0;
    return count;
}

std::optional<uint32_t> GraphDirectory::nodeFeeding (uint32_t nodeId) const
{
    // Returns the first link in id order. Links whose output node is not in the map are skipped.
    for (const auto& [id, link] : links)
        if (link.to == nodeId && nodes.count (link.from) > 0)
            return link.from;
    return std::nullopt;
}
} // namespace pallix
