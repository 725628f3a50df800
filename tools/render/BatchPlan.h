#pragma once

#include "tools/render/AudioFiles.h"
#include "tools/render/CommandLine.h"

namespace pallix
{
// One file to render and where its output goes.
struct RenderTask
{
    juce::File input, output;
    juce::int64 lengthInSamples = 0;
    double sampleRate = 0.0;

    double seconds() const { return sampleRate > 0.0 ? (double) lengthInSamples / sampleRate : 0.0; }
};

// Every check that can be made before a sample is written: the inputs exist and read, folders
// expand to their audio files, outputs keep their input's format, no output replaces an input
// (unless forced) or the key, no two inputs share an output, and the key fits every input.
class BatchPlan
{
public:
    static std::variant<BatchPlan, Problem> make (const RenderOptions& options, AudioFiles& files);
    // The inputs alone, folders expanded and every file checked, as a render would take them.
    static std::variant<std::vector<RenderTask>, Problem> findInputs (const juce::StringArray& inputs, AudioFiles& files);

    const std::vector<RenderTask>& getTasks() const noexcept { return tasks; }
    const juce::File& getKeyFile() const noexcept { return keyFile; }
    const juce::StringArray& getWarnings() const noexcept { return warnings; }
    juce::int64 totalSamples() const;

    // Creates the folders the outputs go to; the one step with a side effect, taken last.
    std::optional<Problem> createOutputFolders() const;

private:
    BatchPlan() = default;

    std::optional<Problem> addInputs (const juce::StringArray& inputs, AudioFiles& files);
    std::optional<Problem> addInputFile (const juce::File& file, AudioFiles& files);
    std::optional<Problem> placeOutputs (const juce::File& output, bool outputIsFolder, bool force, AudioFiles& files);
    std::optional<Problem> checkKey (AudioFiles& files);

    std::vector<RenderTask> tasks;
    juce::File keyFile;
    juce::StringArray warnings;
};
} // namespace pallix
