#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace strake
{
// The per-user settings shared by every instance of every product of the family, created on
// first use and kept for the life of the module. Read with getValue and a default; write with
// setValue followed by saveIfNeeded.
juce::PropertiesFile& settingsStore();

// Options the store is created with.
juce::PropertiesFile::Options settingsStoreOptions();
} // namespace strake
