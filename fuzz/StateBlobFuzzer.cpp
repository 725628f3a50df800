#include "FuzzSupport.h"

// Any byte string handed to setStateInformation: no crash, parameters stay in range, and
// what is saved afterwards is a readable state.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::setUp();
    auto& gate = fuzzing::sharedGate();

    gate.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    fuzzing::requireSaneParameters (gate);

    // Most inputs are refused and the A/B switch below alternates between two states, so the
    // same blob comes back again and again: parse only one not seen readable before.
    static juce::MemoryBlock readable[2];
    static int next = 0;
    juce::MemoryBlock saved;
    gate.getStateInformation (saved);
    if (saved != readable[0] && saved != readable[1])
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        if (xml == nullptr || xml->getTagName() != "STRAKE_STATE")
            std::abort();
        readable[next] = std::move (saved);
        next = 1 - next;
    }

    gate.getABCompare().switchTo (1 - gate.getABCompare().getActive());
    fuzzing::requireSaneParameters (gate);
    return 0;
}
