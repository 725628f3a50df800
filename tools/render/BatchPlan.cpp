/*
 * Builds a render batch in stages that each either pass or return a Problem holding an exit code
 * and a message. make expands the inputs into tasks, decides whether the output names a file or a
 * folder, gives each task its output and then checks the key against every task. The stages share
 * the plan's tasks, keyFile and warnings, so placeOutputs needs the tasks from addInputs, and its
 * key test needs keyFile set before it runs. findInputs runs only the first stage. The only call
 * here that changes the disk is createOutputFolders, which the caller makes separately.
 */
#include "tools/render/BatchPlan.h"

#include "tools/render/Text.h"

#include <set>

namespace pallix
{
namespace
{
// Relative paths are taken from the working folder; getChildFile leaves an absolute path as it is.
juce::File resolve (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); }

Problem badInput (const juce::String& message) { return { exitBadInput, message }; }

// Compares the files as given and after following links, so a symbolic link to an input or to the
// key counts as that file.
bool isSameFile (const juce::File& a, const juce::File& b)
{
    return a == b || a.getLinkedTarget() == b.getLinkedTarget();
}
} // namespace

std::variant<BatchPlan, Problem> BatchPlan::make (const RenderOptions& options, AudioFiles& files)
{
    BatchPlan plan;
    // Inputs come first, because every later check walks the tasks they produce.
    if (auto problem = plan.addInputs (options.inputs, files))
        return *problem;

    // An empty key option leaves keyFile as the default File, which the later checks read as no
    // key.
    if (options.key.isNotEmpty())
        plan.keyFile = resolve (options.key);

    // An output named like an audio file is a file; anything else is a folder.
    const auto output = resolve (options.output);
    // Example: "out/" is a folder even before it exists; a missing "mix.wav" is a file if its
    // extension is an audio one; "mix" is a folder.
    const auto outputIsFolder = output.isDirectory() || ! files.isAudioFile (output)
                                || options.output.endsWithChar ('/') || options.output.endsWithChar ('\\');
    // A single output file can take only one task; two inputs into "mix.wav" stop here with the
    // usage exit code rather than bad input.
    if (! outputIsFolder && plan.tasks.size() != 1)
        return Problem { exitUsage, "several inputs need an output folder, not the file " + displayName (output) };

    if (auto problem = plan.placeOutputs (output, outputIsFolder, options.force, files))
        return *problem;
    if (auto problem = plan.checkKey (files))
        return *problem;
    return plan;
}

std::variant<std::vector<RenderTask>, Problem> BatchPlan::findInputs (const juce::StringArray& inputs, AudioFiles& files)
{
    BatchPlan plan;
    if (auto problem = plan.addInputs (inputs, files))
        return *problem;
    return plan.tasks;
}

std::optional<Problem> BatchPlan::addInputs (const juce::StringArray& inputs, AudioFiles& files)
{
    for (const auto& path : inputs)
    {
        const auto input = resolve (path);
        if (input.isDirectory())
        {
            // Only the folder's own files are taken, not those in its subfolders.
            auto children = input.findChildFiles (juce::File::findFiles, false);
            children.sort(); // by path, as the system compares names: the order of the report
            // Counts the files kept, so a folder holding only hidden or non-audio files is an
            // error rather than an empty batch.
            auto added = 0;
            for (const auto& child : children)
            {
                // Hidden files include the temporary outputs a killed run may have left.
                if (! files.isAudioFile (child) || child.isHidden())
                    continue;
                // The first unreadable or multichannel file in a folder fails the whole batch, not
                // just that file.
                if (auto problem = addInputFile (child, files))
                    return problem;
                ++added;
            }
            if (added == 0)
                return badInput ("no audio files (" + files.extensionsText() + ") in the folder " + displayName (input));
        }
        else if (! input.existsAsFile())
            return badInput ("no such file: " + displayName (input));
        else if (auto problem = addInputFile (input, files))
            return problem;
    }
    return std::nullopt;
}

std::optional<Problem> BatchPlan::addInputFile (const juce::File& file, AudioFiles& files)
{
    const auto reader = files.openReader (file);
    // Opening a reader proves the file decodes; a reader with no positive sample rate counts as
    // unreadable too.
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return badInput ("cannot read " + displayName (file) + ": not a " + files.formatNames() + " file");
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return badInput (displayName (file) + " has " + juce::String (reader->numChannels)
                         + " channels; only mono and stereo files can be rendered");

    // The output stays empty until placeOutputs; the length and rate serve the key check and
    // totalSamples.
    tasks.push_back ({ file, {}, reader->lengthInSamples, reader->sampleRate });
    return std::nullopt;
}

