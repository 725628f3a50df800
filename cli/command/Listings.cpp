/*
 * Formats the preset and parameter listings as plain-text tables. Each listing builds rows of
 * cells with a header row first. columns then pads every cell except the last in its row to its
 * column's widest cell plus two spaces. Preset rows come from the preset manager's entries.
 * Parameter rows join the static parameter table with the processor's hosted parameters, which
 * give the shown range and the default text.
 */
#include "cli/command/Listings.h"

#include "cli/command/ParameterText.h"

namespace pallix
{
namespace
{
juce::String columns (const std::vector<juce::StringArray>& rows)
{
    // Rows may differ in length; widths grows to the longest row.
    std::vector<int> widths;
    for (const auto& row : rows)
        for (int i = 0; i < row.size(); ++i)
        {
            if ((int) widths.size() <= i)
                widths.push_back (0);
            widths[(size_t) i] = juce::jmax (widths[(size_t) i], row[i].length());
        }

    juce::String text;
    for (const auto& row : rows)
    {
        juce::String line;
        for (int i = 0; i < row.size(); ++i)
            line << (i + 1 < row.size() ? row[i].paddedRight (' ', widths[(size_t) i] + 2) : row[i]);
        text << line.trimEnd() << "\n";
    }
    return text;
}
} // namespace

juce::String presetListing (gate::GateProcessor& processor)
{
    std::vector<juce::StringArray> rows { { "NAME", "CATEGORY", "SOURCE" } };
    for (const auto& entry : processor.getPresetManager().getEntries())
        rows.push_back ({ entry.name, entry.category.isEmpty() ? juce::String ("Factory") : entry.category,
                          entry.isFactory ? juce::String ("factory") : entry.file.getFullPathName() });
    return columns (rows);
}

juce::String parameterListing (gate::GateProcessor& processor)
{
    std::vector<juce::StringArray> rows { { "ID", "NAME", "--set VALUES", "SHOWN AS", "DEFAULT" } };
    for (const auto& row : gate::parameterTable)
    {
        const auto& parameter = *processor.getParameterTree().getParameter (row.id);
        // The default is shown through the hosted parameter's own text, with a 64-character limit.
        rows.push_back ({ row.id, row.name, acceptedValues (row), shownRange (row, parameter),
                          parameter.getText (parameter.getDefaultValue(), 64) });
    }
    return columns (rows);
}
} // namespace pallix
