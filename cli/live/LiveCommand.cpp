#include "cli/live/LiveCommand.h"

#include "cli/command/GateSetup.h"
#include "cli/live/LiveSession.h"
#include "cli/live/StateFile.h"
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
} // namespace

int LiveCommand::run (const LiveOptions& options)
{
    gate::GateProcessor processor;
    if (options.state != juce::File())
        if (auto problem = loadStateFile (processor, options.state))
            return ConsoleReport::fail (*problem);
    const GateSetup setup (GateSettings { options.preset, options.overrides, false }, false);
    if (auto problem = setup.applyTo (processor))
        return ConsoleReport::fail (*problem);
    for (const auto& warning : setup.warningsFor (processor))
        ConsoleReport::warning (warning);

    auto opened = PipeWireConnection::open();
    if (auto* problem = std::get_if<Problem> (&opened))
        return ConsoleReport::fail (*problem);
    auto& connection = *std::get<std::unique_ptr<PipeWireConnection>> (opened);

    GraphDirectory directory (connection.getCore());
    // The first answer lists the graph; the second carries the default source's metadata.
    if (! connection.roundtrip() || ! connection.roundtrip())
        return ConsoleReport::fail ({ exitNoPipeWire, "PipeWire closed the connection" });

    auto found = findSource (directory, options.source);
    if (auto* problem = std::get_if<Problem> (&found))
        return ConsoleReport::fail (*problem);
    auto sessionSetup = std::get<LiveSession::Setup> (std::move (found));
    sessionSetup.learnSeconds = options.learnSeconds;
    sessionSetup.choice = GateChoice::of (processor, options.overrides);

    LiveReport report (stdout, isatty (STDOUT_FILENO) != 0);
    int exitCode = exitOk;
    {
        LiveSession session (processor, connection, directory, report, std::move (sessionSetup));
        exitCode = session.run();
    }
    // The nodes are gone from the graph once the daemon has answered after their removal.
    if (! connection.hasLostDaemon())
        connection.roundtrip();
    return exitCode;
}
} // namespace pallix
