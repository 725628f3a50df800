/*
 * Turns measured key levels into a threshold, hysteresis and range, or into a sentence saying why
 * none fits. It refuses early when the take is too short, silent, steady or poorly separated.
 * Otherwise it places the close line above the floor's peaks and widens it by the hysteresis to
 * get the threshold, and refuses if that reaches near the activity's peaks. It then fits the range
 * and, for Smooth, the expander slope, gathers warnings, and rounds the results to tenths.
 * lowCutHz is always returned as 0 here.
 */
#include "gate/analysis/SettingsSuggestion.h"

#include "gate/dsp/GateParameterTable.h"

#include <algorithm>
#include <cmath>

namespace pallix
{
namespace
{
juce::String decibels (float value) { return juce::String (value, 1) + " dB"; }
juce::String dBFS (float value) { return juce::String (value, 1) + " dBFS"; }

// At 10 ms per window, 100 windows is one second.
constexpr int minimumWindows = 100; // one second of 10 ms windows
constexpr int minimumActiveWindows = 5;
constexpr float lowestThreshold = gate::parameterRow (gate::ids::threshold).min;
constexpr float shallowestRangeDb = 10.0f;
constexpr float smoothKneeHalfWidthDb = gate::GainComputer::smoothKneeHalfWidthDb; // straight beyond this
} // namespace

std::variant<SuggestedSettings, juce::String> suggestSettings (const KeyLevels& key, const GateChoice& choice)
{
    if (key.windows < minimumWindows)
        return juce::String ("too short to tell quiet stretches from active ones (under 1 s)");
    if (key.loudestDb <= KeyLevels::silenceDb)
        return "the key is silent (below " + dBFS (KeyLevels::silenceDb) + " throughout)";
    if (key.windowsAboveFloor < minimumActiveWindows)
        return "the level is steady (at most " + decibels (key.loudestDb - key.floorDb)
               + " above its quiet stretches): nothing for a gate to tell apart";

    // What might part them better, for the reasons below.
    const auto hint = key.lowCutHz > 0.0f && ! choice.lowCutAuto
                          ? "; the floor is mostly below " + juce::String (KeyLevels::lowFloorHz, 0)
                                + " Hz: try --set scLowCut=auto"
                          : juce::String ("; try other key filters");
    // The hint and the levels are shared by the refusals and the warnings below.
    const auto levels = "floor " + dBFS (key.floorDb) + ", activity " + dBFS (key.activityDb);
    if (key.separationDb() < minimumSeparationDb)
        return "floor and activity lie " + decibels (key.separationDb()) + " apart (" + levels + "), under the "
               + decibels (minimumSeparationDb) + " a threshold needs" + hint;

    const auto& current = choice.gate;
    const auto closeLine = key.floorPeakDb + floorMarginDb;
    const auto comfortable = key.activityDb - activityMarginDb;
    // With a spread of 3 dB and floor peaks at -60, the close line is -59 and the hysteresis 3. If
    // that would push the threshold past the comfortable line, the hysteresis shrinks, but never
    // below 1 dB.
    auto hysteresis = choice.hysteresisFixed ? current.hysteresis : std::clamp (key.floorPeakSpreadDb, 2.0f, 4.0f);
    if (! choice.hysteresisFixed && closeLine + hysteresis > comfortable)
        hysteresis = std::max (1.0f, comfortable - closeLine);
    auto threshold = closeLine + hysteresis;

    // Words peak around activityPeakDb, so a threshold within 3 dB of it would miss quiet ones.
    const auto highest = key.activityPeakDb - 3.0f;
    if (threshold > highest)
        return "the floor's peaks (" + dBFS (key.floorPeakDb) + ") reach within " + decibels (key.activityPeakDb - key.floorPeakDb)
               + " of the activity's (" + dBFS (key.activityPeakDb) + "): a threshold over them would cut the words"
               + (choice.hysteresisFixed ? " with that hysteresis" : "") + hint;
    if (comfortable < lowestThreshold)
        return "the activity (" + dBFS (key.activityDb) + ") is too quiet for the lowest threshold, "
               + decibels (lowestThreshold);

    auto range = current.range;
    // With the floor at -70 the range is 20 dB, which takes the floor to -90. It is clamped
    // between 10 dB (or the current range, if shallower) and the current range.
    if (current.style != gate::Style::ducker && ! choice.rangeFixed)
        range = std::clamp (key.uncutFloorDb.value_or (key.floorDb) - floorTargetDb, std::min (shallowestRangeDb, current.range), current.range);

    if (current.style == gate::Style::smooth)
    {
        // The 1.01 floor keeps the range / slope division finite at ratio 1.
        const auto slope = std::max (current.ratio, 1.01f) - 1.0f;
        // With floor peaks at -60, a range of 20, ratio 2 and threshold -56, the threshold becomes
        // -40. With ratio 1.5 it would be -20, clamped to the comfortable line. It never drops
        // below the threshold found above.
        threshold = std::clamp (key.floorPeakDb + std::max (smoothKneeHalfWidthDb, range / slope), threshold,
                                std::max (threshold, comfortable));
        if (! choice.rangeFixed)
            range = std::min (range, slope * (threshold - key.floorPeakDb));
    }

    juce::StringArray warnings;
    if (key.separationDb() < clearSeparationDb)
        warnings.add ("floor and activity lie only " + decibels (key.separationDb()) + " apart (" + levels + ")");
    // Only the hysteresis floor of 1 dB or Smooth's lift can put the threshold above the
    // comfortable line.
    if (threshold > comfortable)
        warnings.add ("the threshold lies " + (threshold <= key.activityDb ? decibels (key.activityDb - threshold) + " under"
                                                                             : decibels (threshold - key.activityDb) + " over")
                      + " the activity: quiet syllables may open the gate late or not at all");
    // The closing advice is added only when there is something to warn about.
    if (! warnings.isEmpty())
        warnings.add ("listen before trusting it" + hint.replace ("; ", ", "));

    // Tenths of a dB, so what a report shows is exactly what a render uses.
    const auto tenths = [] (float value) { return std::round (value * 10.0f) / 10.0f; };
    threshold = tenths (std::clamp (threshold, lowestThreshold, 0.0f));
    return SuggestedSettings { threshold, tenths (hysteresis), tenths (range), 0.0f, warnings.joinIntoString ("; ") };
}
} // namespace pallix
