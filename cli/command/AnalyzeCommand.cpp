/*
 * Runs `pallix analyze`: the shared gate options plus --json make its option table, parse fills
 * AnalyzeOptions from them, and run takes the inputs through BatchPlan::findInputs, sets a
 * GateProcessor up from the preset and overrides to get a GateChoice, and measures every file on a
 * WorkerPool. The rows come back in input order with failed files left out, and one string is
 * built and printed, either the aligned table or a JSON array. Skipped inputs and failed analyses
 * are reported on the error stream as they are found, and they pick the exit code after the output
 * is printed.
 */
#include "cli/command/AnalyzeCommand.h"

#include "cli/render/BatchPlan.h"
#include "cli/render/ConsoleReport.h"
#include "cli/command/GateOptions.h"
#include "cli/command/GateSetup.h"
#include "cli/common/Text.h"
#include "cli/common/WorkerPool.h"
#include "gate/dsp/Levels.h"

#include <cmath>
#include <cstdio>

namespace pallix
{
namespace
{
// Zero or less has no decibel value, so it becomes -inf, which number() shows as "-inf" and
// jsonNumber() turns into null; 0.5 gives about -6.02 dB.
float toDb (float linear) { return linear > 0.0f ? 20.0f * std::log10 (linear) : -INFINITY; }

// Key levels bottom out at -120 dB, which means no level at all.
float keyLevel (float db) { return db > gate::floorDb ? db : -INFINITY; }

// Any value that is not finite prints as "-inf", the form toDb and keyLevel give silence.
juce::String number (double value, int decimals)
{
    return std::isfinite (value) ? juce::String (value, decimals) : juce::String ("-inf");
}

// JSON has no infinity: a level that never rose above silence is null.
juce::var jsonNumber (double value, int decimals = 2)
{
    // An empty var, which juce::JSON writes as null.
    if (! std::isfinite (value))
        return {};
    // Rounds to `decimals` places: -45.678 with 2 gives scale 100, round(-4567.8) = -4568, and so
    // -45.68.
    const auto scale = std::pow (10.0, decimals);
    return std::round (value * scale) / scale;
}

// Each file on its own thread, as many at once as there are cores: the measurement is pure
// arithmetic on the file, so the order of work changes nothing.
std::vector<AnalyzeCommand::Row> analyseAll (const std::vector<RenderTask>& tasks, const GateChoice& choice,
                                              juce::StringArray& failures)
{
    // Both vectors are sized before the pool starts, so each worker writes only the slots of its
    // own index and needs no lock, and the rows keep the order of the inputs.
    std::vector<AnalyzeCommand::Row> rows (tasks.size());
    std::vector<juce::String> problems (tasks.size());
    WorkerPool pool ((size_t) juce::SystemStats::getNumCpus(), tasks.size());
    // The first argument the pool passes is not used here; the index alone picks the task and the
    // slots it writes.
    pool.run ([&] (size_t, size_t index)
    {
        // The file is set even when the analysis fails, but such rows are dropped below.
        rows[index].file = tasks[index].input;
        if (! analyseFile (tasks[index].input, choice, rows[index].analysis))
            problems[index] = "reading " + displayName (tasks[index].input) + " failed";
    });

    // Gathered only after the pool has finished, so failures are listed in input order whatever
    // order the threads ended in.
    std::vector<AnalyzeCommand::Row> read;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (problems[i].isNotEmpty())
            failures.add (problems[i]);
        else
            read.push_back (std::move (rows[i]));
    }
    return read;
}
} // namespace

