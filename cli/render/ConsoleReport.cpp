/*
 * Shows a batch render's progress and outcomes. The static helpers write single prefixed lines to
 * stderr, while the instance keeps counters and the progress bar's state behind one mutex, so
 * fileFinished from worker threads and update from the waiting thread never write at the same
 * time. Each method that prints clears the bar first and, where rendering continues, draws it
 * again afterwards, so a line on stdout never lands inside the bar's line on stderr.
 */
#include "cli/render/ConsoleReport.h"

#include "cli/common/Interrupt.h"
#include "cli/common/Text.h"

#include <cerrno>

#include <cstdio>

#if JUCE_WINDOWS
 #include <io.h>
#else
 #include <unistd.h>
#endif

namespace pallix
{
namespace
{
// Only a failed write to stdout with EPIPE stops the program; failures on stderr, or with other
// errors, are ignored.
void print (std::FILE* stream, const juce::String& line)
{
    // With SIGPIPE ignored, a reader that went away (| head) shows up here.
    if ((std::fputs ((line + "\n").toRawUTF8(), stream) == EOF || std::fflush (stream) != 0) && stream == stdout
        && errno == EPIPE)
        stopForClosedOutput();
}
} // namespace

ConsoleReport::ConsoleReport (bool bar, int files, juce::int64 samples)
    : showBar (bar), numFiles (files), totalSamples (samples)
{
}

bool ConsoleReport::isTerminal (std::FILE* stream)
{
#if JUCE_WINDOWS
    return _isatty (_fileno (stream)) != 0;
#else
    return isatty (fileno (stream)) != 0;
#endif
}

void ConsoleReport::warning (const juce::String& message) { print (stderr, "pallix: warning: " + message); }

void ConsoleReport::error (const juce::String& message) { print (stderr, "pallix: " + message); }

int ConsoleReport::fail (const Problem& problem)
{
    error (problem.message);
    return problem.exitCode;
}

// A cancelled outcome changes no counter and prints nothing; only done and failed files are
// counted.
void ConsoleReport::fileFinished (const RenderTask& task, const RenderJob::Result& result)
{
    const std::lock_guard<std::mutex> guard (lock);
    clearBar();
    if (result.outcome == RenderJob::Outcome::done)
    {
        ++filesDone;
        filesWithWarnings += result.warnings.isEmpty() ? 0 : 1;
        // The duration comes from the frames actually rendered, not the header's length, so a
        // damaged input shows what was written.
        const auto seconds = task.sampleRate > 0.0 ? (double) result.frames / task.sampleRate : 0.0;
        print (stdout, "[" + juce::String (filesDone) + "/" + juce::String (numFiles) + "] " + displayName (task.input)
                           + " -> " + displayName (task.output) + " (" + formatDuration (seconds)
                           + (result.message.isNotEmpty() ? ", " + result.message : juce::String()) + ")"
                           + (result.warnings.isEmpty() ? juce::String() : ", warning: " + result.warnings.joinIntoString ("; ")));
    }
    else if (result.outcome == RenderJob::Outcome::failed)
    {
        ++filesFailed;
        error (result.message);
    }
    drawBar();
}

// Only the latest total is kept; the bar is drawn from it at once.
void ConsoleReport::update (juce::int64 done)
{
    const std::lock_guard<std::mutex> guard (lock);
    samplesDone = done;
    drawBar();
}

// "\r" returns to the start of the line and ESC[K erases to its end, which removes the bar before
// a normal line is printed.
void ConsoleReport::clearBar()
{
    if (barShown)
        std::fputs ("\r\033[K", stderr);
    barShown = false;
}

void ConsoleReport::drawBar()
{
    if (! showBar)
        return;

    constexpr int width = 30;
    // With no samples expected the bar shows 100%; 15 of 60 samples gives 0.25, filling 7 of 30
    // cells (7.5 cut down) and showing " 25%".
    const auto fraction = totalSamples > 0 ? juce::jlimit (0.0, 1.0, (double) samplesDone / (double) totalSamples) : 1.0;
    const auto filled = (int) (fraction * width);
    // Time is counted from construction; unsigned subtraction still gives the right difference if
    // the millisecond counter wraps.
    const auto elapsed = (juce::Time::getMillisecondCounter() - started) * 0.001;
    const auto line = "\r[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", width - filled)
                      + "] " + juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3) + "%  "
                      + juce::String (filesDone) + "/" + juce::String (numFiles) + " files  "
                      + formatDuration (elapsed) + "\033[K";
    std::fputs (line.toRawUTF8(), stderr);
    std::fflush (stderr);
    barShown = true;
}

void ConsoleReport::summary (int skipped, double audioSeconds, double wallSeconds)
{
    const std::lock_guard<std::mutex> guard (lock);
    clearBar();
    // Zero wall time prints "instant" instead of dividing by zero.
    const auto speed = wallSeconds > 0.0 ? juce::String (audioSeconds / wallSeconds, 1) + "x real time" : juce::String ("instant");
    print (stdout, juce::String (filesDone) + " rendered (" + juce::String (filesWithWarnings) + " with warnings), "
                       + juce::String (skipped) + " skipped, " + juce::String (filesFailed) + " failed: "
                       + formatDuration (audioSeconds) + " of audio in " + juce::String (wallSeconds, 2) + " s (" + speed + ")");
}

void ConsoleReport::interrupted (int exitCode)
{
    const std::lock_guard<std::mutex> guard (lock);
    clearBar();
    // 130, 129 and 141 are 128 plus SIGINT, SIGHUP and SIGPIPE, as shells report them; any other
    // code is taken to be SIGTERM.
    const auto how = exitCode == 130   ? "interrupted"
                     : exitCode == 129 ? "stopped, the terminal closed (SIGHUP)"
                     : exitCode == 141 ? "stopped, the output pipe closed"
                                       : "stopped (SIGTERM)";
    error (juce::String (how) + ": " + juce::String (filesDone) + " of " + juce::String (numFiles)
           + " files complete, no partial file left");
}
} // namespace pallix
