#pragma once

namespace gate
{
// Remembers the last conversion and repeats it while the input holds still. Detector levels
// and gains sit unchanged for long stretches, and these log10 and pow calls are the engine's
// largest per-sample cost; the result is exactly what a fresh call would give.
template <float (*convert) (float)>
class CachedConversion
{
public:
    explicit CachedConversion (float initialInput = 0.0f) noexcept : lastInput (initialInput), lastOutput (convert (initialInput)) {}

    float operator() (float input) noexcept
    {
        if (input != lastInput)
        {
            lastInput = input;
            lastOutput = convert (input);
        }
        return lastOutput;
    }

private:
    float lastInput, lastOutput;
};
} // namespace gate
