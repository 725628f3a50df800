#pragma once

#include <atomic>

namespace pallix
{
// Ctrl-C, a polite kill and a closed terminal only raise this flag: workers stop at their next
// block and delete their unfinished outputs, so an interrupted batch leaves complete files
// only. A closed pipe is not a signal here (SIGPIPE is ignored); a failed write to stdout
// raises the same flag through stopForClosedOutput().
const std::atomic<bool>& watchForInterrupt();

// Called when standard output has gone away.
void stopForClosedOutput();

// The shell's code for how the run was stopped: 128 plus the signal's number (130 for
// Ctrl-C, 143 for SIGTERM, 129 for SIGHUP, 141 for a closed pipe).
int interruptExitCode();
} // namespace pallix
