#pragma once

#include <atomic>

namespace pallix
{
// Ctrl-C (and a polite kill) only raise this flag: workers stop at their next block and
// delete their unfinished outputs, so an interrupted batch leaves complete files only.
const std::atomic<bool>& watchForInterrupt();
} // namespace pallix
