/*
 * A minimal stereo delay-and-gain processor built on StrakeProcessor. prepareDsp sizes a ring and
 * reports the latency. processDsp stores each input sample in the ring and outputs the one stored
 * `latency` frames earlier, times `gain`. Tests change the public `latency` between blocks, and
 * the next block reports it; resetCount, sawSidechain and firstSeen record what the base passed
 * in.
 */
#pragma once

#include "strake/processor/StrakeProcessor.h"

#include <vector>

// A minimal product for exercising the base: it delays its input by a settable latency and
// scales it by a fixed gain, so every base service has a known expected output.
class TestProduct : public strake::StrakeProcessor
{
public:
    explicit TestProduct (int initialLatency = 64, float effectGain = 0.5f,
                          strake::ProcessorOptions options = { false, false })
        : StrakeProcessor (layout(), "Test", {}, options), latency (initialLatency), gain (effectGain)
    {
        // Reserved here so the push_back in processDsp, capped at 16, never allocates while audio
        // renders.
        firstSeen.reserve (16);
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "amount", 1 }, "Amount", 0.0f, 1.0f, 0.5f));
        return l;
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    void prepareDsp (double, int) override
    {
        // 1 << 17 floats hold 65536 interleaved stereo frames, which is what mask wraps positions
        // to.
        ring.assign (1 << 17, 0.0f);
        reportLatency (latency);
    }

    void resetDsp() override
    {
        std::fill (ring.begin(), ring.end(), 0.0f);
        ++resetCount;
    }

    void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) override
    {
        sawSidechain = sidechain != nullptr;
        if (latency != reportedLatency())
            reportLatency (latency);

        for (int i = 0; i < main.getNumSamples(); ++i)
        {
            // Only the first two channels go through the ring; any others are left as they came.
            for (int c = 0; c < juce::jmin (2, main.getNumChannels()); ++c)
            {
                // This is a reference, and it is read only at setSample, after the write below. At
                // latency 0 it aliases the write slot, so the input passes straight through. At
                // latency 64, position 100 reads frame 36, and positions below 64 wrap to zeroed
                // frames, which gives 64 silent samples.
                auto& slot = ring[(size_t) (((position - latency) & mask) * 2 + c)];
                ring[(size_t) ((position & mask) * 2 + c)] = main.getSample (c, i);
                if (firstSeen.size() < 16 && c == 0)
                    firstSeen.push_back (main.getSample (c, i));
                main.setSample (c, i, gain * slot);
            }
            ++position;
        }
    }

    int requiredLatency() const override { return latency; }

    int latency;
    float gain;
    int resetCount = 0;
    bool sawSidechain = false;
    std::vector<float> firstSeen;

private:
    int reportedLatency() const { return getLatencySamples(); }

    static constexpr int mask = (1 << 16) - 1;
    std::vector<float> ring;
    int position = 0;
};
