#pragma once

#include <juce_core/juce_core.h>

#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>

#include <map>
#include <optional>

namespace pallix
{
// What the daemon's registry says about the graph, kept up to date by the connection's loop (read it under its lock): the
// audio nodes, their ports and the links between them, and the default source's name.
class GraphDirectory
{
public:
    struct Node
    {
        juce::String name, description, mediaClass;
        int processId = 0; // of the client that made it; 0 when not said
    };

    explicit GraphDirectory (pw_core* core);
    ~GraphDirectory();

    // A node audio can be captured from (a source, or a sink through its monitor) whose name,
    // or else whose description, is `text`.
    std::optional<uint32_t> findSource (const juce::String& text) const;
    const Node* node (uint32_t id) const;
    // The names of the nodes audio can be captured from, for a message.
    juce::StringArray sourceNames() const;
    // How many channels a capture from the node carries: its output ports (a sink's monitor ports).
    int outputChannels (uint32_t nodeId) const;
    // The node that a link feeds into `nodeId` comes from.
    std::optional<uint32_t> nodeFeeding (uint32_t nodeId) const;
    const juce::String& defaultSourceName() const noexcept { return defaultSource; }

private:
    static void onGlobal (void* data, uint32_t id, uint32_t permissions, const char* type, uint32_t version,
                          const spa_dict* props);
    static void onGlobalRemoved (void* data, uint32_t id);
    static int onMetadataProperty (void* data, uint32_t subject, const char* key, const char* type, const char* value);

    struct Port
    {
        uint32_t node = 0;
        bool output = false;
    };
    struct Link
    {
        uint32_t from = 0, to = 0;
    };

    pw_registry* registry = nullptr;
    spa_hook registryListener {};
    pw_registry_events registryEvents {};
    pw_metadata* defaults = nullptr;
    uint32_t defaultsId = SPA_ID_INVALID;
    spa_hook metadataListener {};
    pw_metadata_events metadataEvents {};

    std::map<uint32_t, Node> nodes;
    std::map<uint32_t, Port> ports;
    std::map<uint32_t, Link> links;
    juce::String defaultSource;
};
} // namespace pallix
