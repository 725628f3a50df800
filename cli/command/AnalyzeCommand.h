#pragma once

#include "cli/analysis/Analysis.h"
#include "cli/command/ArgumentParser.h"

#include <vector>

namespace pallix
{
// `pallix analyze`: measures files and suggests gate settings for them, as a table or JSON.
class AnalyzeCommand
{
public:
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
