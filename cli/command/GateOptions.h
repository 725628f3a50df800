#pragma once

#include "cli/command/OptionTable.h"
#include "cli/render/RenderOptions.h"

namespace pallix
{
// --preset and --set, where render and analyze start the gate.
OptionTable<GateSettings> gateOptions();
} // namespace pallix
