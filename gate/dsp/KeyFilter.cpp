#include "gate/dsp/KeyFilter.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace gate
{
namespace
{
// Slightly above √2 in single precision: the damping the key filters were tuned with.
constexpr float damping = 1.4142271f;

// Out of the path at or below this low cut, and at or above this high cut.
constexpr float lowCutOffBelow = 20.05f;
constexpr float highCutOffAbove = 19990.0f;
} // namespace

void KeyFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    cachedCutoff = -1.0f;
    inPath = false;
    reset();
}

void KeyFilter::reset() noexcept
{
    ic1[0] = ic1[1] = ic2[0] = ic2[1] = 0.0f;
}

bool KeyFilter::isOutOfPathAt (float cutoffHz) const noexcept
{
    return type == Type::lowCut ? cutoffHz <= lowCutOffBelow : cutoffHz >= highCutOffAbove;
}

void KeyFilter::changeCutoff (float cutoffHz) noexcept
{
    if (isOutOfPathAt (cachedCutoff))
        reset();

    cachedCutoff = cutoffHz;
    inPath = ! isOutOfPathAt (cutoffHz);

    const auto c = coefficientsFor (type, cutoffHz, sampleRate);
    a1 = c.a1, a2 = c.a2, a3 = c.a3;
    m0 = c.m0, m1 = c.m1, m2 = c.m2;
}

KeyFilter::Coefficients KeyFilter::coefficientsFor (Type type, float cutoffHz, double sampleRate) noexcept
{
    const auto rate = (float) sampleRate;
    const auto fc = juce::jmin (cutoffHz, 0.49f * rate);
    const auto g = std::tan (juce::MathConstants<float>::pi * fc / rate);
    const auto a1 = 1.0f / (1.0f + g * (g + damping));
    const auto a2 = a1 * g;
    if (type == Type::lowCut)
        return { a1, a2, a2 * g, 1.0f, -damping, -1.0f };
    return { a1, a2, a2 * g, 0.0f, 0.0f, 1.0f };
}
} // namespace gate
