/*
 * Keeps the release parameter and the "autoRelease" switch in agreement wherever state moves.
 * releaseOf gates every function: if either parameter is missing, nothing happens. writeMirror
 * sets the saved switch from the live release. repairStored and repairLive work in one direction
 * only: a switch that is on pulls a release that sits above the bottom down to the bottom.
 * stateRepair packages these as the save, restore and after-load hooks.
 */
#include "gate/AutoReleaseRule.h"

#include "gate/GateParameters.h"
#include "strake/processor/PluginState.h"

namespace gate::autoReleaseRule
{
namespace
{
juce::RangedAudioParameter* releaseOf (juce::AudioProcessorValueTreeState& live)
{
    // Both parameters or neither: a tree without the switch has nothing to keep in step.
    auto* release = live.getParameter (ids::release);
    return live.getParameter (ids::autoRelease) != nullptr ? release : nullptr;
}

float bottomPlainValue (const juce::RangedAudioParameter& release)
{
    // The release's plain value at normalised 0, its minimum in its own units.
    return release.convertFrom0to1 (0.0f);
}
} // namespace

bool selectsAuto (float normalisedRelease) noexcept
{
    return normalisedRelease <= bottomOfRange;
}

float mirroredSwitch (const juce::RangedAudioParameter& release) noexcept
{
    return selectsAuto (release.getValue()) ? 1.0f : 0.0f;
}

void writeMirror (juce::AudioProcessorValueTreeState& live, juce::ValueTree& stored)
{
    auto* release = releaseOf (live);
    if (release == nullptr)
        return;

    // Every child whose id matches is set, not only the first.
    for (auto child : stored)
        if (child[strake::ids::id].toString() == ids::autoRelease)
            child.setProperty (strake::ids::value, (double) mirroredSwitch (*release), nullptr);
}

void repairStored (juce::AudioProcessorValueTreeState& live, juce::ValueTree& stored)
{
    auto* release = releaseOf (live);
    if (release == nullptr)
        return;

    const auto switchChild = stored.getChildWithProperty (strake::ids::id, ids::autoRelease);
    auto releaseChild = stored.getChildWithProperty (strake::ids::id, ids::release);
    if (! switchChild.isValid() || ! releaseChild.isValid())
        return;

    // For example a stored switch of 1.0 with a release that normalises to 0.3 sets the stored
    // release to the bottom plain value; a switch that is off changes nothing.
    if ((double) switchChild[strake::ids::value] >= switchOn
        && release->convertTo0to1 ((float) releaseChild[strake::ids::value]) > bottomOfRange)
        releaseChild.setProperty (strake::ids::value, (double) bottomPlainValue (*release), nullptr);
}

void repairLive (juce::AudioProcessorValueTreeState& live)
{
    auto* release = releaseOf (live);
    if (release == nullptr)
        return;

    if (live.getParameter (ids::autoRelease)->getValue() >= switchOn && release->getValue() > bottomOfRange)
        strake::setWithGesture (*release, release->convertTo0to1 (bottomPlainValue (*release)));
}

void mirrorLive (juce::AudioProcessorValueTreeState& live)
{
    // Here the switch follows the release rather than the other way round.
    if (auto* release = releaseOf (live))
        strake::setWithGesture (*live.getParameter (ids::autoRelease), mirroredSwitch (*release));
}

const strake::StateRepair& stateRepair()
{
    struct Repair final : strake::StateRepair
    {
        void beforeSaving (juce::AudioProcessorValueTreeState& live, juce::ValueTree& stored) const override
        {
            writeMirror (live, stored);
        }
        void beforeRestoring (juce::AudioProcessorValueTreeState& live, juce::ValueTree& stored) const override
        {
            repairStored (live, stored);
        }
        void afterLoading (juce::AudioProcessorValueTreeState& live) const override { repairLive (live); }
    };

    // One static instance serves every caller for the whole run.
    static const Repair repair;
    return repair;
}
} // namespace gate::autoReleaseRule
