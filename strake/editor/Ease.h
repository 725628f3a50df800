#pragma once

#include <cmath>

namespace strake
{
// An animated value that approaches its target exponentially with a time constant.
struct Ease
{
    float current = 0.0f;
    float target = 0.0f;
    float timeConstantMs = 50.0f;

    // Returns whether the value moved, so callers repaint only then.
    bool step (double dtSeconds)
    {
        if (current == target)
            return false;
        current += (float) (1.0 - std::exp (-dtSeconds * 1000.0 / timeConstantMs)) * (target - current);
        if (std::abs (target - current) < 0.0001f)
            current = target;
        return true;
    }

    void jumpTo (float value) { current = target = value; }
};

// Frame-time bookkeeping shared by animated widgets: 1/60 s on the first frame, 0 when the
// clock went backwards, at most 0.1 s.
struct FrameClock
{
    double lastFrameTime = 0.0;

    double advance (double now)
    {
        const auto dt = lastFrameTime <= 0.0 ? 1.0 / 60.0 : now < lastFrameTime ? 0.0 : std::fmin (now - lastFrameTime, 0.1);
        lastFrameTime = now;
        return dt;
    }
};
} // namespace strake