// The gate options are lifted onto AnalyzeOptions::gate by appliedTo, and --json is added as a
// switch whose help text lists the same JSON fields as the usage text.
OptionTable<AnalyzeOptions> AnalyzeCommand::options()
{
    auto table = appliedTo (gateOptions(), &AnalyzeOptions::gate);
    table.push_back ({ { { "--json" }, {},
                         "print a JSON array with one object per file: file, path, seconds, samples, sampleRate, channels, "
                         "samplePeakDb, truePeakDb (dBTP), truePeakOversampling, loudnessLufs (integrated, ITU-R "
                         "BS.1770-4), floorDb, floorSpreadDb, floorPeakDb, activityDb, activityPeakDb, separationDb, "
                         "floorKind (low: most of the floor's energy below 150 Hz; else broadband), floorLowShare, "
                         "lowCutHz and lowCutGainDb (the key low cut that parts a low floor from the activity, and by "
                         "how much; null when none helps), style, suggestion {threshold, hysteresis, range, openShare, "
                         "lowCutHz (null unless scLowCut=auto used one), warning (null when floor and activity lie "
                         "20 dB or more apart)} or null with noSuggestion (the reason), warnings (what was wrong with "
                         "the file, as render reports it; a table row gets a warning line); a level that does not "
                         "exist (silence) is null" },
                       [] (AnalyzeOptions& options, const juce::String&)
                       {
                           // A plain switch: it ignores its value and never refuses.
                           options.json = true;
                           return std::optional<Problem>();
                       } });
    return table;
}

// Inputs go to options.inputs; the first Problem readOptions returns is passed on as it is.
std::variant<AnalyzeOptions, Problem> AnalyzeCommand::parse (const juce::StringArray& arguments)
{
    AnalyzeOptions options;
    if (auto problem = readOptions (arguments, AnalyzeCommand::options(), options, &options.inputs))
        return *problem;
    return options;
}

// Order matters: inputs are found and checked before the gate is set up, so a bad path fails
// without building a processor, and the output is printed before the exit code is chosen.
int AnalyzeCommand::run (const AnalyzeOptions& options)
{
    AudioFiles files;
    juce::StringArray skipped;
    auto found = BatchPlan::findInputs (options.inputs, files, skipped);
    if (auto* problem = std::get_if<Problem> (&found))
        return ConsoleReport::fail (*problem);
    // As a render does: every input not taken is named, and the rest are still analysed.
    for (const auto& line : skipped)
        ConsoleReport::error (line);
    // findInputs gave tasks, not a Problem, since that case returned above; with no task left,
    // nothing is printed to stdout, not even a table header.
    if (std::get<std::vector<RenderTask>> (found).empty())
        return exitBadInput;

    // The processor is set up only so GateChoice::of can read the style and key filters the
    // suggestions are made for; no audio runs through it here.
    gate::GateProcessor processor;
    const GateSetup setup (options.gate, false);
    if (auto problem = setup.applyTo (processor))
        return ConsoleReport::fail (*problem);
    auto choice = GateChoice::of (processor, options.gate.overrides);
    // The auto low cut is not among the overrides passed to GateChoice::of, so the choice gets it
    // afterwards.
    choice.lowCutAuto = options.gate.autoLowCut;

    juce::StringArray failures;
    const auto rows = analyseAll (std::get<std::vector<RenderTask>> (found), choice, failures);
    for (const auto& failure : failures)
        ConsoleReport::error (failure);

    // Built whole and written with one fputs, then flushed so the output is out even when stdout
    // is a pipe.
    const auto text = options.json ? json (rows, choice) : table (rows, choice);
    std::fputs (text.toRawUTF8(), stdout);
    std::fflush (stdout);
    // A failed analysis outranks skipped inputs: one failure and two skipped files give
    // exitRenderFailed, skipped files alone exitBadInput, neither exitOk.
    return ! failures.isEmpty() ? exitRenderFailed : skipped.isEmpty() ? exitOk : exitBadInput;
}

