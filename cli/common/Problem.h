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
    // Stopped by a signal or a closed pipe: 128 plus the signal (see Interrupt.h); only
    // complete outputs are left.
};

// Why a command cannot go on: one line for the user and the exit code that goes with it.
struct Problem
{
    int exitCode = exitUsage;
    juce::String message;
};
} // namespace pallix
