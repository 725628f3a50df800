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

// A store over the options' file; a file holding a document type or entity declaration is
// never parsed: the store then starts empty and is never saved.
std::unique_ptr<juce::PropertiesFile> openSettingsStore (const juce::PropertiesFile::Options& options);
} // namespace strake
