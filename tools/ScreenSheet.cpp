/*
 * Feeds a history screen from a real processor. The constructor sets the style and threshold
 * parameters and prepares the processor. It then pushes 300 blocks of generated hits through
 * processBlock, refreshing the screen after each block with a clock that advances by one 60 Hz
 * frame. Last, it sends a synthetic mouse move to a point inside the plot and refreshes once more,
 * so the hover state is drawn. All the work happens in the constructor, so the component is ready
 * to snapshot as soon as it is built.
 */
#include "ScreenSheet.h"

#include <cmath>

namespace
{
// Hits that decay over a quiet floor, each a little louder than the last, so the gate opens
// and closes and the levels vary.
juce::AudioBuffer<float> hitsOverNoise (int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    // The fixed seed makes the noise, and therefore every rendered image, the same on each run.
    juce::Random random (2024);
    // At 48 kHz a hit lasts 21600 samples. Peaks cycle through 0.1, 0.22 and so on up to 0.7 over
    // six hits, then repeat. Each hit decays with a 0.06 s time constant over a 0.002 floor, so
    // the noise never stops.
    const auto hitLength = (int) (sampleRate * 0.45);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto hit = i / hitLength;
        const auto peak = 0.1f + 0.12f * (float) (hit % 6);
        const auto envelope = peak * std::exp (-(float) (i % hitLength) / (float) (sampleRate * 0.06)) + 0.002f;
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, envelope * (random.nextFloat() * 2.0f - 1.0f));
    }
    return buffer;
}
} // namespace

ScreenSheet::ScreenSheet (gate::Style style)
{
    constexpr double sampleRate = 48000.0;
    // 800 samples at 48 kHz is 1/60 s, the same step the clock takes on each refresh below.
    constexpr int blockSize = 800; // a display frame of audio
    auto* styleParameter = processor.getParameterTree().getParameter ("style");
    // The parameter takes a normalised value, so the plain style index is converted first.
    styleParameter->setValueNotifyingHost (styleParameter->convertTo0to1 ((float) style));
    auto* threshold = processor.getParameterTree().getParameter ("threshold");
    threshold->setValueNotifyingHost (threshold->convertTo0to1 (-30.5f));
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    setSize (726, 200);
    addAndMakeVisible (screen);
    screen.setBounds (getLocalBounds());
    screen.setPlotArea ({ 22, 10, 682, 180 });

    // 300 blocks make 240000 samples, which is 5 s of audio.
    const auto audio = hitsOverNoise (blockSize * 300, sampleRate);
    juce::MidiBuffer midi;
    double clock = 1.0;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, audio, c, start, blockSize);
        processor.processBlock (block, midi);
        screen.refresh (clock);
        clock += 1.0 / 60.0;
    }

    // This is the pixel spacing of the history entries across 594 px of the plot. The pointer is
    // placed 180 of these steps left of x 660, at height 70.
    const auto step = (682.0f - 88.0f) / (float) (gate::GateScreen::historyLength - 1);
    const juce::Point<float> pointer { 22.0f + 638.0f - 180.0f * step, 70.0f };
    const auto now = juce::Time::getCurrentTime();
    screen.mouseMove ({ juce::Desktop::getInstance().getMainMouseSource(), pointer, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                        &screen, &screen, now, pointer, now, 1, false });
    screen.refresh (clock);
}
