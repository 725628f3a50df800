#pragma once

#include "gate/dsp/CachedConversion.h"
#include "gate/dsp/DecayingPeak.h"
#include "gate/dsp/GateParameterTable.h"
#include "gate/dsp/KeyFilter.h"
#include "gate/dsp/Levels.h"
#include "gate/dsp/PeakWindow.h"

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
    void setCutoffs (float lowCutHz, float highCutHz) noexcept
    {
        lowCut.setCutoff (lowCutHz);
        highCut.setCutoff (highCutHz);
    }

    // Filters a stretch of each key channel in place; the channels are independent, so
    // filtering them one after the other equals filtering sample by sample.
    void filter (float* const* channels, int numChannels, int numSamples) noexcept;
    // Whether filter() changes the key at all.
    bool isFiltering() const noexcept { return lowCut.isInPath() || highCut.isInPath(); }

    // Per sample: the key peak, the largest filtered key magnitude over the channels.
    void push (float keyPeak) noexcept
    {
        envelope.push (keyPeak);
        window.push (keyPeak);
    }

    // The same over a run of key peaks (at most DecayingPeak::maximumRun), in two steps so
    // the gain computer can read the window as it stood before the run. The envelope of
    // each sample is written only when `trace` is given; the Smooth curve needs it.
    void advanceEnvelope (const float* keyPeaks, int numSamples, float* trace) noexcept
    {
        if (trace != nullptr)
            envelope.trace (keyPeaks, trace, numSamples);
        else
            envelope.advance (keyPeaks, numSamples);
    }

    void advanceWindow (const float* keyPeaks, int numSamples) noexcept
    {
        window.pushBlock (keyPeaks, numSamples);
    }

    const PeakWindow& getWindow() const noexcept { return window; }

    float getWindowLevelDb() noexcept { return windowDb (window.largest()); }
    float getEnvelope() const noexcept { return envelope.get(); }
    float getEnvelopeDb() const noexcept { return levelToDb (envelope.get()); }
    int getWindowLength() const noexcept { return window.getLength(); }

private:
    KeyFilter lowCut { KeyFilter::Type::lowCut }, highCut { KeyFilter::Type::highCut };
    DecayingPeak envelope;
    PeakWindow window;
    CachedConversion<levelToDb> windowDb;
};
} // namespace gate
