#include "gate/GateProcessor.h"

#include "gate/FactoryPresets.h"

#include <cmath>

namespace gate
{
GateProcessor::GateProcessor()
    : StrakeProcessor (createLayout(), "Gate", createFactoryPresets(), { true, false }),
      params (getParameterTree())
{
}

juce::AudioProcessorEditor* GateProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

int GateProcessor::requiredLatency() const
{
    return (int) std::lrint ((float) dspSampleRate * (params.lookahead->get() * 0.001f));
}

void GateProcessor::prepareDsp (double sampleRate, int)
{
    dspSampleRate = sampleRate;
    reportLatency (requiredLatency());
}

void GateProcessor::processDsp (juce::AudioBuffer<float>&, juce::AudioBuffer<float>*)
{
}

void GateProcessor::resetDsp()
{
}
} // namespace gate

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new gate::GateProcessor();
}
