#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// Hosts read the classes of a VST3 module from <bundle>/Contents/Resources/moduleinfo.json instead
// of loading it; the build writes that file from the plug-in's definitions. Here the module itself
// is loaded, as a host's scanner does, and every class its factory reports must be in the file as
// reported.

// The Windows test loads its hosting copy elsewhere and names the module in its bundle apart.
#ifndef PALLIX_VST3_MODULE
 #define PALLIX_VST3_MODULE PALLIX_VST3_BINARY
#endif

namespace
{
// PALLIX_VST3_BUNDLE names another bundle (a package's), or on Windows the module file inside one.
juce::File vst3Module()
{
    if (const auto* named = std::getenv ("PALLIX_VST3_BUNDLE"); named != nullptr && *named != 0)
    {
        const juce::File bundle (juce::String::fromUTF8 (named));
        if (bundle.existsAsFile())
            return bundle;
        return bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    }
    return juce::File (PALLIX_VST3_MODULE);
}

// The SDK's ClassInfo spelling: the four 32-bit words of the ID in hexadecimal, whatever byte
// order the platform keeps a TUID in.
juce::String classId (const Steinberg::TUID id)
{
    Steinberg::uint32 words[4];
    Steinberg::FUID::fromTUID (id).to4Int (words[0], words[1], words[2], words[3]);
    juce::String text;
    for (auto word : words)
        text << juce::String::toHexString ((juce::int64) word).paddedLeft ('0', 8);
    return text.toUpperCase();
}

// The file lists the sub-categories; the factory reports them joined with "|".
juce::String joinedSubCategories (const juce::var& list)
{
    juce::StringArray strings;
    if (const auto* array = list.getArray())
        for (const auto& item : *array)
            strings.add (item.toString());
    return strings.joinIntoString ("|");
}

// The module, loaded and entered the way hosts do, and its factory's second interface, which
// reports sub-categories, versions and flags.
struct LoadedModule
{
    explicit LoadedModule (const juce::File& file)
    {
        if (! library.open (file.getFullPathName()))
            return;
       #if JUCE_LINUX
        using Entry = bool (*) (void*);
        if (auto* entry = reinterpret_cast<Entry> (library.getFunction ("ModuleEntry")); entry == nullptr || ! entry (library.getNativeHandle()))
            return;
        entered = true;
       #endif
        using GetFactory = Steinberg::IPluginFactory* (PLUGIN_API*) ();
        auto* getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));
        if (auto* first = getFactory != nullptr ? getFactory() : nullptr)
        {
            first->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory);
            first->release();
        }
    }

    ~LoadedModule()
    {
        if (factory != nullptr)
            factory->release();
       #if JUCE_LINUX
        if (entered)
            if (auto* moduleExit = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit")))
                moduleExit();
       #endif
    }

    juce::DynamicLibrary library;
    bool entered = false;
    Steinberg::IPluginFactory2* factory = nullptr;
};
} // namespace

TEST (Vst3ModuleInfo, DescribesEveryClassTheFactoryReports)
{
    const auto module = vst3Module();
    const auto infoFile = module.getParentDirectory().getSiblingFile ("Resources").getChildFile ("moduleinfo.json");
    ASSERT_TRUE (infoFile.existsAsFile()) << infoFile.getFullPathName();
    juce::var info;
    const auto parsed = juce::JSON::parse (infoFile.loadFileAsString(), info);
    ASSERT_TRUE (parsed.wasOk()) << parsed.getErrorMessage();

    const LoadedModule loaded (module);
    auto* factory = loaded.factory;
    ASSERT_NE (factory, nullptr) << module.getFullPathName();

    EXPECT_EQ (info["Name"].toString(), module.getFileNameWithoutExtension());

    Steinberg::PFactoryInfo factoryInfo;
    ASSERT_EQ (factory->getFactoryInfo (&factoryInfo), Steinberg::kResultOk);
    const auto& written = info["Factory Info"];
    EXPECT_EQ (written["Vendor"].toString(), juce::String (factoryInfo.vendor));
    EXPECT_EQ (written["URL"].toString(), juce::String (factoryInfo.url));
    EXPECT_EQ (written["E-Mail"].toString(), juce::String (factoryInfo.email));
    const auto hasFlag = [&] (Steinberg::int32 flag) { return (factoryInfo.flags & flag) != 0; };
    EXPECT_EQ ((bool) written["Flags"]["Unicode"], hasFlag (Steinberg::PFactoryInfo::kUnicode));
    EXPECT_EQ ((bool) written["Flags"]["Classes Discardable"], hasFlag (Steinberg::PFactoryInfo::kClassesDiscardable));
    EXPECT_EQ ((bool) written["Flags"]["Component Non Discardable"], hasFlag (Steinberg::PFactoryInfo::kComponentNonDiscardable));
    // Nothing this module replaces, but hosts expect the list.
    EXPECT_TRUE (info["Compatibility"].isArray());

    const auto* classes = info["Classes"].getArray();
    ASSERT_NE (classes, nullptr);
    ASSERT_EQ (classes->size(), factory->countClasses());
    for (Steinberg::int32 index = 0; index < factory->countClasses(); ++index)
    {
        Steinberg::PClassInfo2 reported;
        ASSERT_EQ (factory->getClassInfo2 (index, &reported), Steinberg::kResultOk);
        const auto cid = classId (reported.cid);
        SCOPED_TRACE (cid);
        const auto* match = std::find_if (classes->begin(), classes->end(), [&] (const juce::var& c) { return c["CID"].toString() == cid; });
        ASSERT_NE (match, classes->end());
        const auto& entry = *match;

        EXPECT_EQ (entry["Category"].toString(), juce::String (reported.category));
        EXPECT_EQ (entry["Name"].toString(), juce::String (reported.name));
        EXPECT_EQ (entry["Vendor"].toString(), juce::String (reported.vendor));
        EXPECT_EQ (entry["Version"].toString(), juce::String (reported.version));
        EXPECT_EQ (entry["SDKVersion"].toString(), juce::String (reported.sdkVersion));
        EXPECT_EQ (joinedSubCategories (entry["Sub Categories"]), juce::String (reported.subCategories));
        EXPECT_EQ ((juce::int64) entry["Class Flags"], (juce::int64) reported.classFlags);
        EXPECT_EQ ((juce::int64) entry["Cardinality"], (juce::int64) reported.cardinality);
        EXPECT_EQ (info["Version"].toString(), juce::String (reported.version));
    }
}
