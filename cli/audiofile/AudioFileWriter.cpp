/*
 * Chooses the writer for a render from the concrete type of the reader that read its input. The
 * output therefore keeps that reader's PCM layout, or its FLAC info and kept metadata.
 */
#include "cli/audiofile/AudioFileWriter.h"

#include "cli/audiofile/PcmFileReader.h"
#include "cli/audiofile/PcmFileWriter.h"
#if PALLIX_RENDER_FLAC
 #include "cli/audiofile/FlacFileReader.h"
 #include "cli/audiofile/FlacFileWriter.h"
#endif

namespace pallix
{
std::unique_ptr<AudioFileWriter> AudioFileWriter::create (const AudioFileReader& source, const juce::File& sourceFile,
                                                          std::FILE* out, bool dither)
{
    if (const auto* pcm = dynamic_cast<const PcmFileReader*> (&source))
        return PcmFileWriter::create (pcm->layout(), sourceFile, out, dither);
#if PALLIX_RENDER_FLAC
    if (const auto* flac = dynamic_cast<const FlacFileReader*> (&source))
        return FlacFileWriter::create (flac->info(), flac->keptMetadata(), out, dither);
#endif
    // A reader of neither type gets no writer, so callers must check for null.
    return nullptr;
}

std::optional<juce::String> AudioFileWriter::refusalFor (const AudioFileReader& source)
{
    // Only PCM sources are measured against the size limit; a FLAC source is never refused here.
    if (const auto* pcm = dynamic_cast<const PcmFileReader*> (&source))
        if (PcmFileWriter::fileSize (pcm->layout()) > PcmFileWriter::largestFile)
            return juce::String ("its render would pass the 4 GB a ") + (pcm->layout().isAiff ? "AIFF" : "WAV")
                   + " file can hold";
    return std::nullopt;
}
} // namespace pallix
