// The built LV2 in a host that speaks only LV2's core (see CoreLv2Host.h): no feature, no
// block-length option, block lengths of every kind, control ports set by value, state saved
// and restored, and a state saved by the 1.0.12 LV2.
#include "host/CoreLv2Host.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
constexpr double rate = 48000.0;
constexpr int latency = 96; // the default 2 ms lookahead
const std::string uri = "https://ferrin.engineering/plugins/pallix-gate";

std::string bundle() { return juce::File (PALLIX_LV2_BINARY).getParentDirectory().getFullPathName().toStdString(); }

float tone (int channel, long n, float amplitude)
{
    return channel < 2 ? amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) n / rate) : 0.0f;
}

// Runs `seconds` in blocks of `blockSize` and returns the gain of the last quarter second in dB.
float settledGainDb (corehost::Host& host, float amplitude, double seconds = 1.0, int blockSize = 480)
{
    const auto total = (long) (seconds * rate), measured = (long) rate / 4;
    double energy = 0.0;
    while (host.samplesRun() < total)
    {
        const auto n = (int) std::min<long> (blockSize, total - host.samplesRun());
        const auto first = host.samplesRun();
        host.run (n, [amplitude] (int c, long i) { return tone (c, i, amplitude); });
        for (int i = 0; i < n; ++i)
            if (first + i >= total - measured)
                energy += (double) host.output (0)[i] * host.output (0)[i];
    }
    const auto rms = std::sqrt (energy / (double) measured);
    return (float) (20.0 * std::log10 (std::max (rms, 1.0e-12) / (amplitude / std::sqrt (2.0))));
}
} // namespace

// Whatever the host offers, the plug-in instantiates and runs any block length, longer than it
// was told or than it prepares for included: the open gate passes the tone, delayed by exactly
// the latency it reports.
TEST (CoreLv2Host, RunsAnyBlockLengthWithWhatEverTheHostOffers)
{
    struct Case
    {
        const char* name;
        corehost::Offer offer;
    };
    const Case cases[] = { { "no feature at all", corehost::Offer::nothing },
                           { "urid:map alone", corehost::Offer::mapOnly },
                           { "map and a 512-sample block length", corehost::Offer::mapAndBlockLength },
                           { "a block length 8 bytes long, as Audacity sends it", corehost::Offer::mapAndWideBlockLength } };
    const int blockLengths[] = { 1, 7, 64, 333, 1000, 4099, 9001, 16384 };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        corehost::Host host (bundle(), uri, rate, test.offer);
        ASSERT_TRUE (host.isRunning());

        float largestError = 0.0f;
        for (int round = 0; round < 3; ++round)
            for (const auto length : blockLengths)
            {
                const auto first = host.samplesRun();
                host.run (length, [] (int c, long i) { return tone (c, i, 0.5f); });
                for (int i = 0; i < length; ++i)
                    if (first + i > (long) rate / 2) // the gate has opened
                        largestError = std::max (largestError, std::abs (host.output (0)[i] - tone (0, first + i - latency, 0.5f)));
            }
        EXPECT_LT (largestError, 1.0e-4f);
        EXPECT_EQ (host.latency(), (float) latency);
    }
}

// The host's control values are the parameters, in the units `pallix params` shows: a tone
// 10 dB under the threshold tells what the settings do.
TEST (CoreLv2Host, ControlPortsSetTheParameters)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> controls;
        float lowestDb, highestDb;
    };
    const Case cases[] = {
        { "threshold under the tone: open", { { "threshold", -60.0f } }, -0.1f, 0.1f },
        { "threshold over it: the full range", { { "threshold", -20.0f } }, -41.0f, -39.0f },
        { "range 20 dB", { { "threshold", -20.0f }, { "range", 20.0f } }, -21.0f, -19.0f },
        { "Smooth, ratio 2: part of the range", { { "threshold", -20.0f }, { "style", 1.0f }, { "ratio", 2.0f } }, -15.0f, -5.0f },
        { "Ducker: a quiet key ducks nothing", { { "threshold", -20.0f }, { "style", 2.0f } }, -0.1f, 0.1f },
        { "mix 0: all dry", { { "threshold", -20.0f }, { "mix", 0.0f } }, -0.1f, 0.1f },
        { "output +6 dB", { { "threshold", -60.0f }, { "output", 6.0f } }, 5.9f, 6.1f },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        corehost::Host host (bundle(), uri, rate, corehost::Offer::mapOnly);
        ASSERT_TRUE (host.isRunning());
        for (const auto& [symbol, value] : test.controls)
            host.control (symbol) = value;
        const auto gain = settledGainDb (host, std::pow (10.0f, -30.0f / 20.0f) * std::sqrt (2.0f));
        EXPECT_GE (gain, test.lowestDb);
        EXPECT_LE (gain, test.highestDb);
    }
}

