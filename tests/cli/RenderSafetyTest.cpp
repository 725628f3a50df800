/*
 * Runs the `pallix render` command as a child process on files built in a fresh temporary folder
 * for each test, then checks its exit code, the lines it prints and the bytes, names and modes it
 * leaves on disk. `HandMadeWav`, built on `chunk` and `appendLe`, writes WAV files byte by byte,
 * including headers that contradict their data. `snapshot` records a folder's names, modes and
 * content hashes, so a refused command can be shown to have changed nothing. RenderSafety covers
 * refused outputs, planted links and a name taken mid-render, which uses `CreationWatch` to pause
 * the child when its temporary file appears. RenderDamage covers cut, corrupted and unreadable
 * inputs and keys, and RenderFormats covers sample formats, kept chunks, AIFF-C floats, clipping
 * and dither.
 */
#include "cli/PallixCommand.h"
#include "cli/RenderFixtures.h"

#include <map>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>

namespace
{
using Args = std::vector<std::string>;

// Emits the low `bytes` bytes of `value`, least significant first, and drops the higher bytes:
// 0x12345678 with 2 bytes writes 0x78 then 0x56.
void appendLe (juce::MemoryOutputStream& out, juce::uint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) (value >> (8 * i)));
}

// A RIFF chunk: the first four characters of `id`, the payload size as 4 little-endian bytes, then
// the payload. An odd payload gets one zero pad byte that the size field does not count, so the
// 3-byte "odd" payload takes 8 + 3 + 1 = 12 bytes and the next chunk starts at an even offset.
juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& payload)
{
    juce::MemoryOutputStream out;
    out.write (id, 4);
    appendLe (out, payload.getSize(), 4);
    out << payload;
    if (payload.getSize() % 2 == 1)
        out.writeByte (0);
    return out.getMemoryBlock();
}

// A WAV written byte by byte, for what JUCE's writer cannot make: 32-bit integers, 64-bit
// floats, chunks it does not know, and headers that lie.
struct HandMadeWav
{
    // A format tag of 1 means integer PCM and 3 means IEEE float. The sample rate is fixed at
    // 48000 in writeTo, so the default 4800 frames last 0.1 s.
    int channels = 2, bits = 16, formatTag = 1, frames = 4800;
    double level = 0.5;
    // Any value other than -1 is written as given, even when it contradicts the channels and bits.
    int blockAlign = -1;               // -1: the right one
    // Only the data chunk's size field changes; the sample bytes written stay the same.
    juce::int64 declaredDataBytes = -1; // -1: the real size
    std::vector<juce::MemoryBlock> chunksBefore, chunksAfter;

    // Interleaved frames; each channel is the same sine shifted in phase by its channel index.
    juce::MemoryBlock samples() const
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
            {
                const auto v = level * std::sin (0.031 * i + c);
                // A 64-bit float keeps the double's exact bit pattern, copied into an integer and
                // written as 8 little-endian bytes; 32-bit floats use JUCE's little-endian
                // writeFloat.
                if (formatTag == 3 && bits == 64)
                {
                    juce::uint64 raw;
                    std::memcpy (&raw, &v, 8);
                    appendLe (out, raw, 8);
                }
                else if (formatTag == 3)
                    out.writeFloat ((float) v);
                else
                    appendLe (out, (juce::uint64) (juce::int64) std::llround (v * std::ldexp (1.0, bits - 1)), bits / 8);
            }
        return out.getMemoryBlock();
    }

    // Builds the 16-byte fmt payload, then the body in this order: "WAVE", fmt, chunksBefore,
    // data, chunksAfter. Last comes the RIFF header. With the defaults, align is 2 * 16 / 8 = 4
    // and the byte rate is 48000 * 4 = 192000.
    void writeTo (const juce::File& file) const
    {
        juce::MemoryOutputStream fmt;
        const auto align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
        appendLe (fmt, (juce::uint64) formatTag, 2);
        appendLe (fmt, (juce::uint64) channels, 2);
        appendLe (fmt, 48000, 4);
        // The byte rate follows whatever block align is written, so a false align also gives a
        // matching false byte rate.
        appendLe (fmt, (juce::uint64) (48000 * align), 4);
        appendLe (fmt, (juce::uint64) align, 2);
        appendLe (fmt, (juce::uint64) bits, 2);

        juce::MemoryOutputStream body;
        body.write ("WAVE", 4);
        body << chunk ("fmt ", fmt.getMemoryBlock());
        for (const auto& c : chunksBefore)
            body << c;
        const auto data = samples();
        // The data chunk is written by hand rather than through chunk() so that its size field can
        // differ from the bytes that follow; no pad byte is added.
        body.write ("data", 4);
        appendLe (body, (juce::uint64) (declaredDataBytes >= 0 ? declaredDataBytes : (juce::int64) data.getSize()), 4);
        body << data;
        for (const auto& c : chunksAfter)
            body << c;

        juce::MemoryOutputStream whole;
        whole.write ("RIFF", 4);
        // The RIFF size counts everything after its own 8 bytes and is taken from the real body,
        // so the data chunk's size field is the only one that can disagree with the file.
        appendLe (whole, body.getDataSize(), 4);
        whole << body.getMemoryBlock();
        // A failed ASSERT here returns from writeTo only; the calling test is marked failed but
        // keeps running.
        ASSERT_TRUE (file.replaceWithData (whole.getData(), whole.getDataSize()));
    }
};

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// std::hash output is only meaningful within one process, which is enough here because snapshots
// are compared within a single test run.
juce::String checksum (const juce::MemoryBlock& bytes)
{
    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    return juce::String::toHexString ((juce::int64) std::hash<std::string> {}(text));
}

