#include "FuzzSupport.h"

#include "strake/processor/SafeText.h"

#include <cstdio>

// Any bytes as a user preset, the Default preset or the favourites file: loading, searching
// and the edited mark never crash and never put a parameter out of range.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::setUp();
    if (size == 0)
        return 0;

    auto& gate = fuzzing::sharedGate();
    static const auto userFolder = gate.getPresetManager().userFolder();
    static const auto presetsFolder = [] { auto f = userFolder.getChildFile ("Presets"); f.createDirectory(); return f; }();
    static const auto factoryPresets = gate::createFactoryPresets();

    const auto file = [&]
    {
        switch (data[0] % 3)
        {
            case 0: return presetsFolder.getChildFile ("Fuzz.strakepreset");
            case 1: return userFolder.getChildFile ("Default.strakepreset");
            default: return userFolder.getChildFile ("Favourites.txt");
        }
    }();
    // Written plainly: JUCE's file streams sync to disk on every flush, which costs more than
    // everything the input then exercises.
    if (auto* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb"))
    {
        std::fwrite (data + 1, 1, size - 1, out);
        std::fclose (out);
    }

    // A fresh manager reads the favourites and applies the Default, as at start-up.
    juce::CriticalSection lock;
    strake::PresetManager manager (gate.getParameterTree(), "Gate", factoryPresets, lock);
    for (int i = 0; i < (int) manager.getEntries().size(); ++i)
        if (! manager.getEntries()[(size_t) i].isFactory)
            manager.loadPreset (i);
    manager.isModified();
    manager.loadDefault();
    manager.isModified();
    manager.buildRows ({});
    // A typed query is always valid text.
    const auto queryLength = juce::jmin<size_t> (size - 1, 64);
    if (strake::isValidUtf8 (data + 1, queryLength))
        manager.buildRows (juce::String::fromUTF8 ((const char*) data + 1, (int) queryLength));
    fuzzing::requireSaneParameters (gate);

    file.deleteFile();
    return 0;
}
