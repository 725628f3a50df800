#pragma once

#include <vector>

namespace pallix
{
// The largest magnitude of the signal between its samples as well as at them (dBTP, as in
// ITU-R BS.1770-4): each channel is oversampled four times below 96 kHz and twice below
// 192 kHz by a windowed-sinc interpolator, and the largest of the samples and the
// interpolated points is kept. Above that the samples alone are close enough.
class TruePeakMeter
{
public:
    TruePeakMeter (double sampleRate, int numChannels);

    void process (const float* const* channels, int numSamples) noexcept;

    float samplePeak() const noexcept { return largestSample; }
    float truePeak() const noexcept { return largestTrue; }
    int oversampling() const noexcept { return factor; }

private:
    static constexpr int tapsPerPhase = 16;

    int factor = 1, numChannels = 1;
    // The interpolator's taps, phase by phase, newest input first.
    std::vector<float> phases;
    // Each channel's last inputs, written twice so a run of tapsPerPhase reads without wrapping.
    std::vector<float> history;
    int position = 0;
    float largestSample = 0.0f, largestTrue = 0.0f;
};
} // namespace pallix