// lstat reports a link's own mode rather than its target's. The mask keeps the permission, setuid,
// setgid and sticky bits, and a name that cannot be stat'ed gives -1.
int modeOf (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

// Every name below a folder with its mode and contents (links not followed): what a command
// that must not touch anything leaves exactly as it was.
std::map<juce::String, juce::String> snapshot (const juce::File& folder)
{
    std::map<juce::String, juce::String> state;
    // The walk is recursive and does not follow links, so a linked folder such as `alias` shows up
    // once as a link and its target's files are not listed a second time.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto& f = entry.getFile();
        // A link records its target path, a folder records "dir" and a file records a hash of its
        // bytes, so retargeting a link, replacing a file and editing one all change the map.
        const auto contents = f.isSymbolicLink() ? "-> " + f.getLinkedTarget().getFullPathName()
                                                 : f.isDirectory() ? juce::String ("dir")
                                                                   : checksum (bytesOf (f));
        // The mode is written in decimal: a file with mode 0600 is recorded as "384 " followed by
        // its hash.
        state[f.getRelativePathFrom (folder)] = juce::String (modeOf (f)) + " " + contents;
    }
    return state;
}

// Makes `name` a symbolic link to `target`, replacing anything already at `name`; note that the
// target comes first.
void link (const juce::File& target, const juce::File& name) { ASSERT_TRUE (target.createSymbolicLink (name, true)); }

//==============================================================================
using RenderSafety = RenderFolder;

