// Writes the manual page from its template, with each verb's options and the exit codes from the
// command line's own table, so the page and `pallix VERB --help` cannot drift apart. A line
// `.\" @options VERB@` in the template becomes that verb's options, `.\" @exit codes@` the exit codes.
// Usage: pallix_manual TEMPLATE OUTPUT

#include "cli/main/Verbs.h"

#include <cstdio>
#include <optional>

namespace
{
// Plain text as roff reads it: hyphens that are minus signs, backslashes, no request at a line's start.
juce::String roff (const juce::String& text)
{
    const auto escaped = text.replace ("\\", "\\e").replace ("-", "\\-");
    return escaped.startsWithChar ('.') || escaped.startsWithChar ('\'') ? "\\&" + escaped : escaped;
}

// Help texts are phrases; the page has sentences.
juce::String sentence (const juce::String& text)
{
    return roff (text.substring (0, 1).toUpperCase() + text.substring (1) + ".");
}

juce::String optionEntries (const pallix::Verb& verb)
{
    juce::String text;
    for (const auto& option : verb.options)
    {
        juce::StringArray names;
        for (const auto& name : option.names)
            names.add ("\\fB" + roff (name) + "\\fR");
        text << ".TP\n" << names.joinIntoString (", ");
        if (option.value.isNotEmpty())
            text << " \\fI" << roff (option.value) << "\\fR";
        text << "\n" << sentence (option.text) << "\n";
    }
    return text;
}

juce::String exitCodeEntries()
{
    juce::String text;
    for (const auto& [code, meaning] : pallix::exitCodeHelp)
        text << ".TP\n.B " << code << "\n" << sentence (meaning) << "\n";
    return text;
}

std::optional<juce::String> expand (const juce::String& line)
{
    if (line == ".\\\" @exit codes@")
        return exitCodeEntries();
    if (! line.startsWith (".\\\" @options "))
        return line + "\n";
    const auto name = line.fromFirstOccurrenceOf ("@options ", false, false).upToFirstOccurrenceOf ("@", false, false);
    if (const auto* verb = pallix::findVerb (name))
        return optionEntries (*verb);
    std::fprintf (stderr, "pallix_manual: no verb %s\n", name.toRawUTF8());
    return std::nullopt;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fputs ("usage: pallix_manual TEMPLATE OUTPUT\n", stderr);
        return 2;
    }
    juce::StringArray lines;
    lines.addLines (juce::File (argv[1]).loadFileAsString().trimEnd());

    juce::String page;
    for (const auto& line : lines)
    {
        const auto expanded = expand (line);
        if (! expanded)
            return 1;
        page << *expanded;
    }
    return juce::File (argv[2]).replaceWithText (page, false, false, "\n") ? 0 : 1;
}
