/*
 * Reads WAV and AIFF audio as described by a parsed PcmLayout. The constructor copies the layout
 * into fileInfo, adds warnings for a short audio chunk or a truncated chunk, and seeks the stream
 * to the first sample. read() then fetches whole frames with one stream read and decodes them into
 * the caller's channels, stopping at the frames the file actually holds.
 */
#include "cli/audiofile/PcmFileReader.h"

#include "cli/audiofile/PcmCodec.h"
#include "cli/common/Text.h"

namespace pallix
{
PcmFileReader::PcmFileReader (std::unique_ptr<juce::FileInputStream> stream, PcmLayout layout)
    : in (std::move (stream)), pcm (std::move (layout))
{
    fileInfo.container = pcm.isAiff ? Container::aiff : Container::wav;
    fileInfo.channels = pcm.channels;
    fileInfo.sampleRate = pcm.sampleRate;
    fileInfo.bitsPerSample = pcm.encoding.bitsPerSample;
    fileInfo.isFloat = pcm.encoding.isFloat;
    fileInfo.declaredFrames = pcm.declaredFrames;
    fileInfo.frames = pcm.frames;

    if (pcm.frames < pcm.declaredFrames)
        found.add ("the header promises " + formatDuration ((double) pcm.declaredFrames / pcm.sampleRate)
                   + " but the file holds " + formatDuration (fileInfo.seconds()) + ": rendered what is there");
    if (pcm.cutOffChunk.isNotEmpty())
        found.add ("the " + pcm.cutOffChunk + " chunk is cut short by the end of the file and is not kept");
    in->setPosition (pcm.audioOffset);
}

int PcmFileReader::read (float* const* channels, int frames)
{
    // Returns 0 once all held frames have been read, and -1 for a short read.
    const auto count = (int) juce::jmin<juce::int64> (frames, pcm.frames - framesRead);
    if (count <= 0)
        return 0;

    const auto size = count * pcm.frameBytes;
    // The byte buffer only grows; its capacity follows the largest request so far.
    if (size > bytesCapacity)
        bytes.malloc ((size_t) (bytesCapacity = size));
    if (in->read (bytes.get(), size) != size)
        return -1; // the file changed since it was opened
    decodePcm (pcm.encoding, bytes.get(), pcm.channels, count, channels);
    framesRead += count;
    return count;
}
} // namespace pallix
