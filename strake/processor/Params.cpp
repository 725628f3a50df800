/*
 * Builds the family's JUCE parameters and the texts they show. Each factory or table row picks a
 * range (linear, power, or logarithmic through logRange) and, through textsOf, a pair of
 * value-to-text and text-to-value functions that makeFloat wraps into the parameter's attributes.
 * Toggle and choice rows become bool and choice parameters that keep JUCE's own texts. Numbers are
 * printed in the classic locale and parsed by JUCE, so a host's decimal-comma locale changes
 * neither direction.
 */
#include "strake/processor/Params.h"

#include "strake/processor/ChangeCountedParameter.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace strake::params
{
namespace
{
// Numbers always with a point: a host may set a decimal-comma locale for its whole process,
// and printf-style formatting follows it.
juce::String format (double value, int decimals = -1)
{
    // A negative decimals count keeps the stream's default general format with six significant
    // digits, so 120.0 prints as "120" rather than "120.000000".
    std::ostringstream text;
    text.imbue (std::locale::classic());
    if (decimals >= 0)
        text << std::fixed << std::setprecision (decimals);
    text << value;
    return text.str();
}

// Halves go to even, as the default floating-point rounding mode does.
long nearestInteger (float value) { return std::lrint (value); }

juce::String decibelText (float value, bool withSign)
{
    // Snapping values within 0.05 dB of zero avoids "-0.0 dB": -0.03 prints as "0.0 dB" with no
    // sign, because the sign is added only above zero.
    if (std::abs (value) < 0.05f)
        value = 0.0f;

    // One decimal below 100 dB and plain digits above it: 3.0 with a sign gives "+3.0 dB", and 120
    // gives "+120 dB".
    const auto number = std::abs (value) < 100.0f ? format (value, 1) : format (value);
    return (withSign && value > 0.0f ? "+" : "") + number + " dB";
}

// Every parameter ID carries version hint 1.
juce::ParameterID idFor (const juce::String& id) { return { id, 1 }; }

using TextFromValue = juce::String (*) (float);
using ValueFromText = float (*) (const juce::String&);

struct Texts
{
    TextFromValue toText;
    ValueFromText fromText;
};

Texts textsOf (ParameterTexts texts)
{
    switch (texts)
    {
        case ParameterTexts::signedDecibels: return { signedDecibelText, numberFromText };
        case ParameterTexts::decibelAmount: return { unsignedDecibelText, numberFromText };
        case ParameterTexts::time: return { timeText, timeFromText };
        case ParameterTexts::frequency: return { frequencyText, frequencyFromText };
        case ParameterTexts::percent: return { percentText, numberFromText };
        case ParameterTexts::ratio: return { ratioText, ratioFromText };
        case ParameterTexts::choice:
        case ParameterTexts::toggle: break;
    }
    // Choice and toggle rows are built by fromRow before any text pair is needed, so they never
    // reach this switch from there; the fallback pair only keeps a release build going.
    jassertfalse; // switches and choices keep JUCE's texts
    return { percentText, numberFromText };
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name,
                                                      juce::NormalisableRange<float> range, float defaultValue,
                                                      ParameterTexts kind, bool automatable = true)
{
    const auto texts = textsOf (kind);
    // The lambdas capture plain function pointers, so the attributes carry no reference back to
    // this scope.
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withStringFromValueFunction ([toText = texts.toText] (float v, int) { return toText (v); })
                          .withValueFromStringFunction ([fromText = texts.fromText] (const juce::String& t) {
                              return fromText (t);
                          })
                          .withAutomatable (automatable);
    return std::make_unique<ChangeCountedFloat> (idFor (id), name, range, defaultValue, attributes);
}

juce::NormalisableRange<float> rangeOf (const ParameterRow& row)
{
    switch (row.scale)
    {
        case ParameterScale::logarithmic: return logRange (row.min, row.max);
        // For a power row the skew goes straight to JUCE's skewed range, together with the row's
        // interval.
        case ParameterScale::power: return { row.min, row.max, row.interval, row.skew };
        case ParameterScale::linear: break;
    }
    return { row.min, row.max, row.interval };
}
} // namespace

juce::NormalisableRange<float> logRange (float min, float max)
{
    // A p of 0.5 on 20 … 20000 gives 20·1000^0.5 ≈ 632.5. The inverse clamps into the range before
    // taking the logarithm, so out-of-range input maps to 0 or 1, and the snap lambda only clamps.
    return { min, max,
             [] (float start, float end, float p) { return start * std::pow (end / start, p); },
             [] (float start, float end, float v) {
                 return std::log (juce::jlimit (start, end, v) / start) / std::log (end / start);
             },
             [] (float start, float end, float v) { return juce::jlimit (start, end, v); } };
}

std::unique_ptr<juce::AudioParameterFloat> decibels (const juce::String& id, const juce::String& name,
                                                     float min, float max, float defaultValue, float interval)
{
    // Only the decibel factory takes an interval; the decibel-amount and percent factories below
    // stay continuous.
    return makeFloat (id, name, { min, max, interval }, defaultValue, ParameterTexts::signedDecibels);
}

std::unique_ptr<juce::AudioParameterFloat> decibelAmount (const juce::String& id, const juce::String& name,
                                                          float min, float max, float defaultValue)
{
    return makeFloat (id, name, { min, max }, defaultValue, ParameterTexts::decibelAmount);
}

std::unique_ptr<juce::AudioParameterFloat> percent (const juce::String& id, const juce::String& name,
                                                    float min, float max, float defaultValue)
{
    return makeFloat (id, name, { min, max }, defaultValue, ParameterTexts::percent);
}

std::unique_ptr<juce::AudioParameterFloat> frequency (const juce::String& id, const juce::String& name,
                                                      float min, float max, float defaultValue)
{
    return makeFloat (id, name, logRange (min, max), defaultValue, ParameterTexts::frequency);
}

std::unique_ptr<juce::AudioParameterFloat> ratio (const juce::String& id, const juce::String& name,
                                                  float min, float max, float defaultValue)
{
    return makeFloat (id, name, logRange (min, max), defaultValue, ParameterTexts::ratio);
}

std::unique_ptr<juce::AudioParameterFloat> timeMs (const juce::String& id, const juce::String& name,
                                                   float min, float max, float defaultValue)
{
    return makeFloat (id, name, logRange (min, max), defaultValue, ParameterTexts::time);
}

std::unique_ptr<juce::RangedAudioParameter> fromRow (const ParameterRow& row)
{
    if (row.isToggle())
        return std::make_unique<ChangeCountedBool> (
            idFor (row.id), row.name, row.defaultValue >= 0.5f,
            juce::AudioParameterBoolAttributes().withAutomatable (row.automatable));

    if (row.isChoice())
    {
        juce::StringArray choices;
        for (int i = 0; i < row.numChoices(); ++i)
            choices.add (row.choices[(size_t) i]);
        // The float default is truncated to a choice index, so a row must keep whole numbers
        // there.
        return std::make_unique<ChangeCountedChoice> (
            idFor (row.id), row.name, choices, (int) row.defaultValue,
            juce::AudioParameterChoiceAttributes().withAutomatable (row.automatable));
    }

    return makeFloat (row.id, row.name, rangeOf (row), row.defaultValue, row.texts, row.automatable);
}

juce::String signedDecibelText (float value) { return decibelText (value, true); }

juce::String unsignedDecibelText (float value) { return decibelText (value, false); }

juce::String timeText (float ms)
{
    // Units change with size: 1500 gives "1.50 s", 250.4 gives "250 ms", 12.34 gives "12.3 ms" and
    // 5 gives "5.00 ms".
    if (ms >= 1000.0f)
        return format (ms / 1000.0f, 2) + " s";
    if (ms >= 100.0f)
        return juce::String (nearestInteger (ms)) + " ms";
    if (ms >= 10.0f)
        return format (ms, 1) + " ms";
    return format (ms, 2) + " ms";
}

juce::String frequencyText (float hz)
{
    // 12500 gives "12.5 kHz", 2500 gives "2.50 kHz", 440 gives "440 Hz", 55 gives "55.0 Hz" and 5
    // gives "5.00 Hz".
    if (hz >= 10000.0f)
        return format (hz / 1000.0f, 1) + " kHz";
    if (hz >= 1000.0f)
        return format (hz / 1000.0f, 2) + " kHz";
    if (hz >= 100.0f)
        return juce::String (nearestInteger (hz)) + " Hz";
    if (hz >= 10.0f)
        return format (hz, 1) + " Hz";
    return format (hz, 2) + " Hz";
}

juce::String percentText (float value) { return juce::String (nearestInteger (value)) + "%"; }

juce::String ratioText (float value)
{
    if (value >= 99.5f)
        return juce::CharPointer_UTF8 ("\xe2\x88\x9e : 1");
    // Ratios within 0.05 of a whole number, and all ratios from 10 up, print without decimals:
    // 4.02 gives "4 : 1", 12.3 gives "12 : 1", and 2.5 gives "2.5 : 1".
    if (std::abs (value - std::round (value)) < 0.05f || value >= 10.0f)
        return juce::String (nearestInteger (value)) + " : 1";
    return format (value, 1) + " : 1";
}

float numberFromText (const juce::String& text)
{
    // JUCE reads numbers with a point whatever the locale; strtof would follow the host's.
    const auto kept = text.trim().retainCharacters ("0123456789.,-+eE").replaceCharacter (',', '.');
    // Units and other letters are dropped, except the exponent letters, and commas count as
    // points. So "-3,5 dB" reads as -3.5 and "1e3" reads as 1000.
    return (float) kept.getDoubleValue();
}

float timeFromText (const juce::String& text)
{
    const auto lower = text.toLowerCase().trim();
    const auto value = numberFromText (lower);
    // A text with an "s" but no "ms" counts as seconds: "1.5 s" gives 1500, while "20 ms" and a
    // bare "20" give 20.
    return lower.contains ("s") && ! lower.contains ("ms") ? value * 1000.0f : value;
}

float frequencyFromText (const juce::String& text)
{
    const auto lower = text.toLowerCase().trim();
    const auto value = numberFromText (lower);
    // Any "k" scales by 1000, so "2.5k" and "2.5 kHz" both give 2500.
    return lower.contains ("k") ? value * 1000.0f : value;
}

float ratioFromText (const juce::String& text)
{
    const auto lower = text.trim().toLowerCase();
    // The text ratioText prints from 99.5 up, or any "inf", reads as 1000000, which the range then
    // clamps to its maximum.
    if (lower.contains ("inf") || lower.contains (juce::CharPointer_UTF8 ("\xe2\x88\x9e")))
        return 1000000.0f;
    // Only the part before the colon counts, so "4:1" reads as 4.
    return numberFromText (lower.upToFirstOccurrenceOf (":", false, false));
}
} // namespace strake::params
