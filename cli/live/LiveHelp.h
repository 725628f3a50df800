/*
 * Two inline functions give the text `pallix help` prints for live: a usage line for the command
 * list and a block describing the options. Living in a header, they can be called without linking
 * the live code.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace pallix
{
// What `pallix help` says of live. Inline, so the help text needs no link to the live library.
inline juce::String liveUsageLine()
{
    // The trailing newline is part of the text, so a caller appends the line as it stands.
    return "  pallix live [options]                       gate a microphone live: a PipeWire source \"Pallix Gate Mic\"\n";
}

inline juce::String liveHelpText()
{
    // The exit codes are written here as plain numbers, so a change to the codes live returns has
    // to be made in this text as well.
    return "Live options (pallix live, Linux with PipeWire):\n"
           "  --source NAME        the source to gate, by node name or description (a sink's name takes its\n"
           "                       monitor); default: the default source, followed as it changes\n"
           "  --preset NAME, --set ID=VALUE   as for render\n"
           "  --state FILE         start from a preset file (.strakepreset) instead of --preset\n"
           "  --learn SECONDS      first listen: SECONDS of quiet, then SECONDS of speech; take analyze's\n"
           "                       threshold, hysteresis and range from them, print them, then gate\n"
           "  --config FILE        read options from FILE, one KEY = VALUE a line (source, preset, state, set,\n"
           "                       learn; # starts a comment); options on the command line come after them\n"
           "On a terminal live keeps one status line (input level, gain reduction, OPEN or closed); through a\n"
           "pipe it prints only events: started, source lost, source back, stopped. Ctrl-C or SIGTERM removes\n"
           "the source and exits with 0; 4 means PipeWire is not running, 5 that the --source does not exist.\n";
}
} // namespace pallix
