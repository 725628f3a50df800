#pragma once

#include "cli/analysis/Analysis.h"
#include "cli/common/Problem.h"

#include <utility>
#include <variant>
#include <vector>

namespace pallix
{
struct AnalyzeOptions
{
    juce::StringArray inputs;
    juce::String preset;
    std::vector<std::pair<juce::String, juce::String>> overrides;
    bool json = false;
    bool autoLowCut = false; // --set scLowCut=auto: suggest with the key low cut a hum or rumble floor calls for
};

// `pallix analyze`: measures files and suggests gate settings for them, as a table or JSON.
class AnalyzeCommand
{
public:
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
