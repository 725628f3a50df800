#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

// Helpers for tests of what the plug-in saves: blobs and the user's preset folder, which
// lives under the test run's temporary home.
namespace statefiles
{
inline juce::File userFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Ferrin Engineering")
        .getChildFile ("Gate");
}

// An empty user folder and a trash can to delete into, as on a fresh desktop.
inline void startWithEmptyUserFolder()
{
    userFolder().getParentDirectory().deleteRecursively();
    juce::File ("~/.local/share/Trash/files").createDirectory();
}

inline juce::MemoryBlock blobOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

inline std::unique_ptr<juce::XmlElement> xmlOf (juce::AudioProcessor& processor)
{
    const auto blob = blobOf (processor);
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

inline juce::MemoryBlock blobFromXml (const juce::String& text)
{
    juce::MemoryBlock blob;
    if (const auto xml = juce::parseXML (text))
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}

// A blob around any text, as copyXmlToBinary lays it out, even text it would never write.
inline juce::MemoryBlock blobFromText (const char* text, size_t length)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) length);
    out.write (text, length);
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock blobFromText (const char* text) { return blobFromText (text, std::strlen (text)); }

inline void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

inline juce::String singleLine (const juce::XmlElement& xml)
{
    return xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

inline float plainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* p = state.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

// Sets a parameter the way a control does: one gesture.
inline void edit (juce::AudioProcessorValueTreeState& state, const juce::String& id, float plain)
{
    auto* p = state.getParameter (id);
    p->beginChangeGesture();
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
    p->endChangeGesture();
}
} // namespace statefiles
