/*
 * Checks that settingsStoreOptions describes one per-user XML properties file saved three seconds
 * after a change, and that settingsStore hands back a single shared store at that file under the
 * home folder. It also checks that values round-trip case-sensitively through disk, and that
 * openSettingsStore neither reads nor saves over a file carrying a DOCTYPE declaration.
 */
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
    // The same address on each call shows that settingsStore returns one shared object.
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
    // Saving now, rather than waiting out the 3000 ms delay, lets the fresh PropertiesFile below
    // read the value from disk.
    ASSERT_TRUE (store.saveIfNeeded());
    // With ignoreCaseOfKeyNames false, the upper-case key misses and the default comes back.
    EXPECT_EQ (store.getValue ("SKIN", "instrument"), "instrument");

    juce::PropertiesFile reread (strake::settingsStoreOptions());
    EXPECT_EQ (reread.getValue ("skin", "instrument"), "dark");

    // The value is removed and saved again so the next run starts with no skin stored.
    store.removeValue ("skin");
    ASSERT_TRUE (store.saveIfNeeded());
}

TEST (SettingsStore, AFileWithADeclarationIsNeverParsedNorOverwritten)
{
    auto options = strake::settingsStoreOptions();
    // A separate application name gives a file of its own beside the shared settings.xml.
    options.applicationName = "hostile-settings";
    const auto file = options.getDefaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const juce::String hostile ("<!DOCTYPE r [<!ENTITY a \"&xa;\">]>"
                                "<PROPERTIES><VALUE name=\"skin\" val=\"&a;\"/></PROPERTIES>");
    ASSERT_TRUE (file.replaceWithText (hostile));

    const auto store = strake::openSettingsStore (options);
    EXPECT_EQ (store->getValue ("skin", "instrument"), "instrument");
    store->setValue ("skin", "dark");
    // Saving fails, and the file keeps its declaration text unchanged.
    EXPECT_FALSE (store->saveIfNeeded());
    EXPECT_EQ (file.loadFileAsString(), hostile);

    // The same value without the declaration is read, so the refusal comes from the declaration
    // alone.
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"skin\" val=\"dark\"/></PROPERTIES>"));
    EXPECT_EQ (strake::openSettingsStore (options)->getValue ("skin", "instrument"), "dark");
    file.deleteFile();
}
