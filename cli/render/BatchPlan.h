#pragma once

#include "cli/audiofile/AudioFiles.h"
#include "cli/common/Problem.h"
#include "cli/render/RenderOptions.h"

#include <optional>
#include <variant>
#include <vector>

namespace pallix
{
// One file to render and where its output goes.
struct RenderTask
{
    juce::File input, output;
    juce::int64 lengthInSamples = 0; // what the input holds, as far as known before decoding
    double sampleRate = 0.0;

    double seconds() const { return sampleRate > 0.0 ? (double) lengthInSamples / sampleRate : 0.0; }
};

// Every check that can be made before a sample is written: the inputs exist, folders expand to
// their audio files, inputs that cannot be read are set aside with the reason, outputs keep
// their input's format, no output is an input (unless forced), the key or another output by
// any spelling, existing outputs are replaced only when allowed, and the key fits every input.
class BatchPlan
{
public:
    static std::variant<BatchPlan, Problem> make (const RenderOptions& options, AudioFiles& files);
    // The inputs alone, folders expanded and every file checked, as a render would take them;
    // each one that will not be taken is named in `skipped`.
    static std::variant<std::vector<RenderTask>, Problem> findInputs (const juce::StringArray& inputs, AudioFiles& files,
                                                                      juce::StringArray& skipped);

    const std::vector<RenderTask>& getTasks() const noexcept { return tasks; }
    const juce::File& getKeyFile() const noexcept { return keyFile; }
    const juce::StringArray& getWarnings() const noexcept { return warnings; }
    // One line per input that will not be rendered, saying why.
    const juce::StringArray& getSkipped() const noexcept { return skipped; }
    juce::int64 totalSamples() const;

    // Creates the folders the outputs go to; the one step with a side effect, taken last.
    std::optional<Problem> createOutputFolders() const;

private:
    BatchPlan() = default;

    std::optional<Problem> addInputs (const juce::StringArray& inputs, AudioFiles& files);
    void addFolder (const juce::File& folder, AudioFiles& files);
    void addInputFile (const juce::File& file);
    std::optional<Problem> placeOutputs (const juce::File& output, bool outputIsFolder, const RenderOptions& options,
                                         AudioFiles& files);
    std::optional<Problem> checkKey();

    std::vector<RenderTask> tasks;
    std::vector<Container> containers; // of each task's input
    juce::File keyFile;
    juce::StringArray warnings, skipped;
};
} // namespace pallix
