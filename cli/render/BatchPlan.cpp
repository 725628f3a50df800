/*
 * Builds and checks a render batch before any sample is written. make takes its steps in a fixed
 * order: addInputs expands folders and opens each file, placeOutputs gives each task its output
 * and rejects collisions, and checkKey compares the key with every task; the first Problem ends
 * the plan. tasks and containers are filled together and share their indexes, which placeOutputs
 * relies on. A file that cannot be rendered becomes a line in skipped rather than failing the
 * batch, and a key whose length differs from an input only adds a warning. findInputs runs the
 * input step alone.
 */
#include "cli/render/BatchPlan.h"

#include "cli/audiofile/AudioFileWriter.h"
#include "cli/audiofile/FileIdentity.h"
#include "cli/common/Text.h"

#include "strake/processor/SafeText.h"

#include <algorithm>
#include <map>

#if ! JUCE_WINDOWS
 #include <dirent.h>
#endif

namespace pallix
{
namespace
{
// A relative path is taken from the current working directory at the moment of the call.
juce::File resolve (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); }

// Every problem made here carries exitBadInput, unlike the exitUsage problem make returns for a
// file output with several inputs.
Problem badInput (const juce::String& message) { return { exitBadInput, message }; }

// A leading dot marks a name as hidden on every platform, Windows included.
bool isHiddenName (const juce::String& name) { return name.startsWithChar ('.'); }

// The names in a folder as the system gives them: bytes, which need not be UTF-8.
std::vector<std::string> namesIn (const juce::File& folder)
{
    std::vector<std::string> names;
#if JUCE_WINDOWS
    // On Windows the names come from JUCE's search, files only; elsewhere readdir gives every
    // entry raw, "." and ".." and subfolders too, and addFolder filters them.
    for (const auto& child : folder.findChildFiles (juce::File::findFiles, false))
        names.push_back (child.getFileName().toStdString());
#else
    // A folder that cannot be opened yields no names, which addInputs then reports as a folder
    // with no audio files.
    if (auto* dir = ::opendir (folder.getFullPathName().toRawUTF8()))
    {
        while (const auto* entry = ::readdir (dir))
            names.emplace_back (entry->d_name);
        ::closedir (dir);
    }
#endif
    // Byte order is not a locale's order: "B.wav" sorts before "a.wav".
    std::sort (names.begin(), names.end()); // by bytes: the order of the report
    return names;
}

juce::String listed (const juce::StringArray& names)
{
    // At most ten names are shown: thirteen existing outputs give the first ten, then " and 3
    // more".
    constexpr int shown = 10;
    juce::StringArray first;
    for (int i = 0; i < names.size() && i < shown; ++i)
        first.add (names[i]);
    return first.joinIntoString (", ") + (names.size() > shown ? " and " + juce::String (names.size() - shown) + " more" : "");
}
} // namespace

// Inputs come first because the number of tasks decides whether a file output is allowed; outputs
// must be placed before checkKey, and createOutputFolders is left to the caller.
std::variant<BatchPlan, Problem> BatchPlan::make (const RenderOptions& options, AudioFiles& files)
{
    BatchPlan plan;
    if (auto problem = plan.addInputs (options.inputs, files))
        return *problem;

    // An empty key option means no key: keyFile stays the default File, which placeOutputs and
    // checkKey test for.
    if (options.key.isNotEmpty())
        plan.keyFile = resolve (options.key);

    // An output named like an audio file is a file; anything else is a folder.
    const auto output = resolve (options.output);
    // "out.wav" names a file, while "out", an existing folder, or "out.wav/" with a trailing
    // separator names a folder.
    const auto outputIsFolder = output.isDirectory() || ! files.isAudioFile (output)
                                || options.output.endsWithChar ('/') || options.output.endsWithChar ('\\');
    // Skipped inputs count too, so two inputs need a folder even when only one of them can be
    // read.
    if (! outputIsFolder && plan.tasks.size() + (size_t) plan.skipped.size() > 1)
        return Problem { exitUsage, "several inputs need an output folder, not the file " + displayName (output) };

    if (auto problem = plan.placeOutputs (output, outputIsFolder, options, files))
        return *problem;
    if (auto problem = plan.checkKey())
        return *problem;
    return plan;
}

