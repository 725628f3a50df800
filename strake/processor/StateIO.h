#pragma once

#include "strake/processor/ABCompare.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace strake
{
// The host's state blob: the parameter tree with its A/B slots, the version and the maker
// written out, and on the way back in every repair a stored tree needs before it goes live.
class StateIO
{
public:
    StateIO (juce::AudioProcessorValueTreeState& parameters, ABCompare& abCompare, juce::CriticalSection& treeLock);

    void write (juce::MemoryBlock& destination);
    // upgrade runs once for each version the stored tree is behind, oldest first.
    void read (const void* data, int sizeInBytes, const std::function<void (juce::ValueTree&, int)>& upgrade);

    // A restore is replacing the live tree (any thread).
    bool isRestoring() const noexcept { return restoresRunning.load() > 0; }

private:
    void fillMissingParameters (juce::ValueTree& tree) const;

    juce::AudioProcessorValueTreeState& parameters;
    ABCompare& abCompare;
    juce::CriticalSection& treeLock;
    std::atomic<int> restoresRunning { 0 };
};
} // namespace strake
