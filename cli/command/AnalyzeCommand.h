#pragma once

#include "cli/analysis/Analysis.h"
#include "cli/command/OptionTable.h"
#include "cli/render/RenderOptions.h"

#include <vector>

namespace pallix
{
// What `pallix analyze` was asked to do.
struct AnalyzeOptions
{
    juce::StringArray inputs;
    GateSettings gate;
    bool json = false;
};

// `pallix analyze`: measures files and suggests gate settings for them, as a table or JSON.
class AnalyzeCommand
{
public:
    static OptionTable<AnalyzeOptions> options();
    // The arguments after the program name, "analyze" first.
    static std::variant<AnalyzeOptions, Problem> parse (const juce::StringArray& arguments);

    // Message thread. Prints to stdout and returns the exit code.
    static int run (const AnalyzeOptions& options);

    struct Row
    {
        juce::File file;
        FileAnalysis analysis;
    };

    static juce::String table (const std::vector<Row>& rows, const GateChoice& choice);
    static juce::String json (const std::vector<Row>& rows, const GateChoice& choice);
};
} // namespace pallix