// skipped is written only when the inputs are found; on a Problem the caller's array is left as it
// was.
std::variant<std::vector<RenderTask>, Problem> BatchPlan::findInputs (const juce::StringArray& inputs, AudioFiles& files,
                                                                       juce::StringArray& skipped)
{
    BatchPlan plan;
    if (auto problem = plan.addInputs (inputs, files))
        return *problem;
    skipped = plan.skipped;
    return plan.tasks;
}

// The first path that is neither a folder nor an existing file ends the whole list with a Problem.
std::optional<Problem> BatchPlan::addInputs (const juce::StringArray& inputs, AudioFiles& files)
{
    for (const auto& path : inputs)
    {
        const auto input = resolve (path);
        if (input.isDirectory())
        {
            // Skipped lines count as well, so a folder holding only unreadable audio files is not
            // called empty; its reasons are shown instead.
            const auto before = tasks.size() + (size_t) skipped.size();
            addFolder (input, files);
            if (tasks.size() + (size_t) skipped.size() == before)
                return badInput ("no audio files (" + files.extensionsText() + ") in the folder " + displayName (input));
        }
        else if (! input.existsAsFile())
            return badInput ("no such file: " + displayName (input));
        else
            addInputFile (input);
    }
    return std::nullopt;
}

// Only the folder's own entries are read; a subfolder fails the existsAsFile test and is passed
// over, so nothing below it renders.
void BatchPlan::addFolder (const juce::File& folder, AudioFiles& files)
{
    for (const auto& name : namesIn (folder))
    {
        if (! strake::isValidUtf8 (name.data(), name.size()))
        {
            // JUCE cannot name such a file, so it cannot be opened; it is not passed over in silence.
            skipped.add ("skipped " + displayName (folder) + "/" + escapedName (name.c_str()) + ": its name is not valid UTF-8");
            continue;
        }
        // Names reach JUCE only after the UTF-8 check, so fromUTF8 here never meets invalid bytes.
        const auto child = folder.getChildFile (juce::String::fromUTF8 (name.c_str()));
        // Hidden files include the temporary outputs a killed run may have left.
        if (isHiddenName (child.getFileName()) || ! files.isAudioFile (child) || ! child.existsAsFile())
            continue;
        addInputFile (child);
    }
}

// An input ends either as a task or as one line in skipped: an open failure keeps the reader's
// message, more than two channels or a writer refusal get their own reason.
void BatchPlan::addInputFile (const juce::File& file)
{
    auto opened = AudioFileReader::open (file);
    if (auto* problem = std::get_if<Problem> (&opened))
    {
        skipped.add (problem->message);
        return;
    }
    const auto& reader = *std::get<std::unique_ptr<AudioFileReader>> (opened);
    const auto& info = reader.info();
    if (info.channels > 2)
        skipped.add (displayName (file) + " has " + juce::String (info.channels)
                     + " channels; only mono and stereo files can be rendered");
    else if (const auto refusal = AudioFileWriter::refusalFor (reader))
        skipped.add ("skipped " + displayName (file) + ": " + *refusal);
    else
    {
        // The output is left empty for placeOutputs; the length is what the reader reports before
        // decoding. containers gets the matching entry, so index i refers to one input in both
        // vectors.
        tasks.push_back ({ file, {}, info.frames, info.sampleRate });
        containers.push_back (info.container);
    }
}

