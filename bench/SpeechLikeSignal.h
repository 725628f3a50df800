#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The signal the speed benchmarks play: 12 s of stereo at 48 kHz, voiced syllable-like bursts
// from -24 to -12 dBFS over a white noise floor at -60 dBFS, ending in two seconds of floor alone
// so every gate must close.
namespace bench
{
constexpr double rate = 48000.0;
constexpr int seconds = 12;
constexpr int frames = (int) rate * seconds;

struct SpeechLikeSignal
{
    SpeechLikeSignal() : audio (2, frames), voiced ((size_t) frames, false)
    {
        juce::Random random (20261215);
        const auto floorGain = juce::Decibels::decibelsToGain (-60.0f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                audio.setSample (c, i, floorGain * (random.nextFloat() * 2.0f - 1.0f));

        const int end = frames - 2 * (int) rate;
        for (int start = (int) (0.3 * rate); start < end;)
        {
            const int length = juce::jmin ((int) ((0.12 + 0.33 * random.nextDouble()) * rate), end - start);
            addBurst (start, length, random);
            start += length + (int) ((0.08 + 0.5 * random.nextDouble()) * rate);
        }
    }

    // A voiced syllable: a gliding fundamental with two harmonics, a smooth onset and decay and a
    // 5 Hz tremor, slightly quieter on the right as from a voice panned left of centre.
    void addBurst (int start, int length, juce::Random& random)
    {
        const auto level = juce::Decibels::decibelsToGain (-24.0f + 12.0f * random.nextFloat());
        const double f0 = 100.0 + 140.0 * random.nextDouble(), glide = 0.8 + 0.4 * random.nextDouble();
        const double attack = 0.015 * rate, decay = 0.04 * rate;
        double phase = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double t = i / rate, progress = (double) i / length;
            phase += juce::MathConstants<double>::twoPi * f0 * (1.0 + (glide - 1.0) * progress) / rate;
            const double envelope = juce::jmin (1.0, i / attack, (length - i) / decay)
                                    * (0.75 + 0.25 * std::sin (juce::MathConstants<double>::twoPi * 5.0 * t));
            const auto voice = (float) (envelope * (0.6 * std::sin (phase) + 0.3 * std::sin (2.0 * phase) + 0.1 * std::sin (3.0 * phase)));
            audio.addSample (0, start + i, level * voice);
            audio.addSample (1, start + i, 0.8f * level * voice);
            voiced[(size_t) (start + i)] = true;
        }
    }

    juce::AudioBuffer<float> audio;
    std::vector<bool> voiced;
};

} // namespace bench
