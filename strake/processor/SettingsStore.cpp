#include "strake/processor/SettingsStore.h"

#include "strake/processor/SafeText.h"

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

std::unique_ptr<juce::PropertiesFile> openSettingsStore (const juce::PropertiesFile::Options& options)
{
    // JUCE parses the file as soon as the store is made; one it must not see is left as it is,
    // and the store starts empty and stays in memory.
    const auto file = options.getDefaultFile();
    return std::make_unique<juce::PropertiesFile> (isSafeXmlFile (file) ? file : juce::File(), options);
}

juce::PropertiesFile& settingsStore()
{
    static const auto store = openSettingsStore (settingsStoreOptions());
    return *store;
}
} // namespace strake
