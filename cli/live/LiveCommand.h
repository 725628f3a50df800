#pragma once

#include "cli/live/LiveOptions.h"

namespace pallix
{
// `pallix live`: the gate on a live source, offered to apps as the source "Pallix Gate Mic".
class LiveCommand
{
public:
    // Message thread; returns the exit code.
    static int run (const LiveOptions& options);
};
} // namespace pallix
