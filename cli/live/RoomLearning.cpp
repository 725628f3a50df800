/*
 * Measures the room in two phases from frames that an InputTap collects. update() drains the tap
 * into a KeyLevelMeter until twice phaseFrames have been measured, prompting for speech once the
 * quiet phase is full. finish() then turns the meter's single result into suggested settings and
 * writes them into the parameter tree. Either way it reports the outcome. phaseFrames is the
 * sample rate times the phase length, so 48000 Hz and 5 s give 240000 frames per phase.
 */
#include "cli/live/RoomLearning.h"

#include "gate/GateProcessor.h"
#include "strake/processor/PluginState.h"

namespace pallix
{
namespace
{
juce::String decibels (float value) { return juce::String (value, 1) + " dB"; }
} // namespace

RoomLearning::RoomLearning (gate::GateProcessor& p, GateChoice gateChoice, double sampleRate, int numChannels,
                            int phaseSeconds, LiveReport& r)
    : processor (p),
      choice (std::move (gateChoice)),
      report (r),
      // Two seconds of room: the main loop drains it ten times a second.
      tap (numChannels, (int) (sampleRate * 2.0)),
      meter (sampleRate, numChannels, choice.lowCutHz, choice.highCutHz),
      seconds (phaseSeconds),
      phaseFrames ((juce::int64) (sampleRate * phaseSeconds))
{
    report.event ("learn: quiet please, measuring the room for " + juce::String (seconds) + " s");
}

bool RoomLearning::update()
{
    tap.drain ([this] (const float* const* channels, int count)
    {
        // Frames past the end of both phases are drained but not measured: with 100 frames still
        // wanted and a count of 480, only 100 reach the meter.
        const auto wanted = (int) juce::jmin<juce::int64> (count, 2 * phaseFrames - measured);
        if (wanted > 0)
            meter.process (channels, wanted);
        measured += juce::jmax (0, wanted);
    });

    // The prompt is given once. The meter runs on across both phases without a reset, so its
    // result covers the quiet and the speech together.
    if (! askedForSpeech && measured >= phaseFrames)
    {
        askedForSpeech = true;
        report.event ("learn: now say a sentence at your usual level, for " + juce::String (seconds) + " s");
    }
    // Stays false until both phases are full, and the caller keeps calling until then.
    if (measured < 2 * phaseFrames)
        return false;
    finish();
    return true;
}

void RoomLearning::finish()
{
    const auto levels = meter.result();
    const auto suggestion = suggestSettings (levels, choice);
    const auto& params = processor.getGateParameters();
    // suggestSettings gives either a reason or SuggestedSettings; with a reason no parameter
    // changes, and the current threshold is reported.
    if (auto* reason = std::get_if<juce::String> (&suggestion))
    {
        report.event ("learn: no suggestion (" + *reason + "); keeping threshold " + decibels (params.threshold->get()));
        return;
    }

    const auto& settings = std::get<SuggestedSettings> (suggestion);
    auto& tree = processor.getParameterTree();
    for (const auto& [id, value] : { std::pair { gate::ids::threshold, settings.threshold },
                                     std::pair { gate::ids::hysteresis, settings.hysteresis },
                                     std::pair { gate::ids::range, settings.range } })
    {
        auto* parameter = tree.getParameter (id);
        // Each value is in its parameter's own units and is converted to the normalised 0 to 1
        // range before it is set.
        strake::setWithGesture (*parameter, parameter->convertTo0to1 (value));
    }
    // Reports the chosen values next to the measured room and speech levels.
    report.event ("learn: threshold " + decibels (settings.threshold) + ", hysteresis " + decibels (settings.hysteresis)
                  + ", range " + decibels (settings.range) + " (room " + decibels (levels.floorDb) + "FS, speech "
                  + decibels (levels.activityDb) + "FS)");
}
} // namespace pallix
