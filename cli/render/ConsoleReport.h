#pragma once

#include "cli/render/RenderJob.h"

#include <mutex>

namespace pallix
{
// What the user sees while a batch renders: a progress bar on a terminal (on stderr), plain
// lines otherwise, a line per finished file (on stdout) with its warnings, and the summary.
class ConsoleReport
{
public:
    ConsoleReport (bool showBar, int numFiles, juce::int64 totalSamples);

    static bool isTerminal (std::FILE* stream);
    static void warning (const juce::String& message);
    static void error (const juce::String& message);
    // Prints why the command cannot go on and returns its exit code.
    static int fail (const Problem& problem);

    // Any thread.
    void fileFinished (const RenderTask& task, const RenderJob::Result& result);
    // Main thread, a few times a second.
    void update (juce::int64 samplesDone);
    void summary (int skipped, double audioSeconds, double wallSeconds);
    void interrupted (int exitCode);

private:
    void clearBar();
    void drawBar();

    std::mutex lock;
    const bool showBar;
    const int numFiles;
    const juce::int64 totalSamples;
    juce::int64 samplesDone = 0;
    int filesDone = 0, filesWithWarnings = 0, filesFailed = 0;
    bool barShown = false;
    juce::uint32 started = juce::Time::getMillisecondCounter();
};
} // namespace pallix
