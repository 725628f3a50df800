#pragma once

#include "gate/FactoryPresets.h"
#include "gate/GateProcessor.h"
#include "tests/support/TemporaryHome.h"

#include <cstdlib>

// What every fuzz target needs: a temporary home, so presets never touch the real user's
// folders, JUCE's message thread on this one, and one gate reused across inputs.
namespace fuzzing
{
inline void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    // In memory where there is a memory file system: every input writes and deletes a file.
    useTemporaryHome ("pallix-fuzz-home", juce::File ("/dev/shm").isDirectory() ? "/dev/shm" : "/tmp");
    new juce::ScopedJuceInitialiser_GUI(); // lives for the whole run
}

inline gate::GateProcessor& sharedGate()
{
    static auto* gate = new gate::GateProcessor();
    return *gate;
}

// A crash the fuzzer reports: a parameter that left its normalised range.
inline void requireSaneParameters (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto v = parameter->getValue();
        if (! (v >= 0.0f && v <= 1.0f))
            std::abort();
    }
}
} // namespace fuzzing
