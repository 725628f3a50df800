#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

// Unit-aware mouse-wheel steps: each function takes a plain value, a direction of +1 or -1 and
// whether the fine modifier is held, and returns the next plain value.
namespace strake::wheel
{
using StepFunction = std::function<float (float value, int direction, bool fine)>;

// Snaps onto a grid of `step` (a fifth of it when fine) and moves one grid step.
StepFunction linear (float step);

// Moves to the neighbouring entry of an ascending list.
StepFunction list (std::vector<float> entries);

// Milliseconds, with steps that grow with the value (1 ms around 10 ms, 500 ms above 5 s).
StepFunction time();

// The step that suits the parameter's kind and unit; empty when nothing fits.
StepFunction defaultFor (const juce::RangedAudioParameter& parameter);

// One notch of the platform's own wheel as JUCE reports it: 50/256 under X11, 0.234375 on Windows.
float platformNotch() noexcept;

// Turns wheel deltas into whole notches. Fractions (trackpads, high-resolution wheels) carry over
// to the next event; turning the other way drops what was carried.
class NotchCounter
{
public:
    explicit NotchCounter (float notchSize = platformNotch()) noexcept : notch (notchSize) {}

    // Signed whole notches in this event, after the wheel's reversal setting.
    int take (const juce::MouseWheelDetails& wheel) noexcept;

private:
    float notch;
    float carried = 0.0f;
};
} // namespace strake::wheel
