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
} // namespace strake::wheel
