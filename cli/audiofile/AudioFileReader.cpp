/*
 * Opens an audio file by its first four bytes rather than by its name. A FLAC signature, or an ID3
 * tag ahead of one, goes to the FLAC reader when the build has one. RIFF, RF64 and FORM headers
 * are parsed by PcmLayout into a PcmFileReader, and anything else is refused. Each failure becomes
 * a Problem with exitBadInput that names the file.
 */
#include "cli/audiofile/AudioFileReader.h"

#include "cli/audiofile/PcmFileReader.h"
#if PALLIX_RENDER_FLAC
 #include "cli/audiofile/FlacFileReader.h"
#endif
#include "cli/common/Text.h"

#include <cstring>

namespace pallix
{
std::variant<std::unique_ptr<AudioFileReader>, Problem> AudioFileReader::open (const juce::File& file)
{
    const auto refuse = [&file] (const juce::String& why) { return Problem { exitBadInput, "cannot read " + displayName (file) + ": " + why }; };

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        return refuse (stream->getStatus().getErrorMessage());

    // The first bytes say what a file is; its name may not.
    char magic[4] = {};
    // A file under four bytes leaves the rest of magic zeroed, so it matches no signature.
    stream->read (magic, 4);
    if (std::memcmp (magic, "fLaC", 4) == 0 || std::memcmp (magic, "ID3", 3) == 0)
    {
#if PALLIX_RENDER_FLAC
        // The stream is closed first, because the FLAC reader opens the file again by name.
        stream.reset();
        auto flac = FlacFileReader::open (file);
        if (auto* why = std::get_if<juce::String> (&flac))
            return refuse (*why);
        return std::move (std::get<std::unique_ptr<AudioFileReader>> (flac));
#else
        return refuse ("this build reads no FLAC");
#endif
    }
    if (std::memcmp (magic, "RIFF", 4) != 0 && std::memcmp (magic, "RF64", 4) != 0 && std::memcmp (magic, "FORM", 4) != 0)
        return refuse ("not a WAV, AIFF or FLAC file");

    auto layout = PcmLayout::read (*stream, stream->getTotalLength());
    if (auto* why = std::get_if<juce::String> (&layout))
        return refuse (*why);
    return std::unique_ptr<AudioFileReader> (new PcmFileReader (std::move (stream), std::get<PcmLayout> (std::move (layout))));
}
} // namespace pallix
