#include "strake/processor/SettingsStore.h"

namespace strake
{
juce::PropertiesFile::Options settingsStoreOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "settings";
    options.filenameSuffix = ".xml";
    options.folderName = "Ferrin Engineering";
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.processLock = nullptr;
    return options;
}

juce::PropertiesFile& settingsStore()
{
    static juce::PropertiesFile store (settingsStoreOptions());
    return store;
}
} // namespace strake