// The name column is as wide as the longest display name and never narrower than "FILE"; each
// other cell is right-aligned in a fixed width that includes the space before it, so "RATE" fills
// 7 characters.
juce::String AnalyzeCommand::table (const std::vector<Row>& rows, const GateChoice& choice)
{
    auto nameWidth = 4;
    for (const auto& row : rows)
        nameWidth = juce::jmax (nameWidth, displayName (row.file).length());

    const auto cell = [] (const juce::String& text, int width) { return text.paddedLeft (' ', width); };
    juce::String out;
    out << juce::String ("FILE").paddedRight (' ', nameWidth) << cell ("LENGTH", 9) << cell ("RATE", 7) << cell ("CH", 3)
        << cell ("PEAK", 7) << cell ("LUFS", 7) << cell ("FLOOR", 7) << cell ("ACTIVE", 7) << cell ("SEP", 6)
        << cell ("THRESH", 8) << cell ("HYST", 6) << cell ("RANGE", 6) << cell ("OPEN", 6) << "\n";

    for (const auto& [file, a] : rows)
    {
        // With no window above the floor there is no activity to part from it, so the SEP cell
        // shows "-" instead of a number.
        const auto measured = a.key.windowsAboveFloor > 0;
        out << displayName (file).paddedRight (' ', nameWidth) << cell (formatDuration (a.seconds()), 9)
            << cell (juce::String (juce::roundToInt (a.sampleRate)), 7) << cell (juce::String (a.channels), 3)
            << cell (number (toDb (a.truePeak), 1), 7) << cell (number (a.loudnessLufs.value_or (-INFINITY), 1), 7)
            << cell (number (keyLevel (a.key.floorDb), 1), 7) << cell (number (keyLevel (a.key.activityDb), 1), 7)
            << cell (measured ? number (a.key.separationDb(), 1) : juce::String ("-"), 6);
        // openShare is a fraction: 0.437 prints as "44%".
        if (a.suggestion)
            out << cell (juce::String (a.suggestion->threshold, 1), 8) << cell (juce::String (a.suggestion->hysteresis, 1), 6)
                << cell (juce::String (a.suggestion->range, 1), 6)
                << cell (juce::String (juce::roundToInt (a.openShare * 100.0)) + "%", 6);
        else
            out << "  no suggestion: " << a.noSuggestion;
        out << "\n";
        // Only when the analysis found a key low cut that helps; the end of the line says whether
        // the suggestion already used it or how to ask for it.
        if (a.key.lowCutHz > 0.0f)
            out << "  floor: hum or rumble, " << juce::roundToInt (a.key.floorLowShare * 100.0f) << "% of it below "
                << juce::String (KeyLevels::lowFloorHz, 0) << " Hz; a key low cut at " << juce::String (a.key.lowCutHz, 0)
                << " Hz parts it " << juce::String (a.key.lowCutGainDb, 1) << " dB further from the activity"
                << (a.suggestion && a.suggestion->lowCutHz > 0.0f ? juce::String (" (used: scLowCut=auto)")
                                                                  : juce::String (": --set scLowCut=auto"))
                << "\n";
        // The suggestion's own warning and the file's warnings get separate lines, so a row can
        // have two warning lines.
        if (a.suggestion && a.suggestion->warning.isNotEmpty())
            out << "  warning: " << a.suggestion->warning << "\n";
        if (! a.warnings.isEmpty())
            out << "  warning: " << a.warnings.joinIntoString ("; ") << "\n";
    }

    // The legend follows the rows and names the chosen style; for a ducker OPEN means ducking.
    out << "\nPEAK true peak, dBTP; LUFS integrated loudness (ITU-R BS.1770-4). Levels of the key after the key filters,\n"
           "dBFS RMS of 10 ms windows: FLOOR the median of the lowest level around which 5% of the windows crowd;\n"
           "ACTIVE the median of the windows within 10 dB of the loudest 1%; SEP the two apart (under 10 dB no\n"
           "suggestion, under 20 dB a warning). THRESH, HYST, RANGE suggested for "
        << choice.styleName << ", dB; OPEN the share of time the gate\nwould be "
        << (choice.gate.style == gate::Style::ducker ? "ducking" : "open") << " with them.\n";
    return out;
}

