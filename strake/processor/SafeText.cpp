#include "strake/processor/SafeText.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace strake
{
bool isValidUtf8 (const void* data, size_t numBytes)
{
    // Checked here rather than with JUCE's own test: that one stops at the first zero byte and
    // passes whatever follows, which its parser then reads past the end of the text.
    if (numBytes > (size_t) std::numeric_limits<int>::max())
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);
    for (size_t i = 0; i < numBytes;)
    {
        const auto lead = bytes[i];
        if (lead == 0)
            return false;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The second byte's range also rules out overlong forms, surrogates and code points
        // past U+10FFFF.
        if (lead < 0xc2 || lead > 0xf4)
            return false;
        const size_t extra = lead <= 0xdf ? 1 : (lead <= 0xef ? 2 : 3);
        const unsigned char low = lead == 0xe0 ? 0xa0 : (lead == 0xf0 ? 0x90 : 0x80);
        const unsigned char high = lead == 0xed ? 0x9f : (lead == 0xf4 ? 0x8f : 0xbf);

        if (numBytes - i <= extra || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

namespace
{
// JUCE's parser loops forever on a processing instruction followed by text inside an
// element; ours only ever stand before the root element. The root starts at the first '<' that
// opens neither an instruction nor a comment or declaration: JUCE takes digits, '-', '.' and
// ':' for a tag name too, and allows a space before it.
bool hasInstructionInsideRoot (const juce::String& text)
{
    for (auto i = text.indexOfChar ('<'); i >= 0; i = text.indexOfChar (i + 1, '<'))
        if (text[i + 1] != '?' && text[i + 1] != '!')
            return text.indexOf (i, "<?") >= 0;
    return false;
}

// JUCE's parser expands entities declared in a document type without limit (one that names
// itself overflows the stack) and may read a file the document names. We never write either.
bool hasDeclarations (const juce::String& text)
{
    for (auto i = text.indexOf ("<!"); i >= 0; i = text.indexOf (i + 2, "<!"))
    {
        const auto rest = text.getCharPointer() + (i + 2);
        if (rest.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("DOCTYPE"), 7) == 0
            || rest.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("ENTITY"), 6) == 0)
            return true;
    }
    return false;
}

// After a malformed character reference JUCE's parser steps over the next character, even the
// end of the text. Ours only ever hold the predefined entities and numeric references.
bool hasMalformedReference (const juce::String& text)
{
    static const char* const named[] = { "amp;", "lt;", "gt;", "quot;", "apos;" };
    for (auto i = text.indexOfChar ('&'); i >= 0; i = text.indexOfChar (i + 1, '&'))
    {
        auto p = text.getCharPointer() + (i + 1);
        if (std::any_of (std::begin (named), std::end (named), [&] (const char* name)
                         { return p.compareUpTo (juce::CharPointer_ASCII (name), (int) std::strlen (name)) == 0; }))
            continue;

        if (*p++ != '#')
            return true;
        const auto hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;

        int digits = 0;
        while (hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : juce::CharacterFunctions::isDigit (*p))
        {
            ++p;
            ++digits;
        }
        if (digits == 0 || digits > (hex ? 8 : 12) || *p != ';')
            return true;
    }
    return false;
}

bool isSafeXmlText (const juce::String& text)
{
    return ! hasInstructionInsideRoot (text) && ! hasDeclarations (text) && ! hasMalformedReference (text);
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    return text.isEmpty() || ! isSafeXmlText (text) ? nullptr : juce::parseXML (text);
}
} // namespace

juce::String readUtf8File (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes) || ! isValidUtf8 (bytes.getData(), bytes.getSize()))
        return {};

    // Some text editors start a UTF-8 file with a byte-order mark.
    const auto* start = static_cast<const char*> (bytes.getData());
    const auto hasMark = bytes.getSize() >= 3 && std::memcmp (start, "\xef\xbb\xbf", 3) == 0;
    const auto skip = hasMark ? 3 : 0;
    const auto text = juce::String::fromUTF8 (start + skip, (int) bytes.getSize() - skip);
    return hasDeclarations (text) ? juce::String() : text;
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
{
    return parseXmlText (readUtf8File (file));
}

bool isSafeXmlFile (const juce::File& file)
{
    if (! file.exists())
        return true;

    juce::MemoryBlock bytes;
    return file.loadFileAsData (bytes) && isValidUtf8 (bytes.getData(), bytes.getSize())
           && isSafeXmlText (bytes.toString());
}

std::unique_ptr<juce::XmlElement> readXmlBlob (const void* data, int sizeInBytes)
{
    constexpr int headerSize = 8; // magic number and text length
    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    // The text as getXmlFromBinary will take it: its stated length, cut at the end of the data.
    const auto* bytes = static_cast<const char*> (data);
    const auto statedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto textLength = juce::jmin (sizeInBytes - headerSize, statedLength);
    if (textLength <= 0 || ! isValidUtf8 (bytes + headerSize, (size_t) textLength)
        || ! isSafeXmlText (juce::String::fromUTF8 (bytes + headerSize, textLength)))
        return {};

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    // The parser accepts some names that it cannot read back once written: such a state
    // would be lost at the next save, so it is refused now.
    if (xml != nullptr)
        if (const auto reread = juce::parseXML (xml->toString()); reread == nullptr || ! reread->isEquivalentTo (xml.get(), false))
            return {};

    return xml;
}
} // namespace strake
