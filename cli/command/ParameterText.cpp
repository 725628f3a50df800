/*
 * Turns typed --set values into the normalised values a hosted parameter takes, and describes what
 * each parameter accepts for the listing and for error messages. Toggles take a few on/off words,
 * and choices take a name or a zero-based index. Numbers must be read whole by strtod, then they
 * are checked against the row's range with a small slack, clamped and converted. Each refusal is a
 * usage Problem naming the id and the typed text.
 */
#include "cli/command/ParameterText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace pallix
{
namespace
{
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty())
        return std::nullopt;

    char* end = nullptr;
    // strtod must consume the whole trimmed text, so "12dB" is refused because it stops at "d".
    // "nan" and "inf" parse, but isfinite refuses them. "1e-2" is accepted.
    const auto value = std::strtod (trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

// Six significant digits: 0.01 rather than the float's 0.00999999977.
juce::String number (float value)
{
    char text[32];
    // "%g" prints -45 as "-45" and 0.5 as "0.5", without trailing zeros.
    std::snprintf (text, sizeof (text), "%g", (double) value);
    return text;
}

std::variant<float, Problem> refuse (const strake::ParameterRow& row, const juce::String& text,
                                     const juce::String& why)
{
    return Problem { exitUsage, juce::String (row.id) + "=" + text + ": " + why };
}

juce::String choiceList (const strake::ParameterRow& row)
{
    juce::StringArray names;
    for (int i = 0; i < row.numChoices(); ++i)
        names.add (row.choices[(size_t) i]);
    return names.joinIntoString (", ");
}
} // namespace

juce::String acceptedValues (const strake::ParameterRow& row)
{
    if (row.isToggle())
        return "on, off";
    if (row.isChoice())
        return choiceList (row);
    return number (row.min) + " to " + number (row.max);
}

juce::String shownRange (const strake::ParameterRow& row, const juce::RangedAudioParameter& parameter)
{
    if (row.isToggle() || row.isChoice())
        return acceptedValues (row);
    // Normalised 0 and 1 ask the parameter for its own text at each end, so the units and decimals
    // are the plug-in's.
    return parameter.getText (0.0f, 64) + " to " + parameter.getText (1.0f, 64);
}

std::variant<float, Problem> normalisedValue (const strake::ParameterRow& row,
                                             const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    if (row.isToggle())
    {
        const auto word = text.trim().toLowerCase();
        if (word == "on" || word == "true" || word == "yes" || word == "1")
            return 1.0f;
        if (word == "off" || word == "false" || word == "no" || word == "0")
            return 0.0f;
        return refuse (row, text, "use on or off");
    }

    if (row.isChoice())
    {
        int index = -1;
        // Names are compared ignoring case, and the last matching choice is kept.
        for (int i = 0; i < row.numChoices(); ++i)
            if (text.trim().equalsIgnoreCase (row.choices[(size_t) i]))
                index = i;
        // Digits are a fallback when no name matched: "2" picks the third choice. An index at or
        // past numChoices is refused, and a sign makes the text fail the digit test.
        if (index < 0 && text.trim().containsOnly ("0123456789") && text.trim().isNotEmpty())
            index = text.trim().getIntValue() < row.numChoices() ? text.trim().getIntValue() : -1;
        if (index < 0)
            return refuse (row, text, "use one of " + acceptedValues (row));
        return parameter.convertTo0to1 ((float) index);
    }

    const auto value = parseNumber (text);
    if (! value)
        return refuse (row, text, "not a number; " + juce::String (row.id) + " takes " + acceptedValues (row));

    // A little slack for rounding, so a typed 0.01 meets a minimum stored as 0.01f.
    const auto slack = 1.0e-6 * juce::jmax (1.0, std::abs ((double) row.max));
    if (*value < row.min - slack || *value > row.max + slack)
        return refuse (row, text,
                       "outside the range " + acceptedValues (row) + " (" + shownRange (row, parameter) + ")");
    // The clamp pulls values that passed only by the slack back onto the range before normalising.
    return parameter.convertTo0to1 ((float) juce::jlimit ((double) row.min, (double) row.max, *value));
}
} // namespace pallix
