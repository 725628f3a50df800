#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

namespace strake::lv2
{
struct AudioPort
{
    juce::String symbol; // "audio_in_3"
    juce::String name;   // "Sidechain L"
    bool isInput;
    int bus;     // index among the processor's input or output buses
    int channel; // index in the processor's block buffer
    juce::AudioChannelSet::ChannelType type;
};

// Where every port of the plug-in sits: the audio inputs (main, then sidechain) and outputs
// in the processor's channel order, one control input per parameter in table order, then the
// host's enable and free-wheeling switches and the latency report.
class PortLayout
{
public:
    PortLayout (const juce::AudioProcessor& processor, size_t numParameters);

    uint32_t control (size_t parameter) const noexcept { return firstControl + (uint32_t) parameter; }
    size_t numAudioInputs() const noexcept { return audioInputs; }
    size_t numAudioOutputs() const noexcept { return audio.size() - audioInputs; }

    std::vector<AudioPort> audio; // inputs first; a port's index is its position here
    uint32_t firstControl = 0, enabled = 0, freeWheeling = 0, latency = 0, total = 0;

private:
    size_t audioInputs = 0;
};
} // namespace strake::lv2