// One DynamicObject per row; wrapped in a juce::var it is reference-counted, so the array owns it
// and nothing is deleted by hand.
juce::String AnalyzeCommand::json (const std::vector<Row>& rows, const GateChoice& choice)
{
    juce::Array<juce::var> files;
    for (const auto& [file, a] : rows)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("file", displayName (file));
        object->setProperty ("path", file.getFullPathName());
        // Every level goes through jsonNumber, so silence comes out as null, never as a non-JSON
        // infinity.
        object->setProperty ("seconds", jsonNumber (a.seconds(), 3));
        object->setProperty ("samples", a.lengthInSamples);
        object->setProperty ("sampleRate", a.sampleRate);
        object->setProperty ("channels", a.channels);
        object->setProperty ("samplePeakDb", jsonNumber (toDb (a.samplePeak)));
        object->setProperty ("truePeakDb", jsonNumber (toDb (a.truePeak)));
        object->setProperty ("truePeakOversampling", a.truePeakOversampling);
        object->setProperty ("loudnessLufs", jsonNumber (a.loudnessLufs.value_or (-INFINITY)));
        object->setProperty ("floorDb", jsonNumber (keyLevel (a.key.floorDb)));
        object->setProperty ("floorPeakDb", jsonNumber (keyLevel (a.key.floorPeakDb)));
        object->setProperty ("floorSpreadDb", jsonNumber (a.key.floorSpreadDb));
        object->setProperty ("activityDb", jsonNumber (keyLevel (a.key.activityDb)));
        object->setProperty ("activityPeakDb", jsonNumber (keyLevel (a.key.activityPeakDb)));
        // Null when no window rose above the floor, as the table shows "-".
        object->setProperty ("separationDb", a.key.windowsAboveFloor > 0 ? jsonNumber (a.key.separationDb()) : juce::var());
        // floorIsLow decides the kind; the help text ties "low" to most of the floor's energy
        // lying below 150 Hz.
        object->setProperty ("floorKind", a.key.floorIsLow() ? "low" : "broadband");
        object->setProperty ("floorLowShare", jsonNumber (a.key.floorLowShare, 3));
        // Both low cut fields are null together when the analysis found no cut that helps; the
        // frequency itself is not rounded.
        object->setProperty ("lowCutHz", a.key.lowCutHz > 0.0f ? juce::var (a.key.lowCutHz) : juce::var());
        object->setProperty ("lowCutGainDb", a.key.lowCutHz > 0.0f ? jsonNumber (a.key.lowCutGainDb) : juce::var());
        object->setProperty ("style", choice.styleName);
        if (a.suggestion)
        {
            auto* suggestion = new juce::DynamicObject();
            suggestion->setProperty ("threshold", jsonNumber (a.suggestion->threshold, 1));
            suggestion->setProperty ("hysteresis", jsonNumber (a.suggestion->hysteresis, 1));
            suggestion->setProperty ("range", jsonNumber (a.suggestion->range, 1));
            // Four places, so 0.43719 becomes 0.4372, finer than the table's whole percent.
            suggestion->setProperty ("openShare", jsonNumber (a.openShare, 4));
            suggestion->setProperty ("lowCutHz", a.suggestion->lowCutHz > 0.0f ? juce::var (a.suggestion->lowCutHz) : juce::var());
            suggestion->setProperty ("warning", a.suggestion->warning.isNotEmpty() ? juce::var (a.suggestion->warning) : juce::var());
            object->setProperty ("suggestion", juce::var (suggestion));
        }
        else
        {
            // noSuggestion is only present when suggestion is null, so a reader can test
            // suggestion first.
            object->setProperty ("suggestion", juce::var());
            object->setProperty ("noSuggestion", a.noSuggestion);
        }
        juce::Array<juce::var> warnings;
        for (const auto& warning : a.warnings)
            warnings.add (warning);
        object->setProperty ("warnings", warnings);
        files.add (juce::var (object));
    }
    // A trailing newline, so the output ends as a line does.
    return juce::JSON::toString (juce::var (files)) + "\n";
}
} // namespace pallix
