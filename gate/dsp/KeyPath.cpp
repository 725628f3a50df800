/*
 * Picks where each key channel reads for a block, prepares and clears the key filters, envelope
 * and window together, and runs only the filters that are in the path.
 */
#include "gate/dsp/KeyPath.h"

namespace gate
{
KeyPath::Source KeyPath::chooseSource (const juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain,
                                       bool externalSc, Style style) noexcept
{
    Source source;
    // At most two key channels, the two state pairs each key filter keeps.
    source.numChannels = juce::jmin (main.getNumChannels(), 2);

    const auto sidechainChannels = sidechain != nullptr ? sidechain->getNumChannels() : 0;
    if (externalSc && sidechainChannels > 0)
    {
        // A mono sidechain keys both channels.
        for (int c = 0; c < source.numChannels; ++c)
            source.channels[c] = sidechain->getReadPointer (juce::jmin (c, sidechainChannels - 1));
    }
    else if (! (externalSc && style == Style::ducker))
    {
        // Without its key a ducker must never duck; the gate styles fall back to their own input.
        for (int c = 0; c < source.numChannels; ++c)
            source.channels[c] = main.getReadPointer (c);
    }

    // When an external key is asked for on a ducker but no sidechain arrived, the channels stay
    // null and Source::read gives silence.
    return source;
}

void KeyPath::prepare (double sampleRate)
{
    lowCut.prepare (sampleRate);
    highCut.prepare (sampleRate);
    // The 8 ms time constant of the envelope that shapes the Smooth curve.
    envelope.prepare (onePoleCoefficient (0.008f, (float) sampleRate));
    window.prepare (sampleRate);
    reset();
}

void KeyPath::reset() noexcept
{
    lowCut.reset();
    highCut.reset();
    envelope.reset();
    window.reset();
}

void KeyPath::filter (float* const* channels, int numChannels, int numSamples) noexcept
{
    // With both filters in the path they run in one series pass; with neither, the key is left
    // untouched.
    if (lowCut.isInPath() && highCut.isInPath())
        KeyFilter::processSeries (lowCut, highCut, channels, numChannels, numSamples);
    else if (lowCut.isInPath())
        lowCut.process (channels, numChannels, numSamples);
    else if (highCut.isInPath())
        highCut.process (channels, numChannels, numSamples);
}
} // namespace gate
