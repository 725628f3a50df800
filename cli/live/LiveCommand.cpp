#include "cli/live/LiveCommand.h"

#include "cli/command/GateSetup.h"
#include "cli/live/GateMicLock.h"
#include "cli/live/LiveSession.h"
#include "cli/live/StateFile.h"
#include "cli/live/StateKeeper.h"
#include "cli/render/ConsoleReport.h"

#include <unistd.h>

namespace pallix
{
namespace
{
// Which source to capture and how many channels it has; the default source when none is named.
std::variant<LiveSession::Setup, Problem> findSource (const GraphDirectory& directory, const juce::String& wanted)
{
    LiveSession::Setup setup;
    if (wanted.isEmpty())
    {
        const auto& name = directory.defaultSourceName();
        const auto id = directory.findSource (name);
        setup.sourceLabel = "the default source" + (name.isNotEmpty() ? " (" + name.quoted() + ")" : juce::String());
        setup.channels = id ? juce::jlimit (1, 2, directory.outputChannels (*id)) : 2;
        return setup;
    }

    const auto id = directory.findSource (wanted);
    if (! id)
    {
        const auto names = directory.sourceNames();
        return Problem { exitNoSource, "no source named " + wanted.quoted() + " in PipeWire"
                                           + (names.isEmpty() ? juce::String (" (it has none)")
                                                              : "; there are: " + names.joinIntoString (", ")) };
    }
    const auto& node = *directory.node (*id);
    if (node.name == GateNode::nodeName)
        return Problem { exitUsage, "the gate cannot take its own output as its source" };
    setup.source = node.name;
    setup.sourceIsSink = node.mediaClass.startsWith ("Audio/Sink");
    setup.sourceLabel = node.name.quoted();
    // Without ports yet (a device still starting) stereo is the safe guess: a mono source fills both.
    const auto channels = directory.outputChannels (*id);
    setup.channels = channels > 0 ? juce::jlimit (1, 2, channels) : 2;
    return setup;
}

// Where the settings start: the state file unless a preset is named, then the overrides.
std::optional<Problem> applyStart (gate::GateProcessor& processor, const LiveOptions& options, const juce::File& state)
{
    if (options.preset.isEmpty() && state.exists())
    {
        if (auto problem = loadStateFile (processor, state))
            return Problem { problem->exitCode, problem->message + " (the state file, see --state)" };
    }
    else
        // A named preset sets the gate; the window is still the one the user left.
        loadWindowChoices (processor, state);
    const GateSetup setup (GateSettings { options.preset, options.overrides, false }, false);
    if (auto problem = setup.applyTo (processor))
        return problem;
    for (const auto& warning : setup.warningsFor (processor))
        ConsoleReport::warning (warning);
    return std::nullopt;
}

juce::String holderText (const LiveOptions& options)
{
    return juce::String ("pallix live") + (options.editor ? " --editor" : "") + " (pid " + juce::String ((int) getpid())
           + ") on " + (options.source.isNotEmpty() ? options.source.quoted() : juce::String ("the default source"));
}
} // namespace

int LiveCommand::run (const LiveOptions& options)
{
    auto locked = GateMicLock::acquire (holderText (options));
    if (auto* problem = std::get_if<Problem> (&locked))
        return ConsoleReport::fail (*problem);

    gate::GateProcessor processor;
    const auto state = options.stateFile();
    if (auto problem = applyStart (processor, options, state))
        return ConsoleReport::fail (*problem);
    StateKeeper keeper (processor, state);
    if (options.preset.isNotEmpty() || ! options.overrides.empty() || ! state.exists())
        keeper.markChanged();

    auto opened = PipeWireConnection::open();
    if (auto* problem = std::get_if<Problem> (&opened))
        return ConsoleReport::fail (*problem);
    auto& connection = *std::get<std::unique_ptr<PipeWireConnection>> (opened);

    std::unique_ptr<GraphDirectory> directory;
    {
        const PipeWireConnection::Lock lock (connection);
        directory = std::make_unique<GraphDirectory> (connection.getCore());
    }
    const auto closeDirectory = [&]
    {
        const PipeWireConnection::Lock lock (connection);
        directory.reset();
    };
    // The first answer lists the graph; the second carries the default source's metadata.
    if (! connection.roundtrip() || ! connection.roundtrip())
    {
        closeDirectory();
        return ConsoleReport::fail ({ exitNoPipeWire, "PipeWire closed the connection" });
    }

    std::variant<LiveSession::Setup, Problem> found;
    {
        const PipeWireConnection::Lock lock (connection);
        // The lock covers this runtime folder; the graph also shows one started from another.
        if (const auto running = directory->findSource (GateNode::nodeName))
        {
            const auto pid = directory->node (*running)->processId;
            found = GateMicLock::alreadyRunning (pid > 0 ? "pallix live (pid " + juce::String (pid) + ")" : juce::String());
        }
        else
            found = findSource (*directory, options.source);
    }
    if (auto* problem = std::get_if<Problem> (&found))
    {
        closeDirectory();
        return ConsoleReport::fail (*problem);
    }
    auto sessionSetup = std::get<LiveSession::Setup> (std::move (found));
    sessionSetup.learnSeconds = options.learnSeconds;
    sessionSetup.editor = options.editor;
    sessionSetup.choice = GateChoice::of (processor, options.overrides);

    LiveReport report (stdout, isatty (STDOUT_FILENO) != 0);
    std::unique_ptr<LiveSession> session;
    {
        const PipeWireConnection::Lock lock (connection);
        session = std::make_unique<LiveSession> (processor, connection, *directory, report, std::move (sessionSetup));
    }
    const auto exitCode = session->run();
    {
        const PipeWireConnection::Lock lock (connection);
        session.reset();
    }
    closeDirectory();
    keeper.flush();
    // The nodes are gone from the graph once the daemon has answered after their removal.
    if (! connection.hasLostDaemon())
        connection.roundtrip();
    return exitCode;
}
} // namespace pallix
