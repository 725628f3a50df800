#pragma once

#include "strake/processor/FactoryPreset.h"

#include <vector>

namespace gate
{
// The gate's built-in presets, in browser order. Each lists only what differs from the defaults.
std::vector<strake::FactoryPreset> createFactoryPresets();
} // namespace gate
