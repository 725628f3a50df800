/*
 * Builds mouse-wheel step functions for parameters: each StepFunction takes the current value, a
 * direction and a fine flag, and returns the next value. defaultFor picks one from the parameter's
 * class and from the unit at the end of its mid-range text. It uses unit steps for choice, int and
 * bool parameters, grid steps for dB and percent, banded time steps, or a fixed list of ratios.
 * NotchCounter turns raw wheel deltas into whole notches and carries fractions over between
 * events.
 */
#include "strake/editor/Wheel.h"

#include <cmath>

namespace strake::wheel
{
namespace
{
// One grid step of `s` from v. A value within a ten-thousandth of a step of the grid counts as on
// it (float rounding); 2.9995 is not yet 3, so a step of 1 upward lands on 3, not 4.
float gridStep (float v, int direction, float s)
{
    constexpr auto tolerance = 0.0001f;
    // With s = 0.5 and v = 1.2, a step up gives (floor(2.4001) + 1) × 0.5 = 1.5 and a step down
    // gives (ceil(2.3999) - 1) × 0.5 = 1.0.
    return direction > 0 ? (std::floor (v / s + tolerance) + 1.0f) * s : (std::ceil (v / s - tolerance) - 1.0f) * s;
}

float timeStepFor (float ms)
{
    struct Band
    {
        float below, step;
    };
    static constexpr Band bands[] = { { 0.1f, 0.01f }, { 1.0f, 0.1f },  { 5.0f, 0.5f },     { 20.0f, 1.0f },
                                      { 50.0f, 2.0f }, { 100.0f, 5.0f }, { 200.0f, 10.0f },  { 500.0f, 20.0f },
                                      { 1000.0f, 50.0f }, { 2000.0f, 100.0f }, { 5000.0f, 200.0f } };
    // The bands run in ascending order, and the first bound above ms sets the step: 37 ms steps by
    // 2 ms, and 5000 ms or more steps by 500.
    for (const auto& band : bands)
        if (ms < band.below)
            return band.step;
    return 500.0f;
}

bool isSteppedParameter (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
           || dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr
           || dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
}

StepFunction ratioList (float rangeEnd)
{
    std::vector<float> entries;
    // Standard ratios up to the range end are kept, and the end is added when it is not already
    // the last one. An end of 20 ends the list at 20; an end of 30 ends it at 24, 30; an end of
    // 0.5 gives just 0.5.
    for (auto r : { 1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 14.0f, 16.0f, 18.0f, 20.0f, 22.0f, 24.0f })
        if (r <= rangeEnd + 0.001f)
            entries.push_back (r);
    if (entries.empty() || entries.back() < rangeEnd - 0.001f)
        entries.push_back (rangeEnd);
    return list (std::move (entries));
}

// A time parameter whose text is in ms or s may store either; the middle of its range tells.
StepFunction timeFor (const juce::RangedAudioParameter& parameter, const juce::String& midText, bool textInSeconds)
{
    // A ratio near 1000 means the value is stored in seconds. "250 ms" over a mid of 0.25 and
    // "0.25 s" over a mid of 0.25 both give 1000, while a mid of 250 gives 1.
    const auto mid = parameter.getNormalisableRange().convertFrom0to1 (0.5f);
    const auto number = midText.retainCharacters ("0123456789.").getFloatValue();
    const auto k = textInSeconds ? 1000.0f : 1.0f;
    if (mid > 0.0f && std::abs (k * number / mid - 1000.0f) < 50.0f)
    {
        const auto milliseconds = time();
        // Seconds are converted to milliseconds, stepped on the millisecond bands, and converted
        // back.
        return [milliseconds] (float v, int direction, bool fine) { return milliseconds (v * 1000.0f, direction, fine) / 1000.0f; };
    }
    return time();
}
} // namespace

StepFunction linear (float step)
{
    // A fine step is a fifth of the normal one.
    return [step] (float v, int direction, bool fine) { return gridStep (v, direction, fine ? step * 0.2f : step); };
}

StepFunction list (std::vector<float> entries)
{
    return [entries = std::move (entries)] (float v, int direction, bool) {
        if (entries.empty())
            return v;
        // The tolerance is 0.1% of the value, at least 0.001. From 4.002 a step up skips 4 and
        // returns 6.
        const auto t = std::max (std::abs (v), 1.0f) * 0.001f;
        if (direction > 0)
        {
            for (auto e : entries)
                if (e > v + t)
                    return e;
            // Past either end, the step stays on the last or the first entry.
            return entries.back();
        }
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (*it < v - t)
                return *it;
        return entries.front();
    };
}

StepFunction time()
{
    return [] (float v, int direction, bool fine) {
        // The band is chosen just beyond the value in the direction of travel, so a band edge
        // steps by the band it moves into: 20 up lands on 22 and 20 down lands on 19.
        auto s = timeStepFor (direction > 0 ? v * 1.0001f : v * 0.9999f);
        return gridStep (v, direction, fine ? s * 0.2f : s);
    };
}

float platformNotch() noexcept
{
#if JUCE_LINUX || JUCE_BSD
    return 50.0f / 256.0f;
#else
    return 0.234375f;
#endif
}

int NotchCounter::take (const juce::MouseWheelDetails& wheel) noexcept
{
    // The vertical delta wins, and the horizontal one is used only when the vertical one is zero.
    auto delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (wheel.isReversed)
        delta = -delta;
    if (delta == 0.0f)
        return 0;

    // Reversing the wheel drops the leftover fraction, so the new direction does not first have to
    // cancel it.
    if (carried * delta < 0.0f)
        carried = 0.0f;
    const auto notches = carried + delta / notch;
    // Ten fractions of a tenth of a notch must make one whole notch despite float rounding.
    constexpr auto slack = 0.001f;
    const auto whole = (int) (notches > 0.0f ? std::floor (notches + slack) : std::ceil (notches - slack));
    // The fractional remainder is carried to the next event; when it is within slack of a whole it
    // is cleared, so rounding leftovers do not build up.
    carried = std::abs ((float) whole - notches) <= slack ? 0.0f : notches - (float) whole;
    return whole;
}

StepFunction defaultFor (const juce::RangedAudioParameter& parameter)
{
    // Discrete parameters move by one in their own value.
    if (isSteppedParameter (parameter))
        return linear (1.0f);

    // The unit is read from the text shown at the middle of the range.
    const auto text = parameter.getText (0.5f, 32).trim();
    const auto& range = parameter.getNormalisableRange();
    const auto span = range.end - range.start;
    const auto isRatio = text.contains (": 1");

    // dB ranges spanning less than 12 step by 0.5, and wider ones by 1.
    if (text.endsWith (" dB"))
        return linear (span < 12.0f ? 0.5f : 1.0f);
    // A ratio text ending in " s" is kept out of the time branch and handled as a ratio below.
    if (text.endsWith (" ms") || (text.endsWith (" s") && ! isRatio))
        return timeFor (parameter, text, text.endsWith (" s"));
    if (isRatio)
        return ratioList (range.end);
    if (text.endsWith ("%"))
        return linear (span < 50.0f ? 1.0f : 5.0f);
    // Any other parameter gets an empty StepFunction.
    return {};
}
} // namespace strake::wheel
