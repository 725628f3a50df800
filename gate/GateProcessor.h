#pragma once

#include "gate/GateParameters.h"
#include "strake/processor/StrakeProcessor.h"

namespace gate
{
// Pallix Gate's processor: a noise gate with a keyed ducker mode on the Strake base.
class GateProcessor : public strake::StrakeProcessor
{
public:
    GateProcessor();

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout() { return createGateLayout(); }

    juce::AudioProcessorEditor* createEditor() override;

    void prepareDsp (double sampleRate, int maximumBlockSize) override;
    void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) override;
    void resetDsp() override;
    int requiredLatency() const override;

    const GateParameters& getGateParameters() const noexcept { return params; }

private:
    GateParameters params;
    double dspSampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateProcessor)
};
} // namespace gate
