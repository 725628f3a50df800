// Prints, as XML, the plug-in state a host saved, so the scripts that drive the Standalone and
// Ardour can check what their run left behind:
//
//   pallix_saved_state FILE
//
// FILE is the Standalone's settings file (the state is its "filterState") or an LV2 state.ttl
// (the state is the text under "<uri>:StateString"). Exits non-zero when it holds no readable
// state.

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
juce::String encodedState (const juce::File& file)
{
    if (const auto settings = juce::parseXML (file))
    {
        for (auto* value : settings->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "filterState")
                return value->getStringAttribute ("val");
        return {};
    }
    // Turtle: the state is one plain literal, and base64 text holds no quote.
    return file.loadFileAsString()
        .fromFirstOccurrenceOf (":StateString> \"", false, false)
        .upToFirstOccurrenceOf ("\"", false, false);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: pallix_saved_state FILE\n";
        return 2;
    }

    const auto encoded = encodedState (juce::File (juce::String::fromUTF8 (argv[1])));
    juce::MemoryBlock blob;
    if (encoded.isEmpty() || ! blob.fromBase64Encoding (encoded))
        return 1;

    const auto state = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    if (state == nullptr)
        return 1;

    std::cout << state->toString().toStdString();
    return 0;
}
