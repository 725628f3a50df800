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
    static constexpr int tapsPerPhase = 16, runLength = 128;
    static constexpr int lineLength = tapsPerPhase - 1 + runLength;

    void measureRun (float* line, int count) noexcept;
    void interpolate (const float* line, int count) noexcept;

    int factor = 1, numChannels = 1;
    // The interpolator's taps, phase by phase, newest input first.
    std::vector<float> phases;
    // No phase's output is louder than this times the loudest input it reads.
    float phaseGainBound = 1.0f;
    // Each channel's line: its last tapsPerPhase - 1 inputs, then the run being measured.
    std::vector<float> lines;
    float largestSample = 0.0f, largestTrue = 0.0f;
};
} // namespace pallix