std::optional<Problem> BatchPlan::placeOutputs (const juce::File& output, bool outputIsFolder, const RenderOptions& options,
                                                AudioFiles& files)
{
    // Identities are taken once, before any output is placed; keyIdentity is empty when there is
    // no key, and comparing with an empty optional never matches.
    const auto keyIdentity = keyFile != juce::File() ? FileIdentity::of (keyFile) : std::nullopt;
    std::vector<std::optional<FileIdentity>> inputIdentities;
    for (const auto& task : tasks)
        inputIdentities.push_back (FileIdentity::of (task.input));

    std::map<juce::String, juce::File> slots;
    juce::StringArray existing;
    for (size_t i = 0; i < tasks.size(); ++i)
    {
        auto& task = tasks[i];
        // In a folder an output keeps its input's file name: "in/a.wav" with "-o out/" becomes
        // "out/a.wav", so a.wav from two folders collides at the slot check below.
        task.output = outputIsFolder ? output.getChildFile (task.input.getFileName()) : output;
        const auto shown = displayName (task.output);

        if (! files.hasExtensionOf (containers[i], task.output))
            return badInput (shown + ": an output keeps its input's format, so it needs the extension of "
                             + displayName (task.input));
        if (task.output.isDirectory())
            return badInput (shown + " is a folder, not a file");

        // Outputs are keyed by outputSlot; when the key is taken, the message names the clash and,
        // where the two file names are spelled differently, says they differ only in case.
        const auto [slot, isNew] = slots.emplace (outputSlot (task.output), task.output);
        if (! isNew)
            return badInput ("two inputs would both write " + shown
                             + (slot->second.getFileName() != task.output.getFileName()
                                    ? " (" + slot->second.getFileName() + " differs only in case, one file on many drives)"
                                    : juce::String()));

        // By identity, not by spelling: links, "..", hard links and case all lead to one file.
        const auto identity = FileIdentity::of (task.output);
        // An output with no identity is compared with neither the key nor the inputs.
        if (identity && identity == keyIdentity)
            return badInput (shown + " is the key file; an output never replaces it");
        // Every input is compared, the task's own one included, so the check covers both another
        // input and its own.
        for (size_t j = 0; identity && j < tasks.size(); ++j)
        {
            if (identity != inputIdentities[j])
                continue;
            // Another input may not have been read yet when this one's render lands on it.
            if (j != i)
                return badInput (shown + " is the input " + displayName (tasks[j].input)
                                 + "; an output may replace only its own input");
            // Replacing its own input is allowed only with --force.
            if (! options.force)
                return badInput (shown + " is an input; add --force to replace it with its render");
        }
        if (nameIsTaken (task.output))
            existing.add (shown);
    }

    // Existing outputs are collected over all tasks first, so one message lists every one of them
    // instead of stopping at the first.
    if (! existing.isEmpty() && ! options.overwrite)
        return badInput (juce::String (existing.size()) + (existing.size() == 1 ? " output exists" : " outputs exist")
                         + " already; add --overwrite to replace " + (existing.size() == 1 ? "it: " : "them: ")
                         + listed (existing));
    return std::nullopt;
}

// With no key, nothing is checked and the plan stands as it is.
std::optional<Problem> BatchPlan::checkKey()
{
    if (keyFile == juce::File())
        return std::nullopt;
    if (! keyFile.existsAsFile())
        return badInput ("no such key file: " + displayName (keyFile));

    auto opened = AudioFileReader::open (keyFile);
    if (auto* problem = std::get_if<Problem> (&opened))
        return badInput (problem->message.replace ("cannot read ", "cannot read the key "));
    const auto& key = *std::get<std::unique_ptr<AudioFileReader>> (opened);
    const auto& info = key.info();
    if (info.channels > 2)
        return badInput ("the key " + displayName (keyFile) + " has " + juce::String (info.channels)
                         + " channels; a key is mono or stereo");

    for (const auto& task : tasks)
    {
        // Each task is checked, so a key must share the rate of every input; the first mismatch
        // ends the plan.
        if (! juce::approximatelyEqual (info.sampleRate, task.sampleRate))
            return badInput ("the key " + displayName (keyFile) + " runs at " + juce::String (info.sampleRate) + " Hz but "
                             + displayName (task.input) + " at " + juce::String (task.sampleRate)
                             + " Hz; a key needs its input's sample rate");

        // A key that ends early falls silent, as a track that ends does; a longer one is cut.
        if (info.frames < task.lengthInSamples)
            warnings.add ("the key " + displayName (keyFile) + " (" + formatDuration (info.seconds()) + ") is shorter than "
                          + displayName (task.input) + " (" + formatDuration (task.seconds())
                          + "): the key is silent after its end");
        else if (info.frames > task.lengthInSamples)
            warnings.add ("the key " + displayName (keyFile) + " (" + formatDuration (info.seconds()) + ") is longer than "
                          + displayName (task.input) + " (" + formatDuration (task.seconds())
                          + "): the rest of the key is not used");
    }
    return std::nullopt;
}

// The sum of the header lengths, which a damaged file may overstate.
juce::int64 BatchPlan::totalSamples() const
{
    juce::int64 total = 0;
    for (const auto& task : tasks)
        total += task.lengthInSamples;
    return total;
}

// A folder that already exists gives no error; on the first failure the loop stops, and folders
// made before it stay.
std::optional<Problem> BatchPlan::createOutputFolders() const
{
    for (const auto& task : tasks)
    {
        const auto folder = task.output.getParentDirectory();
        const auto result = folder.createDirectory();
        if (result.failed())
            return badInput ("cannot create the folder " + displayName (folder) + ": " + result.getErrorMessage());
    }
    return std::nullopt;
}
} // namespace pallix
