#include "cli/main/Help.h"

namespace pallix
{
namespace
{
// As wide as the help has always been.
constexpr int width = 108;

// `text` in lines no wider than `width`, the first starting at `column`, the others indented to `indent`.
juce::String wrapped (const juce::String& text, int column, int indent)
{
    juce::String result;
    auto position = column;
    auto lineEmpty = true;
    for (const auto& word : juce::StringArray::fromTokens (text, " ", {}))
    {
        if (! lineEmpty && position + 1 + word.length() > width)
        {
            result << "\n" << juce::String::repeatedString (" ", indent);
            position = indent;
            lineEmpty = true;
        }
        if (! lineEmpty)
        {
            result << " ";
            ++position;
        }
        result << word;
        position += word.length();
        lineEmpty = false;
    }
    return result + "\n";
}

// A label and its text in two columns; a label too wide for its column pushes the text along.
juce::String row (const juce::String& label, int textColumn, const juce::String& text)
{
    const auto labelled = "  " + label;
    const auto gap = juce::jmax (2, textColumn - labelled.length());
    return labelled + juce::String::repeatedString (" ", gap) + wrapped (text, labelled.length() + gap, textColumn);
}

juce::String optionLabel (const OptionHelp& option)
{
    return option.names.joinIntoString (", ") + (option.value.isNotEmpty() ? " " + option.value : juce::String());
}
} // namespace

juce::String overviewHelp()
{
    juce::String text ("pallix: renders audio files through Pallix Gate, sample for sample as the plug-in does.\n"
                       "\n"
                       "Usage:\n");
    for (const auto& verb : verbs())
        text << row ("pallix " + verb.usage, 46, verb.summary);
    text << "\n"
         << "'pallix VERB --help' (or 'pallix help VERB') lists a verb's options; 'man pallix' tells the whole.\n"
         << "\n"
         << "Exit codes:\n";
    for (const auto& [code, meaning] : exitCodeHelp)
        text << row (juce::String (code), 7, meaning);
    return text;
}

juce::String verbHelp (const Verb& verb)
{
    juce::String text;
    text << "Usage: pallix " << verb.usage << "\n  " << wrapped (verb.summary, 2, 2);
    if (! verb.options.empty())
    {
        text << "\nOptions:\n";
        for (const auto& option : verb.options)
            text << row (optionLabel (option), 23, option.text);
    }
    // Each line of the notes is a paragraph.
    if (verb.notes.isNotEmpty())
    {
        text << "\n";
        for (const auto& paragraph : juce::StringArray::fromLines (verb.notes))
            text << wrapped (paragraph, 0, 0);
    }
    return text;
}
} // namespace pallix
