#pragma once

#include <juce_core/juce_core.h>

namespace pallix
{
// The exit codes the renderer promises to scripts.
enum ExitCode
{
    exitOk = 0,
    exitRenderFailed = 1, // reading or writing failed while rendering
    exitUsage = 2,        // unknown verb, option, preset or parameter; a bad value
    exitBadInput = 3,     // missing or unreadable files, a key that does not fit, a refused output
    exitNoPipeWire = 4,   // live: no PipeWire daemon to connect to, or it went away
    exitNoSource = 5,     // live: the source named with --source does not exist
    exitAlreadyRunning = 6, // live: another live runs "Pallix Gate Mic" already
    // Stopped by a signal or a closed pipe: 128 plus the signal (see Interrupt.h); only
    // complete outputs are left.
};

// What the help and the manual page say of each exit code.
struct ExitCodeHelp
{
    int code;
    const char* meaning;
};

inline constexpr ExitCodeHelp exitCodeHelp[] {
    { exitOk, "every file rendered (warnings allowed unless --strict); for live, stopped by Ctrl-C, SIGTERM or "
              "SIGHUP, its usual end" },
    { exitRenderFailed, "a render or an analysis failed" },
    { exitUsage, "bad arguments: an unknown command, option, preset or parameter, or a bad value" },
    { exitBadInput, "bad input files: nothing rendered, or some inputs skipped; or a refused output; for live, a "
                    "missing or unreadable config or preset file" },
    { exitNoPipeWire, "live: PipeWire is not running (no daemon answers), or it stopped while live ran" },
    { exitNoSource, "live: the source named with --source does not exist" },
    { exitAlreadyRunning, "live: another pallix live runs \"Pallix Gate Mic\" already (the message names it)" },
    { 129, "stopped by SIGHUP (the terminal closed); only complete outputs are left" },
    { 130, "stopped by Ctrl-C (SIGINT); only complete outputs are left" },
    { 141, "stopped because the output pipe closed (| head); only complete outputs are left" },
    { 143, "stopped by SIGTERM; only complete outputs are left" },
};

// Why a command cannot go on: one line for the user and the exit code that goes with it.
struct Problem
{
    int exitCode = exitUsage;
    juce::String message;
};
} // namespace pallix
