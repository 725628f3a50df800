#include "gate/GateProcessor.h"

#include "gate/GateEditor.h"

#include <cmath>

namespace gate
{
GateProcessor::GateProcessor()
    : StrakeProcessor (createLayout(), "Gate", {}, { true, false }),
      params (getParameterTree())
{
}

juce::AudioProcessorEditor* GateProcessor::createEditor()
{
    strake::forcedSkin() = strake::Skin::Umbra;
    return new GateEditor (*this);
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