// The enable port bypasses through the framework's bypass: the dry tone aligned with the
// lookahead, and no step on the way in or out. A control moved mid-run takes effect.
TEST (CoreLv2Host, EnablePortBypassesClickFreeAndControlsMoveMidRun)
{
    corehost::Host host (bundle(), uri, rate, corehost::Offer::nothing);
    ASSERT_TRUE (host.isRunning());
    host.control ("externalSc") = 1.0f; // the silent key holds the gate shut
    const auto steepest = 0.5f * juce::MathConstants<float>::twoPi * 1000.0f / (float) rate;

    float largestStep = 0.0f, previous = 0.0f;
    // A quarter second; says how far its last block is from the tone delayed by the lookahead.
    const auto run = [&] {
        float distance = 0.0f;
        for (int block = 0; block < 25; ++block)
        {
            const auto first = host.samplesRun();
            host.run (480, [] (int c, long i) { return tone (c, i, 0.5f); });
            distance = 0.0f;
            for (int i = 0; i < 480; ++i)
            {
                const auto sample = host.output (0)[i];
                largestStep = std::max (largestStep, std::abs (sample - previous));
                previous = sample;
                distance = std::max (distance, std::abs (sample - tone (0, first + i - latency, 0.5f)));
            }
        }
        return distance;
    };

    EXPECT_GT (run(), 0.45f) << "shut by the silent key";
    host.control ("enabled") = 0.0f;
    EXPECT_LT (run(), 1.0e-4f) << "bypassed by the host";
    host.control ("enabled") = 1.0f;
    EXPECT_GT (run(), 0.45f) << "active again";
    EXPECT_LT (largestStep, steepest * 1.1f);

    host.control ("externalSc") = 0.0f;
    EXPECT_LT (run(), 1.0e-3f) << "keyed by the input again, the loud tone opens it";
}

// The state carries the settings; a host that restores it but still holds its old control
// values does not overwrite the restored settings with them, and a later move of a control
// still counts.
TEST (CoreLv2Host, RestoredStateWinsOverStaleControlValues)
{
    const auto quietTone = std::pow (10.0f, -30.0f / 20.0f) * std::sqrt (2.0f);
    std::string saved;
    {
        corehost::Host host (bundle(), uri, rate, corehost::Offer::mapOnly);
        ASSERT_TRUE (host.isRunning());
        host.control ("threshold") = -20.0f;
        host.control ("range") = 20.0f;
        EXPECT_NEAR (settledGainDb (host, quietTone, 0.5), -20.0f, 1.0f);
        saved = host.saveState();
    }
    ASSERT_NE (saved.find ("pallix-gate:StateString"), std::string::npos) << saved;

    corehost::Host host (bundle(), uri, rate, corehost::Offer::mapOnly);
    ASSERT_TRUE (host.isRunning());
    settledGainDb (host, quietTone, 0.1); // a first run with the defaults on every port
    ASSERT_TRUE (host.restoreState (saved));
    EXPECT_NEAR (settledGainDb (host, quietTone, 1.0), -20.0f, 1.0f) << "threshold -20, range 20 from the state";

    host.control ("threshold") = -60.0f;
    EXPECT_NEAR (settledGainDb (host, quietTone, 1.5), 0.0f, 0.1f) << "the host moved threshold";
}

// A state saved by the 1.0.12 LV2 (JUCE's LV2 client: threshold -20, range 20, hold 10,
// release 20) loads with its settings.
TEST (CoreLv2Host, LoadsAStateSavedByVersion1_0_12)
{
    corehost::Host host (bundle(), uri, rate, corehost::Offer::mapOnly);
    ASSERT_TRUE (host.isRunning());
    ASSERT_TRUE (host.restoreStateFile (PALLIX_FIXTURES "/lv2-1.0.12-state/state.ttl"));
    EXPECT_NEAR (settledGainDb (host, std::pow (10.0f, -30.0f / 20.0f) * std::sqrt (2.0f)), -20.0f, 1.0f);
}
