/*
 * Turns the levels measured on a key into a threshold, hysteresis and range for the gate, or into
 * a sentence saying why none fits. GateChoice::of reads the processor's current settings and key
 * filter cutoffs, and notes whether the overrides set hysteresis or range. suggestSettings keeps
 * any value noted that way and derives the rest from the floor, the floor's peaks and the activity
 * level.
 */
#include "cli/analysis/SettingsSuggestion.h"

#include <algorithm>
#include <cmath>

namespace pallix
{
namespace
{
// One decimal place, matching the tenths that the suggestion is rounded to.
juce::String decibels (float value) { return juce::String (value, 1) + " dB"; }
juce::String dBFS (float value) { return juce::String (value, 1) + " dBFS"; }

constexpr int minimumWindows = 100; // one second of 10 ms windows
constexpr int minimumActiveWindows = 5;
constexpr float lowestThreshold = -80.0f; // the parameter's range
constexpr float shareOfRoomAboveLowest = 0.25f;
constexpr float shallowestRangeDb = 10.0f;
constexpr float smoothKneeHalfWidthDb = 3.0f; // the expander's curve is straight beyond this
} // namespace

GateChoice GateChoice::of (const gate::GateProcessor& processor,
                           const std::vector<std::pair<juce::String, juce::String>>& overrides)
{
    const auto& p = processor.getGateParameters();
    GateChoice choice;
    choice.gate = gate::GainComputer::Settings::of (p);
    choice.styleName = p.style->getCurrentChoiceName();
    choice.lowCutHz = p.scLowCut->get();
    choice.highCutHz = p.scHighCut->get();

    // Only the override's id counts here; its value already stands in the processor's parameters.
    for (const auto& [id, value] : overrides)
    {
        choice.hysteresisFixed = choice.hysteresisFixed || id == gate::ids::hysteresis;
        choice.rangeFixed = choice.rangeFixed || id == gate::ids::range;
    }
    return choice;
}

std::variant<SuggestedSettings, juce::String> suggestSettings (const KeyLevels& key, const GateChoice& choice)
{
    if (key.windows < minimumWindows)
        return juce::String ("too short to tell quiet stretches from active ones (under 1 s)");
    if (key.loudestDb <= KeyLevels::silenceDb)
        return "the key is silent (below " + dBFS (KeyLevels::silenceDb) + " throughout)";
    // Too few active windows means the loudest window stays within 10 dB of the floor.
    if (key.activeWindows < minimumActiveWindows)
        return "the level is steady (at most " + decibels (key.loudestDb - key.floorDb)
               + " above its quiet stretches): nothing for a gate to tell apart";

    const auto& current = choice.gate;
    const auto lowestCloseLine = key.floorPeakDb + floorMarginDb;
    const auto highestThreshold = key.activityDb - activityMarginDb;
    const auto room = highestThreshold - lowestCloseLine;
    // With the room narrower than the style's hysteresis, hysteresis shrinks to the room. A
    // negative room gives 0, which the next check then refuses.
    const auto hysteresis = choice.hysteresisFixed ? current.hysteresis : std::clamp (room, 0.0f, current.hysteresis);
    if (room < std::max (1.0f, hysteresis))
        return "the floor's peaks (" + dBFS (key.floorPeakDb) + ") come within " + decibels (key.activityDb - key.floorPeakDb)
               + " of the activity (" + dBFS (key.activityDb) + "): a threshold cannot part them"
               + (choice.hysteresisFixed ? " with that hysteresis" : "") + "; try other key filters";

    // Example: floor peaks -60 dBFS and activity -20 dBFS give a close line of -59 and a highest
    // threshold of -26, so the room is 33. With a hysteresis of 6, the threshold is -53 + 0.25 ×
    // 27 = -46.25.
    auto threshold = lowestCloseLine + hysteresis + shareOfRoomAboveLowest * (room - hysteresis);
    auto range = current.range;
    if (current.style != gate::Style::ducker && ! choice.rangeFixed)
        range = std::clamp (key.floorDb - floorTargetDb, std::min (shallowestRangeDb, current.range), current.range);

    if (current.style == gate::Style::smooth)
    {
        const auto slope = std::max (current.ratio, 1.01f) - 1.0f;
        // Example: ratio 2 (slope 1), range 20 and floor peaks -60 give -40. The lower bound
        // cannot pass highestThreshold, because the room is at least the hysteresis.
        threshold = std::clamp (key.floorPeakDb + std::max (smoothKneeHalfWidthDb, range / slope), threshold, highestThreshold);
        if (! choice.rangeFixed)
            range = std::min (range, slope * (threshold - key.floorPeakDb));
    }

    // Checked after the threshold is placed, since the clamp below would otherwise pull the
    // threshold above the activity.
    if (highestThreshold < lowestThreshold)
        return "the activity (" + dBFS (key.activityDb) + ") is too quiet for the lowest threshold, "
               + decibels (lowestThreshold);

    // Tenths of a dB, so what a report shows is exactly what a render uses.
    const auto tenths = [] (float value) { return std::round (value * 10.0f) / 10.0f; };
    threshold = tenths (std::clamp (threshold, lowestThreshold, 0.0f));
    return SuggestedSettings { threshold, tenths (hysteresis), tenths (range) };
}
} // namespace pallix
