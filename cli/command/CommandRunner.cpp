/*
 * Runs a parsed command. ArgumentParser turns the arguments into a Command or a Problem, and each
 * verb then prints the usage, the version or a listing, or hands its options to the render or
 * analyze command and returns that command's exit code.
 */
#include "cli/command/CommandRunner.h"

#include "cli/command/AnalyzeCommand.h"
#include "cli/command/ArgumentParser.h"
#include "cli/command/Listings.h"
#include "cli/command/RenderCommand.h"
#include "cli/render/ConsoleReport.h"

#include <cstdio>

namespace pallix
{
namespace
{
// Flushes at once, so the text reaches stdout before the exit code is returned.
void printOut (const juce::String& text)
{
    std::fputs (text.toRawUTF8(), stdout);
    std::fflush (stdout);
}
} // namespace

int CommandRunner::run (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
    {
        // No arguments print the usage to stderr as a usage error, while help prints it to stdout
        // with exitOk.
        std::fputs (ArgumentParser::usage().toRawUTF8(), stderr);
        return exitUsage;
    }

    auto parsed = ArgumentParser::parse (arguments);
    if (auto* problem = std::get_if<Problem> (&parsed))
        return ConsoleReport::fail (*problem);

    const auto& command = std::get<Command> (parsed);
    switch (command.verb)
    {
        case Verb::help:
            printOut (ArgumentParser::usage());
            return exitOk;
        case Verb::version:
            // PALLIX_VERSION is joined to the literals at compile time, so it has to expand to a
            // string literal.
            printOut ("pallix " PALLIX_VERSION "\n");
            return exitOk;
        case Verb::presets:
        {
            gate::GateProcessor processor;
            printOut (presetListing (processor));
            return exitOk;
        }
        case Verb::params:
        {
            gate::GateProcessor processor;
            printOut (parameterListing (processor));
            return exitOk;
        }
        case Verb::render:
            return RenderCommand::run (command.render);
        case Verb::analyze:
            return AnalyzeCommand::run (command.analyze);
    }
    return exitUsage;
}
} // namespace pallix
