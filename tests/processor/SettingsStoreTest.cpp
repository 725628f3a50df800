#include "strake/processor/SettingsStore.h"

#include <gtest/gtest.h>

TEST (SettingsStore, OneSharedPerUserXmlFileUnderTheMaker)
{
    const auto options = strake::settingsStoreOptions();
    EXPECT_EQ (options.applicationName, "settings");
    EXPECT_EQ (options.filenameSuffix, ".xml");
    EXPECT_EQ (options.folderName, "Ferrin Engineering");
    EXPECT_EQ (options.osxLibrarySubFolder, "Application Support");
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_EQ (options.processLock, nullptr);

    auto& store = strake::settingsStore();
    EXPECT_EQ (&store, &strake::settingsStore());
    EXPECT_EQ (store.getFile().getFileName(), "settings.xml");
    EXPECT_EQ (store.getFile().getParentDirectory().getFileName(), "Ferrin Engineering");
    EXPECT_TRUE (store.getFile().isAChildOf (juce::File ("~")));
}

TEST (SettingsStore, SkinIsWrittenThroughAndReadCaseSensitively)
{
    auto& store = strake::settingsStore();
    EXPECT_EQ (store.getValue ("skin", "instrument"), "instrument"); // nothing stored yet

    store.setValue ("skin", "dark");
    ASSERT_TRUE (store.saveIfNeeded());
    EXPECT_EQ (store.getValue ("SKIN", "instrument"), "instrument");

    juce::PropertiesFile reread (strake::settingsStoreOptions());
    EXPECT_EQ (reread.getValue ("skin", "instrument"), "dark");

    store.removeValue ("skin");
    ASSERT_TRUE (store.saveIfNeeded());
}
