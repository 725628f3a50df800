// The LV2 layer's run() as a core-only host calls it, watched on its audio thread: moving
// controls, switching the enable port and blocks longer than the pieces the layer prepares for
// take no heap memory and wait on no lock.
#include "host/CoreLv2Host.h"
#include "support/AudioThreadWatch.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <iostream>
#include <thread>

TEST (Lv2LayerAudioThread, RunTakesNoMemoryAndNoLock)
{
    const auto bundle = juce::File (PALLIX_LV2_BINARY).getParentDirectory().getFullPathName().toStdString();
    corehost::Host host (bundle, "https://ferrin.engineering/plugins/pallix-gate", 48000.0,
                         corehost::Offer::mapAndBlockLength);
    ASSERT_TRUE (host.isRunning());

    const int lengths[] = { 64, 512, 7, 333, 2048, 9001 }; // 9001: past the announced 512, in pieces
    const auto input = [] (int c, long i) { return c < 2 ? 0.3f * (float) std::sin (0.05 * (double) i) : 0.0f; };
    std::thread audio ([&] {
        const auto render = [&] (int block) {
            // The host moves a control, the enable port and the style now and then.
            if (block % 10 == 0)
                host.control ("threshold") = -20.0f - (float) (block % 40);
            if (block % 25 == 0)
                host.control ("enabled") = host.control ("enabled") > 0.5f ? 0.0f : 1.0f;
            if (block % 30 == 0)
                host.control ("style") = (float) (block / 30 % 3);
            const watch::AudioThreadWatch watched;
            host.run (lengths[block % 6], input);
        };
        for (int block = 0; block < 20; ++block)
            render (block);
        watch::resetCounts();
        watch::startRecordingCallSites();
        for (int block = 20; block < 1020; ++block)
            render (block);
    });
    audio.join();

    const auto counts = watch::counts();
    std::cout << "[ LV2 layer ] " << watch::describePerBlock (counts, 1000) << "\n" << watch::describeCallSites() << std::flush;
    EXPECT_EQ (counts.unsafe(), 0);
}