// Each case names an output that is an input, the key, an existing file or a case clash, reached
// through every kind of link. Every case must exit with 3, print a single line and leave the
// folder unchanged.
TEST_F (RenderSafety, NoSpellingOfAnInputTheKeyOrAnExistingFileIsReplacedUnasked)
{
    const auto takes = file ("takes");
    ASSERT_TRUE (takes.createDirectory().wasOk());
    ASSERT_TRUE (writeAudioFile (takes.getChildFile ("a.wav"), burstsAndNoise (2, 48000.0, 0.3), 48000.0, 24));
    ASSERT_TRUE (writeAudioFile (takes.getChildFile ("b.wav"), burstsAndNoise (2, 48000.0, 0.3), 48000.0, 24));
    ASSERT_TRUE (writeAudioFile (file ("key.wav"), burstsAndNoise (1, 48000.0, 0.3), 48000.0, 16));
    ASSERT_TRUE (writeAudioFile (file ("master.wav"), burstsAndNoise (2, 48000.0, 0.2), 48000.0, 24));
    // A mode that is not the default, so the --overwrite run below can show that a replaced file
    // keeps it.
    ASSERT_EQ (::chmod (file ("master.wav").getFullPathName().toRawUTF8(), 0600), 0);
    // In one output folder these two would give names that differ only in letter case.
    for (const auto* name : { "A/Take.wav", "B/take.wav" })
        if (file (name).getParentDirectory().createDirectory().wasOk())
            ASSERT_TRUE (writeAudioFile (file (name), burstsAndNoise (1, 48000.0, 0.1), 48000.0, 16));
    // `done` already holds outputs for both takes, so rendering the folder into it finds two
    // existing files.
    ASSERT_TRUE (file ("done").createDirectory().wasOk());
    ASSERT_TRUE (writeAudioFile (file ("done/a.wav"), burstsAndNoise (1, 48000.0, 0.1), 48000.0, 16));
    ASSERT_TRUE (writeAudioFile (file ("done/b.wav"), burstsAndNoise (1, 48000.0, 0.1), 48000.0, 16));

    link (takes, file ("alias"));                         // a linked folder
    link (takes.getChildFile ("a.wav"), file ("hop2.wav")); // a chain of links
    link (file ("hop2.wav"), file ("hop1.wav"));
    link (file ("key.wav"), file ("keylink.wav"));
    ASSERT_TRUE (file ("crossed").createDirectory().wasOk());
    link (takes.getChildFile ("b.wav"), file ("crossed/a.wav"));
    // A hard link shares takes/a.wav's file identity, so no path comparison can show that it is
    // the same file.
    ASSERT_EQ (::link (takes.getChildFile ("a.wav").getFullPathName().toRawUTF8(), file ("hard.wav").getFullPathName().toRawUTF8()), 0);

    const struct
    {
        Args args;
        const char* message;
    } cases[] = {
        { { "takes/a.wav", "-o", "alias/a.wav" }, "alias/a.wav is an input; add --force" },
        { { "takes/a.wav", "-o", "hop1.wav" }, "hop1.wav is an input; add --force" },
        { { "takes/a.wav", "-o", "hard.wav" }, "hard.wav is an input; add --force" },
        { { "takes/a.wav", "-o", "A/../takes/a.wav" }, "takes/a.wav is an input; add --force" },
        { { "takes/a.wav", "--key", "key.wav", "-o", "keylink.wav", "--force" }, "keylink.wav is the key file" },
        { { "takes/a.wav", "takes/b.wav", "-o", "crossed", "--force" }, "crossed/a.wav is the input takes/b.wav" },
        { { "A/Take.wav", "B/take.wav", "-o", "out" }, "two inputs would both write out/take.wav (Take.wav differs only in case" },
        { { "takes/a.wav", "-o", "master.wav" }, "1 output exists already; add --overwrite to replace it: master.wav" },
        { { "takes", "-o", "done" }, "2 outputs exist already; add --overwrite to replace them: done/a.wav, done/b.wav" },
    };

    // There is one snapshot for all cases, so a case that writes anything fails its own check and
    // every check after it.
    const auto before = snapshot (folder);
    for (const auto& [args, message] : cases)
    {
        Args command { "render" };
        command.insert (command.end(), args.begin(), args.end());
        const auto result = PallixCommand::run (folder, command);
        // args[2] labels the failing case; for most cases it is the -o value.
        EXPECT_EQ (result.exitCode, 3) << args[2] << "\n" << result.output;
        EXPECT_TRUE (result.output.contains (message)) << args[2] << "\n" << result.output;
        // The refusal must be exactly one line, with no progress or summary lines before or after
        // it.
        EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), 1) << result.output;
        EXPECT_TRUE (snapshot (folder) == before) << args[2]; // not a byte, mode or name changed
    }

    // Asked for, a replaced file keeps its mode; a new one gets the usual one.
    const auto replaced = PallixCommand::run (folder, { "render", "takes/a.wav", "-o", "master.wav", "--overwrite" });
    // This asserts that the run succeeded before the mode is read.
    ASSERT_EQ (replaced.exitCode, 0) << replaced.output;
    EXPECT_EQ (modeOf (file ("master.wav")), 0600);
    // The new content is the 0.3 s input, 0.3 * 48000 = 14400 frames, and not the old 0.2 s
    // master.
    EXPECT_EQ (readAudioFile (file ("master.wav")).samples.getNumSamples(), 14400);
    const auto fresh = PallixCommand::run (folder, { "render", "takes/a.wav", "-o", "new.wav" });
    ASSERT_EQ (fresh.exitCode, 0) << fresh.output;
    // umask can only be read by setting it, so it is set to 0 and then restored straight away.
    // With a mask of 022 the expected mode is 0666 & ~022 = 0644.
    const auto mask = ::umask (0);
    ::umask (mask);
    EXPECT_EQ (modeOf (file ("new.wav")), 0666 & ~(int) mask);
}

