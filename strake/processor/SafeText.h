#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace strake
{
// Readers for text that comes from outside. JUCE's string and XML code can read past the end
// of malformed UTF-8, so the bytes are checked before they become a juce::String.
// Strict UTF-8 without zero bytes.
bool isValidUtf8 (const void* data, size_t numBytes);

// The file's text without a leading byte-order mark, or empty when it is missing, unreadable,
// not UTF-8 or holds a document type or entity declaration (none of our files ever does).
juce::String readUtf8File (const juce::File& file);

// The XML in a file, or none. Text with a document type or entity declaration counts as none.
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file);

// False when the file exists and holds text that JUCE's XML parser must not see.
bool isSafeXmlFile (const juce::File& file);

// The XML in a blob written by AudioProcessor::copyXmlToBinary, or none; XML that would not
// survive being written and read again counts as none.
std::unique_ptr<juce::XmlElement> readXmlBlob (const void* data, int sizeInBytes);
} // namespace strake
