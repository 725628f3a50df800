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

std::variant<float, Problem> refuse (const juce::RangedAudioParameter& parameter, const juce::String& text,
                                     const juce::String& why)
{
    return Problem { exitUsage, parameter.paramID + "=" + text + ": " + why };
}
} // namespace

juce::String acceptedValues (const juce::RangedAudioParameter& parameter)
{
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "on, off";
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->choices.joinIntoString (", ");

    const auto& range = parameter.getNormalisableRange();
    return number (range.start) + " to " + number (range.end);
}

juce::String shownRange (const juce::RangedAudioParameter& parameter)
{
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr
        || dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr)
        return acceptedValues (parameter);
    return parameter.getText (0.0f, 64) + " to " + parameter.getText (1.0f, 64);
}

std::variant<float, Problem> normalisedValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        const auto word = text.trim().toLowerCase();
        if (word == "on" || word == "true" || word == "yes" || word == "1")
            return 1.0f;
        if (word == "off" || word == "false" || word == "no" || word == "0")
            return 0.0f;
        return refuse (parameter, text, "use on or off");
    }

    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        auto index = choice->choices.indexOf (text.trim(), true);
        if (index < 0 && text.trim().containsOnly ("0123456789") && text.trim().isNotEmpty())
            index = text.trim().getIntValue() < choice->choices.size() ? text.trim().getIntValue() : -1;
        if (index < 0)
            return refuse (parameter, text, "use one of " + acceptedValues (parameter));
        return choice->convertTo0to1 ((float) index);
    }

    const auto value = parseNumber (text);
    if (! value)
        return refuse (parameter, text, "not a number; " + parameter.paramID + " takes " + acceptedValues (parameter));

    // A little slack for rounding, so a typed 0.01 meets a minimum stored as 0.01f.
    const auto& range = parameter.getNormalisableRange();
    const auto slack = 1.0e-6 * juce::jmax (1.0, std::abs ((double) range.end));
    if (*value < range.start - slack || *value > range.end + slack)
        return refuse (parameter, text, "outside the range " + acceptedValues (parameter) + " (" + shownRange (parameter) + ")");
    return parameter.convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, *value));
}
} // namespace pallix
