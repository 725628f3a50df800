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
    const auto value = std::strtod (trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

// Six significant digits: 0.01 rather than the float's 0.00999999977.
juce::String number (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", (double) value);
    return text;
}

std::variant<float, Problem> refuse (const strake::ParameterSpec& spec, const juce::String& text,
                                     const juce::String& why)
{
    return Problem { exitUsage, juce::String (spec.id) + "=" + text + ": " + why };
}

juce::String choiceList (const strake::ParameterSpec& spec)
{
    juce::StringArray names;
    for (int i = 0; i < spec.numChoices(); ++i)
        names.add (spec.choices[(size_t) i]);
    return names.joinIntoString (", ");
}
} // namespace

juce::String acceptedValues (const strake::ParameterSpec& spec)
{
    if (spec.isToggle())
        return "on, off";
    if (spec.isChoice())
        return choiceList (spec);
    return number (spec.min) + " to " + number (spec.max);
}

juce::String shownRange (const strake::ParameterSpec& spec, const juce::RangedAudioParameter& parameter)
{
    if (spec.isToggle() || spec.isChoice())
        return acceptedValues (spec);
    return parameter.getText (0.0f, 64) + " to " + parameter.getText (1.0f, 64);
}

std::variant<float, Problem> normalisedValue (const strake::ParameterSpec& spec,
                                             const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    if (spec.isToggle())
    {
        const auto word = text.trim().toLowerCase();
        if (word == "on" || word == "true" || word == "yes" || word == "1")
            return 1.0f;
        if (word == "off" || word == "false" || word == "no" || word == "0")
            return 0.0f;
        return refuse (spec, text, "use on or off");
    }

    if (spec.isChoice())
    {
        int index = -1;
        for (int i = 0; i < spec.numChoices(); ++i)
            if (text.trim().equalsIgnoreCase (spec.choices[(size_t) i]))
                index = i;
        if (index < 0 && text.trim().containsOnly ("0123456789") && text.trim().isNotEmpty())
            index = text.trim().getIntValue() < spec.numChoices() ? text.trim().getIntValue() : -1;
        if (index < 0)
            return refuse (spec, text, "use one of " + acceptedValues (spec));
        return parameter.convertTo0to1 ((float) index);
    }

    const auto value = parseNumber (text);
    if (! value)
        return refuse (spec, text, "not a number; " + juce::String (spec.id) + " takes " + acceptedValues (spec));

    // A little slack for rounding, so a typed 0.01 meets a minimum stored as 0.01f.
    const auto slack = 1.0e-6 * juce::jmax (1.0, std::abs ((double) spec.max));
    if (*value < spec.min - slack || *value > spec.max + slack)
        return refuse (spec, text,
                       "outside the range " + acceptedValues (spec) + " (" + shownRange (spec, parameter) + ")");
    return parameter.convertTo0to1 ((float) juce::jlimit ((double) spec.min, (double) spec.max, *value));
}
} // namespace pallix
