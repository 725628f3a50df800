/*
 * Learns gate settings from the incoming audio. start opens a learn-tap session and a key level
 * meter, and each update drains the tap's windows into the meter. Every windowsPerReading windows
 * it asks pallix::suggestSettings for a verdict and stops once the verdict has stayed steady with
 * both a floor and speech found, or once longestWindows is reached. finish then applies the three
 * suggested values together, or explains why there is none, and may offer a key low cut that
 * acceptLowCut applies later. All status text goes out through the optional onStatus callback.
 */
#include "gate/editor/LearnFromInput.h"

#include "gate/GateProcessor.h"
#include "strake/processor/PluginState.h"

#include <cmath>

namespace gate
{
namespace
{
juce::String decibels (float value) { return juce::String (value, 1) + " dB"; }
juce::String dBFS (float value) { return juce::String (value, 1) + " dBFS"; }

// Two suggestions count as the same when threshold, hysteresis and range each differ by at most
// 0.25 dB; -40.1 and -40.3 match, -40.0 and -40.3 do not.
bool sameOutcome (const std::variant<pallix::SuggestedSettings, juce::String>& a,
                  const std::variant<pallix::SuggestedSettings, juce::String>& b)
{
    const auto* x = std::get_if<pallix::SuggestedSettings> (&a);
    const auto* y = std::get_if<pallix::SuggestedSettings> (&b);
    // A reason matches any other reason and never a suggestion; two suggestions fall through to
    // the figure test.
    if (x == nullptr || y == nullptr)
        return x == y; // two reasons: the figures in them move with every reading
    const auto near = [] (float p, float q) { return std::abs (p - q) <= 0.25f; };
    return near (x->threshold, y->threshold) && near (x->hysteresis, y->hysteresis) && near (x->range, y->range);
}
} // namespace

LearnFromInput::LearnFromInput (GateProcessor& p) : processor (p)
{
}

LearnFromInput::~LearnFromInput()
{
    // A session still open when this is destroyed is stopped here.
    if (listening)
        processor.getLearnTap().stop();
}

void LearnFromInput::start()
{
    choice = pallix::GateChoice::of (processor, {});
    // When the host has not reported a sample rate yet, the meter is built at 48000 Hz.
    const auto rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
    meter = std::make_unique<pallix::KeyLevelMeter> (rate, 2, choice.lowCutHz, choice.highCutHz, true);
    // Every reading, counter and offer from an earlier run is cleared before listening resumes.
    levels = {};
    windows = windowsAtChange = 0;
    lastOutcome.reset();
    offeredLowCutHz = 0.0f;
    listening = true;
    session = processor.getLearnTap().start (choice.lowCutHz, choice.highCutHz);
    // The status line shows "listening" at once, before any window arrives.
    show (progress());
    startTimerHz (10);
}

void LearnFromInput::cancel()
{
    processor.getLearnTap().stop();
    stopTimer();
    listening = false;
    show ({});
}

void LearnFromInput::update()
{
    if (! listening)
        return;

    // Readings at every 25th window, however the windows arrive: what Learn decides depends on
    // the audio alone, never on when the message thread got to it.
    std::optional<Outcome> decided;
    processor.getLearnTap().drain (session, [this, &decided] (const LearnTap::Window& window) {
        // Once a verdict is reached, the rest of the drained windows are skipped, so the verdict
        // rests on exactly that many windows.
        if (decided)
            return;
        meter->addWindow (window.meanSquare, window.peak, window.bandMeanSquares.data());
        if (++windows % windowsPerReading == 0)
            decided = read();
    });
    if (decided)
        return finish (*decided);
    show (progress());
}

std::optional<LearnFromInput::Outcome> LearnFromInput::read()
{
    levels = meter->result();
    auto outcome = pallix::suggestSettings (levels, choice);
    // At longestWindows the outcome is returned whether settled or not, so a run cannot listen
    // forever; it may then be a reason instead of settings.
    if (settled (outcome) || windows >= longestWindows)
        return outcome;
    return std::nullopt;
}

bool LearnFromInput::settled (const Outcome& outcome)
{
    // windowsAtChange marks the last window count at which the verdict changed by more than the
    // sameOutcome tolerance.
    if (! lastOutcome || ! sameOutcome (*lastOutcome, outcome))
        windowsAtChange = windows;
    lastOutcome = outcome;

    // The floor counts only with enough quiet windows and a floor level above silence.
    const auto floorFound = levels.windows - levels.windowsAboveFloor >= quietWindows && levels.floorDb > pallix::KeyLevels::silenceDb;
    const auto speechFound = levels.windowsAboveFloor >= activeWindows;
    // Settled needs a floor, enough active windows and an unchanged verdict for settledWindows
    // windows.
    return floorFound && speechFound && windows - windowsAtChange >= settledWindows;
}

juce::String LearnFromInput::progress() const
{
    // Time heard is the window count times the seconds each window covers.
    const auto heard = juce::String ((double) windows * (double) pallix::KeyLevels::windowSeconds, 1) + " s heard";
    if (windows == 0)
        return "Learn: play your recording, listening... (Esc cancels)";
    const auto floorFound = levels.windows - levels.windowsAboveFloor >= quietWindows;
    const auto floor = floorFound ? "floor " + dBFS (levels.floorDb) : juce::String ("no floor yet");
    const auto speech = levels.windowsAboveFloor >= activeWindows ? "speech " + dBFS (levels.activityDb)
                                                                  : juce::String ("no speech yet");
    return "Learn: " + heard + ", " + floor + ", " + speech + " (Esc cancels)";
}

void LearnFromInput::finish (const Outcome& outcome)
{
    // Tap and timer are stopped before anything is applied, so no further update runs on this
    // session.
    processor.getLearnTap().stop();
    stopTimer();
    listening = false;

    // A low cut is offered only when the meter's suggested low cut is above the key filter already
    // in use.
    const auto lowFloor = levels.lowCutHz > choice.lowCutHz;
    offeredLowCutHz = lowFloor ? levels.lowCutHz : 0.0f;
    const auto offer = lowFloor ? "; the floor is hum or rumble: a key low cut at " + juce::String (levels.lowCutHz, 0)
                                      + " Hz parts it " + decibels (levels.lowCutGainDb) + " more (offered in the menu)"
                                : juce::String();

    if (const auto* reason = std::get_if<juce::String> (&outcome))
    {
        // analyze's own words, less its command-line advice: the offer above says it here.
        const auto words = reason->upToFirstOccurrenceOf ("; the floor is mostly below", false, false);
        show ("Learn: no suggestion, " + words + "; nothing changed" + offer);
        return;
    }

    const auto& settings = std::get<pallix::SuggestedSettings> (outcome);
    // The suggestion is applied before the status is shown; the text then reports the values and
    // the levels they came from.
    apply (settings);
    show ("Learned: threshold " + decibels (settings.threshold) + ", hysteresis " + decibels (settings.hysteresis)
          + ", range " + decibels (settings.range) + " (floor " + dBFS (levels.floorDb) + ", activity "
          + dBFS (levels.activityDb) + ", " + decibels (levels.separationDb()) + " apart)"
          + (settings.warning.isEmpty() ? juce::String() : juce::String ("; a close call, listen before trusting it")) + offer);
}

void LearnFromInput::apply (const pallix::SuggestedSettings& settings)
{
    // All gestures open at once: the processor files what they change as one undo step.
    auto& tree = processor.getParameterTree();
    std::vector<std::pair<juce::RangedAudioParameter*, float>> changes;
    for (const auto& [id, value] : { std::pair { ids::threshold, settings.threshold },
                                     std::pair { ids::hysteresis, settings.hysteresis },
                                     std::pair { ids::range, settings.range } })
    {
        auto* parameter = tree.getParameter (id);
        const auto normalised = parameter->convertTo0to1 (value);
        // Values already at the suggested setting are left out, so an unchanged Learn opens no
        // gestures.
        if (normalised != parameter->getValue())
            changes.emplace_back (parameter, normalised);
    }
    // Every gesture is begun before any value is set, and all are ended after, so the three
    // changes overlap.
    for (auto& [parameter, value] : changes)
        parameter->beginChangeGesture();
    for (auto& [parameter, value] : changes)
        parameter->setValueNotifyingHost (value);
    for (auto& [parameter, value] : changes)
        parameter->endChangeGesture();
}

void LearnFromInput::acceptLowCut()
{
    // With no low cut on offer, this does nothing.
    if (offeredLowCutHz <= 0.0f)
        return;
    auto* parameter = processor.getParameterTree().getParameter (ids::scLowCut);
    strake::setWithGesture (*parameter, parameter->convertTo0to1 (offeredLowCutHz));
    show ("Key low cut set to " + juce::String (offeredLowCutHz, 0) + " Hz: choose Learn again to set the threshold through it");
    // Clearing the offer makes a second accept do nothing until a new Learn offers one again.
    offeredLowCutHz = 0.0f;
}

void LearnFromInput::show (const juce::String& text)
{
    // Status text is dropped when no onStatus handler is set.
    if (onStatus != nullptr)
        onStatus (text);
}
} // namespace gate