TEST_F (RenderSafety, TemporaryFilesAreNeverOpenedThroughAPlantedLinkAndFitBesideLongNames)
{
    // A long but valid name: its temporary name must not be longer than names may be.
    const auto longName = juce::String::repeatedString ("n", 251) + ".wav";
    // 251 + 4 = 255 bytes, the usual name limit on Linux file systems, so any temporary name made
    // by adding to it would be too long.
    ASSERT_TRUE (writeAudioFile (file (longName), burstsAndNoise (2, 48000.0, 0.2), 48000.0, 16));
    ASSERT_TRUE (writeAudioFile (file ("a.wav"), burstsAndNoise (2, 48000.0, 0.2), 48000.0, 16));
    ASSERT_TRUE (file ("out").createDirectory().wasOk());
    // Dangling links at the names a temporary output once had, pointing where an attacker likes.
    const auto victim = file ("victim.wav");
    // Dangling links at these names: if the render opened or created a file through any of them,
    // victim.wav would appear.
    for (const auto* name : { "out/.a.partial.wav", "out/.a.partial (2).wav", "out/.a.wav.partial" })
        link (victim, file (name));

    const auto result = PallixCommand::run (folder, { "render", "a.wav", longName.toStdString(), "-o", "out" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The victim is still absent, so no link was followed.
    EXPECT_FALSE (victim.exists());
        // namesIn sorts ignoring case, and the dots sort before letters, so the three links come
        // first; longName, starting with "n", goes after "a.wav".
        juce::StringArray expected { ".a.partial (2).wav", ".a.partial.wav", ".a.wav.partial", "a.wav" };
    expected.add (longName);
    // The planted links are still there and unchanged, and no temporary file is left beside the
    // outputs.
    EXPECT_EQ (namesIn (file ("out")), expected);
    // The long-named output holds all 0.2 * 48000 = 9600 frames.
    EXPECT_EQ (readAudioFile (file ("out").getChildFile (longName)).samples.getNumSamples(), 9600);
}

// Blocks until a file whose name starts with `prefix` is created in `folder` (watched from
// construction on), or the timeout passes.
class CreationWatch
{
public:
    // The watch starts at construction, so a creation between here and waitFor stays queued and is
    // not missed. If inotify setup fails, `watch` is negative and waitFor returns false at once.
    explicit CreationWatch (const juce::File& folder)
        : fd (inotify_init1 (IN_CLOEXEC)),
          watch (inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), IN_CREATE))
    {
    }

    ~CreationWatch() { close (fd); }

    // Events are variable length: a header followed by `len` bytes of padded name, so stepping by
    // sizeof(inotify_event) + len walks the buffer. The timeout restarts after each batch, so
    // unrelated creations can stretch the total wait.
    bool waitFor (const juce::String& prefix, int timeoutMs = 60000) const
    {
        // Aligned so that events can be read in place through the cast below.
        alignas (inotify_event) char events[4096];
        pollfd ready { fd, POLLIN, 0 };
        // poll returns 0 on timeout and -1 on error; both end the wait.
        while (watch >= 0 && poll (&ready, 1, timeoutMs) == 1)
        {
            const auto got = read (fd, events, sizeof (events));
            for (ssize_t at = 0; at < got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (events + at);
                // An event about the watched folder itself has len 0 and no name, so it is
                // skipped.
                if (event->len > 0 && juce::String::fromUTF8 (event->name).startsWith (prefix))
                    return true;
                at += (ssize_t) (sizeof (inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    int fd, watch;
};

// Another program (or a second pallix) may take an output's name after the plan found it free.
// The render is frozen the moment its temporary output appears, the name is taken, and the
// render let go on: it must keep that file and fail the input, while the other input renders.
TEST_F (RenderSafety, AFileThatAppearsAtAnOutputsNameWhileRenderingIsKept)
{
    // Long enough that the render is still writing when it is frozen.
    ASSERT_TRUE (writeAudioFile (file ("long.wav"), burstsAndNoise (2, 48000.0, 120.0), 48000.0, 16));
    ASSERT_TRUE (writeAudioFile (file ("short.wav"), burstsAndNoise (2, 48000.0, 0.5), 48000.0, 16));
    const auto out = file ("out");
    ASSERT_TRUE (out.createDirectory().wasOk());

    // The watch is made before the child starts, so the creation of its temporary file cannot be
    // missed.
    const CreationWatch watch (out);
    // With one job the inputs render one after another, so the 120 s input is still writing when
    // the pause comes.
    PallixCommand command (folder, { "render", "long.wav", "short.wav", "-o", "out", "--jobs", "1" });
    // The ".pallix-" prefix is what the temporary output's name is waited for by.
    ASSERT_TRUE (watch.waitFor (".pallix-"));
    // pause returns only once waitpid has seen the child stopped, so nothing the render does can
    // race the planting below.
    ASSERT_TRUE (command.pause());
    const auto taken = out.getChildFile ("long.wav");
    // O_EXCL makes the open fail if the render has already put its file at this name, which is the
    // only way plantedInTime can be false.
    const auto planted = ::open (taken.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    const auto plantedInTime = planted >= 0 && ::write (planted, "someone else's", 14) == 14;
    if (planted >= 0)
        ::close (planted);
    // Resume before finish: a stopped child never closes its output, so the read in finish would
    // block forever.
    command.resume();
    const auto result = command.finish();
    // Checked after finish so the child is always reaped, even when the name could not be taken in
    // time.
    ASSERT_TRUE (plantedInTime) << "the render finished before the name could be taken\n" << result.output;

    // An exit code of 1 means one input failed while the others rendered.
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains ("pallix: writing out/long.wav failed: a file of that name appeared while rendering; "
                                         "it is kept"))
        << result.output;
    EXPECT_TRUE (result.output.contains ("1 rendered (0 with warnings), 0 skipped, 1 failed")) << result.output;
    EXPECT_EQ (taken.loadFileAsString(), "someone else's");
    EXPECT_EQ (namesIn (out), juce::StringArray ({ "long.wav", "short.wav" })); // no temporary file left
    // short.wav still renders in full: 0.5 * 48000 = 24000 frames.
    EXPECT_EQ (readAudioFile (out.getChildFile ("short.wav")).samples.getNumSamples(), 24000);
}

//==============================================================================
using RenderDamage = RenderFolder;

// Copies the first `bytesKept` bytes of `source`; a count larger than the file copies it whole.
juce::File cutFile (const juce::File& source, const juce::File& dest, juce::int64 bytesKept)
{
    const auto bytes = bytesOf (source);
    EXPECT_TRUE (dest.replaceWithData (bytes.getData(), (size_t) juce::jmin<juce::int64> (bytesKept, (juce::int64) bytes.getSize())));
    return dest;
}

// 200 bytes flipped in the middle: a bit rot the container's framing may not notice.
void corruptCopy (const juce::File& source, const juce::File& dest)
{
    // The source must be at least 400 bytes so that the 200 flipped bytes, starting at the middle,
    // stay inside the buffer. XOR with 0x5a changes every bit pattern and would undo itself if
    // applied twice.
    auto bytes = bytesOf (source);
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    for (size_t i = bytes.getSize() / 2; i < bytes.getSize() / 2 + 200; ++i)
        data[i] ^= 0x5a;
    EXPECT_TRUE (dest.replaceWithData (bytes.getData(), bytes.getSize()));
}

TEST_F (RenderDamage, DamagedInputsRenderWhatTheyHoldAndSaySoOnTheirLine)
{
    constexpr double rate = 48000.0;
    // 16.8 s at 48 kHz is 806400 frames.
    const auto take = burstsAndNoise (2, rate, 16.8);
    ASSERT_TRUE (writeAudioFile (file ("full.wav"), take, rate, 16));
    ASSERT_TRUE (writeAudioFile (file ("full.aiff"), take, rate, 16));
    ASSERT_TRUE (writeAudioFile (file ("full.flac"), take, rate, 16));
    // Two channels of 16 bits give 4 bytes per frame.
    const auto frameBytes = 4;
    const auto held = (juce::int64) (5.2 * rate);
    // 806400 - 249600 = 556800 frames, so 2227200 bytes come off the end of the WAV and the AIFF.
    const auto missing = (juce::int64) take.getNumSamples() - held;
    // The audio is the last chunk JUCE writes, so cutting bytes off the end cuts frames.
    cutFile (file ("full.wav"), file ("cut.wav"), file ("full.wav").getSize() - missing * frameBytes);
    cutFile (file ("full.aiff"), file ("cut.aiff"), file ("full.aiff").getSize() - missing * frameBytes);
    // FLAC is compressed, so the frames left after a cut cannot be worked out from a byte count;
    // that case expects -1 below.
    cutFile (file ("full.flac"), file ("cut.flac"), file ("full.flac").getSize() * 5 / 16);
    corruptCopy (file ("full.flac"), file ("hit.flac"));
    // 444 bytes whose data chunk claims 4 GB.
    HandMadeWav liar;
    liar.frames = 100;
    // At the header's 192000 bytes per second, 4294967280 bytes last 22369.6 s, which is the
    // 6:12:49.6 in the expected warning.
    liar.declaredDataBytes = 0xfffffff0;
    liar.writeTo (file ("liar.wav"));
    // 44 header bytes (12 RIFF, 24 fmt, 8 data header) plus 100 frames * 4 bytes.
    ASSERT_EQ (file ("liar.wav").getSize(), 444);

    const struct
    {
        const char* name;
        juce::int64 frames; // -1: what the decoder finds, no more than the whole take
        const char* warning;
    } cases[] = {
        { "cut.wav", held, "the header promises 16.8 s but the file holds 5.2 s: rendered what is there" },
        { "cut.aiff", held, "the header promises 16.8 s but the file holds 5.2 s: rendered what is there" },
        { "cut.flac", -1, "the header promises 16.8 s but the file holds " },
        { "hit.flac", -1, "decoding error" },
        { "liar.wav", 100, "the header promises 6:12:49.6 but the file holds 0.0 s" },
    };

    for (const auto& [name, frames, warning] : cases)
    {
        const juce::String output = juce::String ("out-") + name;
        const auto result = PallixCommand::run (folder, { "render", name, "-o", output.toStdString() });
        EXPECT_EQ (result.exitCode, 0) << name << "\n" << result.output;
        const auto lines = juce::StringArray::fromLines (result.output.trim());
        // The progress line is "[n/total] input -> output", followed by the warning.
        EXPECT_TRUE (lines[0].startsWith (juce::String ("[1/1] ") + name + " -> " + output)) << result.output;
        EXPECT_TRUE (lines[0].contains (", warning: ") && lines[0].contains (warning)) << result.output;
        EXPECT_TRUE (lines[1].startsWith ("1 rendered (1 with warnings), 0 skipped, 0 failed")) << result.output;

        const auto rendered = readAudioFile (file (output)).samples.getNumSamples();
        if (frames >= 0)
            EXPECT_EQ (rendered, frames) << name;
        else
            EXPECT_TRUE (rendered > 0 && rendered <= take.getNumSamples()) << name << " " << rendered;

        // Strict: the damage fails the file and nothing is written.
        const auto strict = PallixCommand::run (folder, { "render", name, "-o", "strict.wav.d/", "--strict" });
        EXPECT_EQ (strict.exitCode, 1) << strict.output;
        EXPECT_TRUE (strict.output.contains (juce::String (name) + " not rendered (--strict): ")) << strict.output;
        EXPECT_TRUE (strict.output.contains ("0 rendered (0 with warnings), 0 skipped, 1 failed")) << strict.output;
        EXPECT_EQ (namesIn (file ("strict.wav.d")), juce::StringArray()) << name;
    }
    // No more than the data justifies: 100 frames of 16-bit stereo after a 44-byte header.
    EXPECT_EQ (file ("out-liar.wav").getSize(), 444);
}

// A damaged key renders as far as it goes, silent after, as a damaged input does: the input's
// line says what was wrong with the key, and --strict fails the input.
TEST_F (RenderDamage, ADamagedKeyIsNamedOnItsInputsLineAndStrictFailsIt)
{
    constexpr double rate = 48000.0;
    ASSERT_TRUE (writeAudioFile (file ("voice.wav"), burstsAndNoise (2, rate, 3.0), rate, 16));
    const auto key = burstsAndNoise (1, rate, 3.0);
    ASSERT_TRUE (writeAudioFile (file ("key.wav"), key, rate, 16));
    ASSERT_TRUE (writeAudioFile (file ("key.flac"), key, rate, 16));
    // The mono 16-bit key has 2 bytes per frame, so 2.0 * 48000 * 2 = 192000 bytes come off,
    // leaving 1.0 s of the 3.0 s.
    cutFile (file ("key.wav"), file ("cut.wav"), file ("key.wav").getSize() - (juce::int64) (2.0 * rate) * 2);
    corruptCopy (file ("key.flac"), file ("hit.flac"));

    const struct
    {
        const char* key;
        const char* warning;
    } cases[] = {
        { "cut.wav", "the key: the header promises 3.0 s but the file holds 1.0 s" },
        { "hit.flac", "the key: " },
    };
    for (const auto& [keyName, warning] : cases)
    {
        SCOPED_TRACE (keyName);
        const auto output = juce::String ("out-") + keyName + ".wav";
        const auto result = PallixCommand::run (folder, { "render", "voice.wav", "--key", keyName, "-o", output.toStdString() });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        const auto lines = juce::StringArray::fromLines (result.output.trim());
        // The input's line is the second to last; the summary is the last, and any earlier lines
        // are not checked.
        const auto line = lines[lines.size() - 2];
        EXPECT_TRUE (line.startsWith ("[1/1] voice.wav -> " + output) && line.contains (", warning: " + juce::String (warning)))
            << result.output;
        EXPECT_TRUE (lines[lines.size() - 1].startsWith ("1 rendered (1 with warnings), 0 skipped, 0 failed")) << result.output;
        // The output keeps the voice's full 3.0 s, 144000 frames, even though the key is shorter
        // or damaged.
        EXPECT_EQ (readAudioFile (file (output)).samples.getNumSamples(), (int) (3.0 * rate));

        const auto strict = PallixCommand::run (folder, { "render", "voice.wav", "--key", keyName, "-o", "strict/", "--strict" });
        EXPECT_EQ (strict.exitCode, 1) << strict.output;
        EXPECT_TRUE (strict.output.contains ("voice.wav not rendered (--strict): " + juce::String (warning))) << strict.output;
        EXPECT_TRUE (strict.output.contains ("0 rendered (0 with warnings), 0 skipped, 1 failed")) << strict.output;
        EXPECT_EQ (namesIn (file ("strict")), juce::StringArray());
    }
}

TEST_F (RenderDamage, UnreadableInputsAreSkippedByNameAndTheRestRender)
{
    const auto takes = file ("takes");
    ASSERT_TRUE (takes.createDirectory().wasOk());
    ASSERT_TRUE (writeAudioFile (takes.getChildFile ("good.wav"), burstsAndNoise (2, 48000.0, 0.5), 48000.0, 16));
    HandMadeWav noAlign;
    // A block align of 0 contradicts 2 channels of 16 bits, which need 4 bytes per frame.
    noAlign.blockAlign = 0;
    noAlign.writeTo (takes.getChildFile ("align0.wav"));
    HandMadeWav sevenBit;
    // With 7 bits, samples() writes no bytes, so only the fmt chunk carries the oddity; block
    // align 2 is given because 2 * 7 / 8 rounds down to 1.
    sevenBit.bits = 7;
    sevenBit.blockAlign = 2;
    sevenBit.writeTo (takes.getChildFile ("bits7.wav"));
    ASSERT_TRUE (takes.getChildFile ("text.wav").replaceWithText ("not audio"));
    // A Latin-1 name, as old archives and some network shares hold.
    const auto latin1 = takes.getFullPathName().toStdString() + "/caf\xe9.wav";
    ASSERT_TRUE (takes.getChildFile ("good.wav").copyFileTo (takes.getChildFile ("copy.tmp")));
    // The path is built as raw bytes and renamed with the system call so the non-UTF-8 byte
    // reaches the file system unchanged.
    ASSERT_EQ (::rename (takes.getChildFile ("copy.tmp").getFullPathName().toRawUTF8(), latin1.c_str()), 0);

    const auto result = PallixCommand::run (folder, { "render", "takes", "-o", "out" });
    // Four inputs are skipped, so the exit code is 3 even though good.wav renders.
    EXPECT_EQ (result.exitCode, 3) << result.output;
    for (const auto* line : { "pallix: cannot read takes/align0.wav: block align 0 does not fit 2 channels of 16-bit samples",
                              "pallix: cannot read takes/bits7.wav: 7-bit integer samples make no sense",
                              "pallix: skipped takes/caf\\xE9.wav: its name is not valid UTF-8",
                              "pallix: cannot read takes/text.wav: not a WAV, AIFF or FLAC file",
                              "[1/1] takes/good.wav -> out/good.wav (0.5 s)",
                              "1 rendered (0 with warnings), 4 skipped, 0 failed" })
        EXPECT_TRUE (result.output.contains (line)) << line << "\n" << result.output;
    // Only the readable input leaves an output.
    EXPECT_EQ (namesIn (file ("out")), juce::StringArray ({ "good.wav" }));
}

//==============================================================================
using RenderFormats = RenderFolder;

TEST_F (RenderFormats, SampleFormatsAndEveryOtherChunkComeOutAsTheyWentIn)
{
    juce::MemoryOutputStream list;
    list.write ("INFO", 4);
    list << chunk ("INAM", juce::MemoryBlock ("odd", 3)) << chunk ("IART", juce::MemoryBlock ("Ferrin", 6));
    const auto ixml = juce::String ("<BWFXML><PROJECT>p</PROJECT><NOTE>kept</NOTE></BWFXML>");
    // A zero-filled bext chunk of 602 bytes and an iXML chunk of 54 bytes go before the audio.
    const std::vector<juce::MemoryBlock> before { chunk ("bext", juce::MemoryBlock (602, true)),
                                                  chunk ("iXML", juce::MemoryBlock (ixml.toRawUTF8(), ixml.getNumBytesAsUTF8())) };
    // An INFO list and an unknown chunk whose 1-byte payload gets a pad byte go after the audio.
    const std::vector<juce::MemoryBlock> after { chunk ("LIST", list.getMemoryBlock()), chunk ("zzzz", juce::MemoryBlock ("?", 1)) };

    const struct
    {
        const char* name;
        int bits, formatTag;
    } cases[] = { { "int32.wav", 32, 1 }, { "float64.wav", 64, 3 }, { "int16.wav", 16, 1 }, { "int24.wav", 24, 1 } };

    for (const auto& [name, bits, formatTag] : cases)
    {
        HandMadeWav wav;
        wav.bits = bits;
        wav.formatTag = formatTag;
        wav.chunksBefore = before;
        wav.chunksAfter = after;
        wav.writeTo (file (name));

        const auto result = PallixCommand::run (folder, { "render", name, "-o", "out/", "--set", "threshold=-80" });
        ASSERT_EQ (result.exitCode, 0) << name << "\n" << result.output;

        // Everything but the samples is the input's, byte for byte: header, fmt, metadata.
        const auto in = bytesOf (file (name)), out = bytesOf (file ("out").getChildFile (name));
        // Equal sizes mean no chunk was dropped, added or resized.
        ASSERT_EQ (out.getSize(), in.getSize()) << name;
        const auto samplesBytes = wav.samples().getSize();
        // RIFF header 12, fmt chunk 8 + 16, bext 8 + 602, iXML 8 + 54, data header 8: the samples
        // start at byte 716.
        const auto audioOffset = 12 + 8 + 16 + before[0].getSize() + before[1].getSize() + 8;
        EXPECT_EQ (std::memcmp (in.getData(), out.getData(), audioOffset), 0) << name;
        // Everything after the samples; for 16-bit stereo the 4800 frames take 19200 bytes, so the
        // tail starts at 19916. The data size is even in every case, so there is no pad byte
        // before it.
        const auto tail = audioOffset + samplesBytes;
        EXPECT_EQ (std::memcmp (static_cast<const char*> (in.getData()) + tail, static_cast<const char*> (out.getData()) + tail,
                                in.getSize() - tail),
                   0)
            << name;

        const auto read = readAudioFile (file ("out").getChildFile (name));
        // Only formats up to 32 bits are read back through the reader; the 64-bit float file is
        // checked by the byte comparisons above.
        if (bits <= 32)
        {
            EXPECT_EQ (read.bitsPerSample, bits) << name;
            EXPECT_EQ (read.isFloat, formatTag == 3) << name;
            EXPECT_EQ (read.samples.getNumSamples(), wav.frames) << name;
        }
    }
}

TEST_F (RenderFormats, FloatAiffCIsReadAndWrittenAsFloatAiffC)
{
    // 0.1 s of a mono 44.1 kHz sine as 32-bit big-endian floats.
    constexpr int frames = 4410;
    // The COMM payload: channels, frames, bits, rate, compression type and a zero-length
    // compression name padded to two bytes, 24 bytes in all.
    juce::MemoryOutputStream comm;
    comm.writeShortBigEndian (1);
    comm.writeIntBigEndian (frames);
    comm.writeShortBigEndian (32);
    const juce::uint8 rate[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 }; // 44100 as an 80-bit float
    comm.write (rate, 10);
    comm.write ("fl32", 4);
    comm.writeShortBigEndian (0);
    // SSND begins with a zero offset and a zero block size, and the big-endian samples follow.
    juce::MemoryOutputStream ssnd;
    ssnd.writeIntBigEndian (0);
    ssnd.writeIntBigEndian (0);
    for (int i = 0; i < frames; ++i)
        ssnd.writeFloatBigEndian (0.25f * (float) std::sin (0.06 * i));
    juce::MemoryOutputStream body;
    body.write ("AIFC", 4);
    // Each chunk gets its id, a big-endian size and its payload; both payload sizes are even, so
    // no pad bytes are needed.
    for (const auto& [id, payload] : { std::pair { "COMM", &comm }, std::pair { "SSND", &ssnd } })
    {
        body.write (id, 4);
        body.writeIntBigEndian ((int) payload->getDataSize());
        body << payload->getMemoryBlock();
    }
    juce::MemoryOutputStream whole;
    whole.write ("FORM", 4);
    whole.writeIntBigEndian ((int) body.getDataSize());
    whole << body.getMemoryBlock();
    ASSERT_TRUE (file ("float.aifc").replaceWithData (whole.getData(), whole.getDataSize()));

    const auto result = PallixCommand::run (folder, { "render", "float.aifc", "-o", "out.aifc", "--set", "threshold=-80" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // 4410 frames at 44.1 kHz print as 0.1 s.
    EXPECT_TRUE (result.output.contains ("[1/1] float.aifc -> out.aifc (0.1 s)")) << result.output;
    const auto in = bytesOf (file ("float.aifc")), out = bytesOf (file ("out.aifc"));
    ASSERT_EQ (out.getSize(), in.getSize());
    // FORM header 12, COMM header 8 + 24 payload, then SSND's header and its offset and block
    // size, 16 bytes: the first sample is at byte 60.
    const auto header = (size_t) 12 + 8 + comm.getDataSize() + 16; // up to the first sample
    EXPECT_EQ (std::memcmp (in.getData(), out.getData(), header), 0);
}

TEST_F (RenderFormats, ClippedSamplesAreCountedAndDitherCanBeTurnedOff)
{
    constexpr double rate = 48000.0;
    const auto sine = harness::sine ((int) rate, rate, 440.0, 0.5f); // -6 dBFS
    ASSERT_TRUE (writeAudioFile (file ("sine.wav"), sine, rate, 24));

    // With output set to 24, the render must finish but report clipped samples.
    const auto loud = PallixCommand::run (folder, { "render", "sine.wav", "-o", "loud.wav", "--set", "output=24" });
    ASSERT_EQ (loud.exitCode, 0) << loud.output;
    EXPECT_TRUE (loud.output.contains ("(1.0 s), warning: ")) << loud.output;
    EXPECT_TRUE (loud.output.contains (" samples clipped (9")) << loud.output;

    // The same clipping under --strict fails the input and writes no file.
    const auto strict = PallixCommand::run (folder, { "render", "sine.wav", "-o", "strict.wav", "--set", "output=24", "--strict" });
    EXPECT_EQ (strict.exitCode, 1) << strict.output;
    EXPECT_FALSE (file ("strict.wav").exists());

    // Without dither a 16-bit render is the processor's output rounded; with it, it is not,
    // and stays within a step and a half.
    ASSERT_TRUE (writeAudioFile (file ("quiet.wav"), burstsAndNoise (1, rate, 1.0), rate, 16));
    // The reference starts from the samples read back from the 16-bit file, so both sides begin
    // with the same quantised input.
    const auto input = readAudioFile (file ("quiet.wav")).samples;
    const auto expected = renderInProcess (input, rate, {});
    for (const auto dither : { false, true })
    {
        Args args { "render", "quiet.wav", "-o", dither ? "dithered.wav" : "plain.wav" };
        if (! dither)
            args.push_back ("--no-dither");
        const auto result = PallixCommand::run (folder, args);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto output = readAudioFile (file (dither ? "dithered.wav" : "plain.wav")).samples;
        // Scaling by 32768 measures the difference in 16-bit steps. Plain rounding stays within
        // half a step; dither must move some samples by more than half a step and none by more
        // than 1.5.
        const auto difference = largestDifference (output, expected) * 32768.0f;
        if (dither)
            EXPECT_TRUE (difference > 0.5f && difference <= 1.5f) << difference;
        else
            EXPECT_LE (difference, 0.5f);
    }
}
} // namespace
