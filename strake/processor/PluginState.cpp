/*
 * Saves and restores parameter values as a SNAPSHOT tree of PARAM children holding plain,
 * unnormalised values. The "bypass" parameter is left out in both directions. Changes go through
 * setWithGesture, so each moved parameter reaches the host as one begin/set/end gesture. Capturing
 * runs the product's StateRepair beforeSaving on the finished tree, and applying runs afterLoading
 * once every value is set.
 */
#include "strake/processor/PluginState.h"

#include "strake/processor/StateRepair.h"

#include <cmath>

namespace strake
{
namespace
{
// Compared in normalised units, so only a value already at the target skips the gesture and the
// host sees no empty gestures.
constexpr float unchangedTolerance = 0.0000001f;

juce::RangedAudioParameter* ranged (juce::AudioProcessorParameter* parameter)
{
    return dynamic_cast<juce::RangedAudioParameter*> (parameter);
}
} // namespace

void setWithGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    if (std::abs (normalised - parameter.getValue()) < unchangedTolerance)
        return;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

juce::ValueTree captureSnapshot (juce::AudioProcessorValueTreeState& state)
{
    juce::ValueTree snapshot (ids::snapshot);

    for (auto* parameter : state.processor.getParameters())
        if (auto* p = ranged (parameter); p != nullptr && p->paramID != bypassId)
            snapshot.appendChild ({ ids::param,
                                    { { ids::id, p->paramID },
                                      { ids::value, (double) p->convertFrom0to1 (p->getValue()) } } },
                                  nullptr);

    StateRepair::of (state).beforeSaving (state, snapshot);
    return snapshot;
}

void applySnapshot (juce::AudioProcessorValueTreeState& state, const juce::ValueTree& snapshot)
{
    for (const auto& child : snapshot)
    {
        const auto id = child[ids::id].toString();
        auto* parameter = state.getParameter (id);
        // IDs this product does not have are ignored, so snapshots from other tables still load
        // what they can.
        if (parameter == nullptr || id == bypassId)
            continue;

        // Out-of-range values, infinite ones included, clamp; a NaN has no place to go.
        const auto plain = (float) child[ids::value];
        if (! std::isnan (plain))
            setWithGesture (*parameter, parameter->convertTo0to1 (plain));
    }

    StateRepair::of (state).afterLoading (state);
}

void resetToDefaults (juce::AudioProcessorValueTreeState& state)
{
    for (auto* parameter : state.processor.getParameters())
        if (auto* p = ranged (parameter); p != nullptr && p->paramID != bypassId)
            setWithGesture (*p, p->convertTo0to1 (p->convertFrom0to1 (p->getDefaultValue())));
}
} // namespace strake
