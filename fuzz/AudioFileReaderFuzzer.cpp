#include "cli/audiofile/AudioFileReader.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Any bytes as an input file, through the renderer's own reading path: format detection,
// header checks and every frame read in the renderer's blocks. Never a crash, never more
// frames than the header promised, and never more PCM frames than the file's bytes hold.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // In memory where there is a memory file system: every input is written and read back.
    static const auto file = juce::File (juce::File ("/dev/shm").isDirectory() ? "/dev/shm" : "/tmp")
                                 .getChildFile ("pallix-reader-fuzz-" + juce::String ((int) getpid()) + ".audio");
    if (auto* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb"))
    {
        std::fwrite (data, 1, size, out);
        std::fclose (out);
    }

    auto opened = pallix::AudioFileReader::open (file);
    if (auto* reader = std::get_if<std::unique_ptr<pallix::AudioFileReader>> (&opened))
    {
        const auto info = (*reader)->info();
        // The renderer refuses more than two channels before it reads a frame.
        if (info.channels >= 1 && info.channels <= 2)
        {
            constexpr int block = 512;
            float left[block], right[block];
            float* channels[2] = { left, right };
            juce::int64 total = 0;
            for (int got = block; got == block;)
            {
                got = (*reader)->read (channels, block);
                if (got < -1 || got > block)
                    std::abort();
                total += juce::jmax (got, 0);
            }
            if (info.declaredFrames > 0 && total > info.declaredFrames)
                std::abort();
            if (info.container != pallix::Container::flac && (total != info.frames || total * info.channels > (juce::int64) size))
                std::abort();
        }
    }
    return 0;
}
