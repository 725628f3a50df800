#pragma once

#include "cli/audiofile/AudioFiles.h"
#include "cli/analysis/AutoThreshold.h"
#include "cli/render/BatchPlan.h"

#include "gate/GateProcessor.h"

#include <atomic>

namespace pallix
{
// Renders one file through a processor, streaming: the input (and key) go in block by block,
// the first `latency` output samples are dropped and the tail is flushed with silence, so the
// output lines up with the input sample for sample and has the length of the audio it holds.
class RenderJob
{
public:
    static constexpr int blockSize = 512;

    enum class Outcome
    {
        done,
        failed,
        cancelled
    };

    struct Result
    {
        Outcome outcome = Outcome::failed;
        juce::String message;       // why it failed; for a done file what its report line adds (threshold=auto's values)
        juce::StringArray warnings; // what was wrong with the input, and clipped samples
        juce::int64 frames = 0;     // written
    };

    struct Settings
    {
        bool mayReplace = false; // an existing output may be replaced
        bool strict = false;     // warnings fail the file
        bool dither = true;
    };

    RenderJob (gate::GateProcessor& processor, Settings settings, const std::atomic<bool>& cancel,
               std::atomic<juce::int64>& samplesDone, const AutoThreshold* autoThreshold = nullptr);

    Result render (const RenderTask& task, const juce::File& keyFile);

private:
    bool prepareFor (int channels, int keyChannels, double sampleRate);
    static Result failure (const juce::String& message) { return { Outcome::failed, message, {}, 0 }; }

    gate::GateProcessor& processor;
    const Settings settings;
    const std::atomic<bool>& cancel;
    std::atomic<juce::int64>& samplesDone;
    const AutoThreshold* autoThreshold;
};
} // namespace pallix
