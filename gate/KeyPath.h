#pragma once

#include "gate/CachedConversion.h"
#include "gate/GateParameters.h"
#include "gate/KeyFilter.h"
#include "gate/Levels.h"
#include "gate/PeakWindow.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace gate
{
// Turns the key into the detector levels: the 5 ms window peak that opens and closes the
// gate, and an 8 ms peak envelope that shapes the Smooth curve. The key is band-limited by
// the two key filters first; the filtered key is what listen plays.
class KeyPath
{
public:
    // Where each key channel reads from during one block; a null channel is silence.
    struct Source
    {
        const float* channels[2] {};
        int numChannels = 0;

        float read (int channel, int sample) const noexcept
        {
            return channels[channel] != nullptr ? channels[channel][sample] : 0.0f;
        }
    };

    static Source chooseSource (const juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain,
                                bool externalSc, Style style) noexcept;

    void prepare (double sampleRate);
    void reset() noexcept;
    void setCutoffs (float lowCutHz, float highCutHz) noexcept;

    // Filters a stretch of each key channel in place; the channels are independent, so
    // filtering them one after the other equals filtering sample by sample.
    void filter (float* const* channels, int numChannels, int numSamples) noexcept;

    // Per sample: the key peak, the largest filtered key magnitude over the channels.
    void push (float keyPeak) noexcept
    {
        envelope = std::max (envelope * envelopeCoefficient, keyPeak);
        windowPeak = window.push (keyPeak);
    }

    float getWindowLevelDb() noexcept { return windowDb (windowPeak); }
    float getEnvelope() const noexcept { return envelope; }
    float getEnvelopeDb() const noexcept { return levelToDb (envelope); }
    int getWindowLength() const noexcept { return window.getLength(); }

private:
    KeyFilter lowCut { KeyFilter::Type::lowCut }, highCut { KeyFilter::Type::highCut };
    float envelope = 0.0f, envelopeCoefficient = 0.0f;
    PeakWindow window;
    float windowPeak = 0.0f;
    CachedConversion<levelToDb> windowDb;
};
} // namespace gate
