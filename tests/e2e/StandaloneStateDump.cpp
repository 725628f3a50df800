// Prints the plug-in state that the Standalone saved on quitting, as XML, so the end-to-end
// script can check what the pointer and keys changed:
//
//   pallix_standalone_state SETTINGS_FILE
//
// Exits non-zero when the file holds no readable state.

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: pallix_standalone_state SETTINGS_FILE\n";
        return 2;
    }

    const auto settings = juce::parseXML (juce::File (juce::String::fromUTF8 (argv[1])));
    if (settings == nullptr)
        return 1;

    juce::String encoded;
    for (auto* value : settings->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == "filterState")
            encoded = value->getStringAttribute ("val");

    juce::MemoryBlock blob;
    if (encoded.isEmpty() || ! blob.fromBase64Encoding (encoded))
        return 1;

    const auto state = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    if (state == nullptr)
        return 1;

    std::cout << state->toString().toStdString();
    return 0;
}
