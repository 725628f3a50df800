#pragma once

#include "live/Program.h"

#include <cstdlib>
#include <sys/stat.h>
#include <memory>
#include <optional>

// A private desktop audio session for one test: a D-Bus session bus, PipeWire and WirePlumber
// in a temporary runtime folder (the environment points there while the rig lives), as a
// desktop runs them; without a session manager, streams would get no links.
class PipeWireRig
{
public:
    PipeWireRig() : folder (juce::File::createTempFile ("pallix-pipewire"))
    {
        folder.createDirectory();
        runtime = folder.getChildFile ("run");
        runtime.createDirectory();
        runtime.setExecutePermission (true);
        chmod (runtime.getFullPathName().toRawUTF8(), 0700);
        const auto home = folder.getChildFile ("home");
        setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_STATE_HOME", home.getChildFile (".local/state").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        setenv ("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + runtime.getChildFile ("bus").getFullPathName()).toRawUTF8(), 1);
        unsetenv ("PIPEWIRE_REMOTE");
        unsetenv ("PIPEWIRE_DEBUG");
    }

    ~PipeWireRig()
    {
        // In reverse: the session manager first, the bus last.
        for (auto* program : { wireplumber.get(), pipewire.get(), dbus.get() })
            if (program != nullptr)
            {
                program->signal (SIGTERM);
                if (! program->waitForExit (5.0))
                    program->signal (SIGKILL);
            }
        wireplumber.reset();
        pipewire.reset();
        dbus.reset();
        folder.deleteRecursively();
    }

    // Starts the three and waits until the session manager has published its default metadata.
    bool start()
    {
        dbus = std::make_unique<Program> (std::vector<std::string> { "dbus-daemon", "--session", "--nofork", "--nopidfile",
                                                                      "--address", std::getenv ("DBUS_SESSION_BUS_ADDRESS") },
                                          log ("dbus"));
        if (! Program::waitUntil (10.0, [&] { return runtime.getChildFile ("bus").exists(); }))
            return false;
        pipewire = std::make_unique<Program> (std::vector<std::string> { "pipewire" }, log ("pipewire"));
        if (! Program::waitUntil (10.0, [&] { return runtime.getChildFile ("pipewire-0").exists(); }))
            return false;
        wireplumber = std::make_unique<Program> (std::vector<std::string> { "wireplumber" }, log ("wireplumber"));
        return Program::waitUntil (15.0, [&] { return run ({ "pw-cli", "ls", "Metadata" }).contains ("\"default\""); });
    }

    // A null sink standing in for a microphone: captures take its monitor.
    bool createMicrophone (const juce::String& name, int channels = 2)
    {
        const auto positions = channels == 1 ? "[ MONO ]" : "[ FL FR ]";
        run ({ "pw-cli", "create-node", "adapter",
               ("{ factory.name=support.null-audio-sink node.name=" + name + " media.class=Audio/Sink "
                "object.linger=true audio.position=" + positions + " }").toStdString() });
        return Program::waitUntil (5.0, [&] { return nodeId (name).has_value(); });
    }

    bool removeNode (const juce::String& name)
    {
        const auto id = nodeId (name);
        if (! id)
            return false;
        run ({ "pw-cli", "destroy", juce::String (*id).toStdString() });
        return Program::waitUntil (5.0, [&] { return ! nodeId (name).has_value(); });
    }

    // The graph as pw-dump prints it.
    juce::var dump() { return juce::JSON::parse (run ({ "pw-dump" })); }

    std::optional<int> nodeId (const juce::String& name)
    {
        const auto graph = dump();
        for (int i = 0; i < graph.size(); ++i)
            if (graph[i]["type"].toString() == "PipeWire:Interface:Node"
                && graph[i]["info"]["props"]["node.name"].toString() == name)
                return (int) graph[i]["id"];
        return std::nullopt;
    }

    // Runs a tool to its end and returns what it printed.
    juce::String run (const std::vector<std::string>& arguments)
    {
        const auto output = folder.getChildFile ("tool-" + juce::String (++tools) + ".txt");
        Program tool (arguments, output);
        tool.waitForExit (20.0);
        return tool.text();
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File log (const juce::String& name) const { return folder.getChildFile (name + ".log"); }

    juce::File folder, runtime;
    std::unique_ptr<Program> dbus, pipewire, wireplumber;
    int tools = 0;
};