std::optional<Problem> BatchPlan::placeOutputs (const juce::File& output, bool outputIsFolder, bool force, AudioFiles& files)
{
    std::set<juce::String> taken;
    for (auto& task : tasks)
    {
        // In a folder the output takes the input's file name, so two inputs with the same name
        // from different folders collide at the duplicate check below.
        task.output = outputIsFolder ? output.getChildFile (task.input.getFileName()) : output;
        const auto shown = displayName (task.output);

        // The input is opened again only to learn its format.
        const auto reader = files.openReader (task.input);
        auto* format = reader != nullptr ? files.formatOf (*reader) : nullptr;
        // canHandleFile judges by extension, so an input a.flac given the output b.wav fails here.
        if (format == nullptr || ! format->canHandleFile (task.output))
            return badInput (shown + ": an output keeps its input's format, so it needs the extension of "
                             + displayName (task.input));
        if (task.output.isDirectory())
            return badInput (shown + " is a folder, not a file");
        // Full path names catch duplicates, including the same input listed twice.
        if (! taken.insert (task.output.getFullPathName()).second)
            return badInput ("two inputs would both write " + shown);
        if (keyFile != juce::File() && isSameFile (task.output, keyFile))
            return badInput (shown + " is the key file; an output never replaces it");
        // Without force an output may not be any input, its own included: rendering a folder into
        // itself needs --force.
        if (! force)
            for (const auto& other : tasks)
                if (isSameFile (task.output, other.input))
                    return badInput (shown + " is an input; add --force to replace it with its render");
    }
    return std::nullopt;
}

std::optional<Problem> BatchPlan::checkKey (AudioFiles& files)
{
    if (keyFile == juce::File())
        return std::nullopt;
    if (! keyFile.existsAsFile())
        return badInput ("no such key file: " + displayName (keyFile));

    const auto key = files.openReader (keyFile);
    if (key == nullptr || key->sampleRate <= 0.0)
        return badInput ("cannot read the key " + displayName (keyFile) + ": not a " + files.formatNames() + " file");
    if (key->numChannels < 1 || key->numChannels > 2)
        return badInput ("the key " + displayName (keyFile) + " has " + juce::String (key->numChannels)
                         + " channels; a key is mono or stereo");

    for (const auto& task : tasks)
    {
        // The first task whose rate differs fails the whole plan.
        if (! juce::approximatelyEqual (key->sampleRate, task.sampleRate))
            return badInput ("the key " + displayName (keyFile) + " runs at " + juce::String (key->sampleRate) + " Hz but "
                             + displayName (task.input) + " at " + juce::String (task.sampleRate)
                             + " Hz; a key needs its input's sample rate");

        // A key that ends early falls silent, as a track that ends does; a longer one is cut.
        const auto keySeconds = (double) key->lengthInSamples / key->sampleRate;
        // Example: a key of 44100 samples against an input of 88200 at the same rate only warns
        // that it is shorter; warnings never fail the plan.
        if (key->lengthInSamples < task.lengthInSamples)
            warnings.add ("the key " + displayName (keyFile) + " (" + formatDuration (keySeconds) + ") is shorter than "
                          + displayName (task.input) + " (" + formatDuration (task.seconds())
                          + "): the key is silent after its end");
        else if (key->lengthInSamples > task.lengthInSamples)
            warnings.add ("the key " + displayName (keyFile) + " (" + formatDuration (keySeconds) + ") is longer than "
                          + displayName (task.input) + " (" + formatDuration (task.seconds())
                          + "): the rest of the key is not used");
    }
    return std::nullopt;
}

juce::int64 BatchPlan::totalSamples() const
{
    juce::int64 total = 0;
    for (const auto& task : tasks)
        total += task.lengthInSamples;
    return total;
}

std::optional<Problem> BatchPlan::createOutputFolders() const
{
    for (const auto& task : tasks)
    {
        // createDirectory succeeds when the folder already exists, so tasks sharing a folder do
        // not fail here.
        const auto folder = task.output.getParentDirectory();
        const auto result = folder.createDirectory();
        if (result.failed())
            return badInput ("cannot create the folder " + displayName (folder) + ": " + result.getErrorMessage());
    }
    return std::nullopt;
}
} // namespace pallix
