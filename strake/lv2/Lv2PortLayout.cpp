/*
 * Numbers the LV2 ports from the processor's buses. Every audio input channel comes first, then
 * every output channel, each with a symbol, a label and its channel type. After those come one
 * control port per parameter, then the enable, free-wheeling and latency ports.
 */
#include "strake/lv2/Lv2PortLayout.h"

namespace strake::lv2
{
PortLayout::PortLayout (const juce::AudioProcessor& processor, size_t numParameters)
{
    for (const auto isInput : { true, false })
    {
        int channel = 0;
        for (int bus = 0; bus < processor.getBusCount (isInput); ++bus)
        {
            const auto* b = processor.getBus (isInput, bus);
            const auto layout = b->getDefaultLayout();
            // Channels are counted across all buses on one side, so two stereo input buses give
            // audio_in_1 to audio_in_4.
            for (int c = 0; c < layout.size(); ++c, ++channel)
            {
                const auto type = layout.getTypeOfChannel (c);
                // Symbols as the 1.0.12 bundle named them, so saved connections still find them.
                audio.push_back ({ (isInput ? "audio_in_" : "audio_out_") + juce::String (channel + 1),
                                   b->getName() + " " + juce::AudioChannelSet::getAbbreviatedChannelTypeName (type),
                                   isInput, bus, channel, type });
            }
        }
        if (isInput)
            audioInputs = audio.size();
    }

    firstControl = (uint32_t) audio.size();
    enabled = firstControl + (uint32_t) numParameters;
    freeWheeling = enabled + 1;
    latency = freeWheeling + 1;
    total = latency + 1;
}
} // namespace strake::lv2
