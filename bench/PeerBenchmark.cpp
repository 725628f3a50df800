#include "SpeechLikeSignal.h"
#include "support/TemporaryHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

// Pallix Gate side by side with the open-source gates Debian packages, all loaded in this one
// process through JUCE's plug-in hosting and fed the same speech-like stereo signal at 48 kHz.
// Each runs at its defaults except a threshold of -40 dB. It prints, per plug-in: ns per frame
// alone at several block sizes, the fixed cost per call and the cost per frame fitted from
// them, a session of many instances processed in turn at a small block size (as a DAW's graph
// runs its tracks), and the heap each instance holds once prepared and running.
namespace
{
using bench::frames;
using bench::rate;
using bench::seconds;
using bench::SpeechLikeSignal;
constexpr int blockSizes[] = { 32, 64, 128, 512 };
constexpr int passes = 9;

constexpr int sessionBlockSize = 64;
constexpr int sessionSizes[] = { 50, 200 };
constexpr int sessionSeconds = 2;
// A session is timed once it has played for this long, as a mixing session has; till then our
// screen feed still fills its queues (about 17 s) though no editor is open to read them.
constexpr int sessionWarmUpSeconds = 20;
constexpr int sessionPasses = 5;
constexpr int memoryInstances = 50;

const juce::String ourUri = "https://ferrin.engineering/plugins/pallix-gate";
const juce::String passthroughUri = "https://ferrin.engineering/bench/passthrough";

struct Contender
{
    juce::String name, package;
    bool vst3;
    juce::String identifier; // LV2 URI, or the VST3 bundle
    juce::String thresholdParameter, thresholdText; // LSP and Calf take linear amplitude; empty: none
};

juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

// One plug-in instance with its own buffer, as a track of a host has; it plays the signal from
// its own offset, so the instances of a session are not all in the same syllable at once.
class Track
{
public:
    Track (std::unique_ptr<juce::AudioPluginInstance> pluginToRun, const SpeechLikeSignal& signalToPlay, int startOffset = 0)
        : plugin (std::move (pluginToRun)),
          signal (signalToPlay),
          block (juce::jmax (2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSizes[3]),
          offset (startOffset)
    {
    }

    ~Track() { plugin->releaseResources(); }

    juce::AudioPluginInstance& instance() { return *plugin; }

    void prepare (int blockSize)
    {
        plugin->releaseResources();
        plugin->prepareToPlay (rate, blockSize);
        block.setSize (block.getNumChannels(), blockSize);
        position = offset;
    }

    // The next block of the signal through the plug-in, wrapping at the end.
    void processNextBlock()
    {
        const auto blockSize = block.getNumSamples();
        if (position + blockSize > frames)
            position = 0;
        for (int c = 0; c < block.getNumChannels(); ++c)
            if (c < 2)
                block.copyFrom (c, 0, signal.audio, c, position, blockSize);
            else
                block.clear (c, 0, blockSize);
        plugin->processBlock (block, midi);
        position += blockSize;
    }

    const juce::AudioBuffer<float>& lastBlock() const { return block; }

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    const SpeechLikeSignal& signal;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    int offset = 0, position = 0;
};

double secondsOf (std::chrono::steady_clock::duration d) { return std::chrono::duration<double> (d).count(); }

// Runs whole passes of the signal through one track and returns the time of one pass.
double timedPass (Track& track, int blockSize)
{
    const juce::ScopedNoDenormals noDenormals; // DAWs run their audio threads with denormals flushed
    const auto start = std::chrono::steady_clock::now();
    for (int done = 0; done + blockSize <= frames; done += blockSize)
        track.processNextBlock();
    return secondsOf (std::chrono::steady_clock::now() - start);
}

// Gain over the bursts and over the last second, to show each gate opened and closed.
struct Gains
{
    float voicedDb = 0.0f, floorDb = 0.0f;
};

Gains measureGains (Track& track, const SpeechLikeSignal& signal, int blockSize)
{
    track.prepare (blockSize);
    double voicedIn = 0, voicedOut = 0, floorIn = 0, floorOut = 0;
    const auto energy = [] (const juce::AudioBuffer<float>& b, int i) {
        return (double) b.getSample (0, i) * b.getSample (0, i) + (double) b.getSample (1, i) * b.getSample (1, i);
    };
    const juce::ScopedNoDenormals noDenormals;
    for (int start = 0; start + blockSize <= frames; start += blockSize)
    {
        track.processNextBlock();
        for (int j = 0; j < blockSize; ++j)
        {
            const auto i = start + j;
            if (signal.voiced[(size_t) i])
            {
                voicedIn += energy (signal.audio, i);
                voicedOut += energy (track.lastBlock(), j);
            }
            if (i >= frames - (int) rate)
            {
                floorIn += energy (signal.audio, i);
                floorOut += energy (track.lastBlock(), j);
            }
        }
    }
    const auto ratioDb = [] (double out, double in) { return (float) (10.0 * std::log10 (juce::jmax (out, 1.0e-30) / in)); };
    return { ratioDb (voicedOut, voicedIn), ratioDb (floorOut, floorIn) };
}

size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

class Contenders
{
public:
    Contenders (juce::AudioPluginFormat& lv2Format, juce::AudioPluginFormat& vst3Format) : lv2 (lv2Format), vst3 (vst3Format) {}

    std::unique_ptr<juce::AudioPluginInstance> create (const Contender& contender)
    {
        auto& format = contender.vst3 ? vst3 : lv2;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, contender.identifier);
        if (found.isEmpty())
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], rate, blockSizes[3], error);
        if (instance == nullptr)
            return {};

        if (contender.thresholdParameter.isNotEmpty())
        {
            auto* threshold = parameterNamed (*instance, contender.thresholdParameter);
            if (threshold == nullptr)
                return {};
            threshold->setValue (threshold->getValueForText (contender.thresholdText));
        }
        return instance;
    }

private:
    juce::AudioPluginFormat& lv2;
    juce::AudioPluginFormat& vst3;
};

std::vector<Contender> contenders()
{
    const auto vst3Bundle = juce::File (PALLIX_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    return {
        { "Pallix Gate (LV2)", {}, false, ourUri, "Threshold", "-40" },
        { "Pallix Gate (VST3)", {}, true, vst3Bundle.getFullPathName(), "Threshold", "-40" },
        { "LSP Gate Stereo", "lsp-plugins-lv2", false, "http://lsp-plug.in/plugins/lv2/gate_stereo", "Curve threshold", "0.01" },
        { "Calf Gate", "calf-plugins", false, "http://calf.sourceforge.net/plugins/Gate", "Threshold", "0.01" },
        { "ZamGateX2", "zam-plugins", false, "urn:zamaudio:ZamGateX2", "Threshold", "-40" },
        { "ACE Expander (stereo)", "ardour-lv2-plugins", false, "urn:ardour:a-exp#stereo", "Threshold", "-40" },
        { "Pass-through (LV2)", {}, false, passthroughUri, {}, {} },
    };
}

struct Row
{
    Contender contender;
    Gains gains;
    double nsPerFrame[std::size (blockSizes)] {};
    double fixedNsPerCall = 0.0, nsPerFrameFitted = 0.0;
    double sessionCorePercent[std::size (sessionSizes)] {};
    double heapBytesPerInstance = 0.0;
};

// Least squares of the cost of one call against its length: the intercept is what a call costs
// whatever its length, the slope what each frame adds.
void fitCallCost (Row& row)
{
    const auto n = (double) std::size (blockSizes);
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t b = 0; b < std::size (blockSizes); ++b)
    {
        const auto x = (double) blockSizes[b], y = row.nsPerFrame[b] * blockSizes[b];
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    row.nsPerFrameFitted = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    row.fixedNsPerCall = (sy - row.nsPerFrameFitted * sx) / n;
}

// Every track one block in turn, round and round, for the session's length; a function of its
// own so a profiler can collect this alone.
double timedSessionPass (std::vector<std::unique_ptr<Track>>& tracks)
{
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < sessionSeconds * (int) rate / sessionBlockSize; ++b)
        for (auto& track : tracks)
            track->processNextBlock();
    return secondsOf (std::chrono::steady_clock::now() - start);
}

// Many instances, each with its own buffer and place in the signal, played for the warm-up
// time; empty when the plug-in does not load.
using Session = std::vector<std::unique_ptr<Track>>;

Session makeSession (Contenders& factory, const Contender& contender, const SpeechLikeSignal& signal, int count)
{
    Session tracks;
    for (int i = 0; i < count; ++i)
    {
        auto instance = factory.create (contender);
        if (instance == nullptr)
            return {};
        const auto offset = (int) (std::fmod (i * 0.37, (double) (seconds - sessionSeconds)) * rate);
        tracks.push_back (std::make_unique<Track> (std::move (instance), signal, offset));
        tracks.back()->prepare (sessionBlockSize);
    }

    const juce::ScopedNoDenormals noDenormals;
    for (auto& track : tracks)
        for (int b = 0; b < sessionWarmUpSeconds * (int) rate / sessionBlockSize; ++b)
            track->processNextBlock();
    return tracks;
}

// The share of one core a session needs to keep up with real time, for every plug-in at once:
// passes alternate between them, as for the solo figures, so a busy moment on the machine hurts
// none in particular.
void measureSessions (Contenders& factory, const SpeechLikeSignal& signal, std::vector<Row>& rows)
{
    for (size_t s = 0; s < std::size (sessionSizes); ++s)
    {
        std::vector<Session> sessions;
        for (const auto& row : rows)
            sessions.push_back (makeSession (factory, row.contender, signal, sessionSizes[s]));

        std::vector<double> best (rows.size(), 1.0e9);
        const juce::ScopedNoDenormals noDenormals;
        for (int pass = 0; pass < sessionPasses; ++pass)
            for (size_t r = 0; r < rows.size(); ++r)
                if (! sessions[r].empty())
                    best[r] = juce::jmin (best[r], timedSessionPass (sessions[r]));

        for (size_t r = 0; r < rows.size(); ++r)
            rows[r].sessionCorePercent[s] = sessions[r].empty() ? -1.0 : 100.0 * best[r] / sessionSeconds;
    }
}

// The heap each further instance adds once created, prepared and run for a while; the first
// instance also pays for loading the library, so it is left out.
double heapBytesPerInstance (Contenders& factory, const Contender& contender, const SpeechLikeSignal& signal)
{
    std::vector<std::unique_ptr<Track>> tracks;
    const auto addTrack = [&] {
        auto instance = factory.create (contender);
        if (instance == nullptr)
            return false;
        tracks.push_back (std::make_unique<Track> (std::move (instance), signal));
        tracks.back()->prepare (sessionBlockSize);
        for (int b = 0; b < 100; ++b)
            tracks.back()->processNextBlock();
        return true;
    };

    if (! addTrack())
        return -1.0;
    const auto before = heapInUse();
    for (int i = 0; i < memoryInstances; ++i)
        if (! addTrack())
            return -1.0;
    return ((double) heapInUse() - (double) before) / memoryInstances;
}

void printTable (const std::vector<Row>& rows)
{
    std::printf ("\n%d s of stereo speech-like audio at 48 kHz, best of %d passes; sessions: %d s at %d samples after "
                 "%d s of warm-up, best of %d\n",
                 seconds, passes, sessionSeconds, sessionBlockSize, sessionWarmUpSeconds, sessionPasses);
    std::printf ("%-22s", "plug-in");
    for (auto size : blockSizes)
        std::printf (" %8s", ("ns/f@" + juce::String (size)).toRawUTF8());
    std::printf (" %9s %8s", "ns/call", "ns/frame");
    for (auto size : sessionSizes)
        std::printf (" %9s", ("%core x" + juce::String (size)).toRawUTF8());
    std::printf (" %9s %9s %9s\n", "KB/inst", "speech dB", "floor dB");

    for (const auto& row : rows)
    {
        std::printf ("%-22s", row.contender.name.toRawUTF8());
        for (auto value : row.nsPerFrame)
            std::printf (" %8.1f", value);
        std::printf (" %9.0f %8.1f", row.fixedNsPerCall, row.nsPerFrameFitted);
        for (auto value : row.sessionCorePercent)
            value < 0.0 ? std::printf (" %9s", "-") : std::printf (" %9.1f", value);
        std::printf (" %9.1f %9.1f %9.1f\n", row.heapBytesPerInstance / 1024.0, row.gains.voicedDb, row.gains.floorDb);
    }

    const auto& ours = rows.front();
    std::printf ("\nCost relative to Pallix Gate (LV2), >1 means dearer than ours:\n%-22s", "plug-in");
    for (auto size : blockSizes)
        std::printf (" %8s", ("@" + juce::String (size)).toRawUTF8());
    for (auto size : sessionSizes)
        std::printf (" %9s", ("x" + juce::String (size)).toRawUTF8());
    std::printf ("\n");
    for (const auto& row : rows)
    {
        std::printf ("%-22s", row.contender.name.toRawUTF8());
        for (size_t b = 0; b < std::size (blockSizes); ++b)
            std::printf (" %7.2fx", row.nsPerFrame[b] / ours.nsPerFrame[b]);
        for (size_t s = 0; s < std::size (sessionSizes); ++s)
            row.sessionCorePercent[s] < 0.0 ? std::printf (" %9s", "-")
                                            : std::printf (" %8.2fx", row.sessionCorePercent[s] / ours.sessionCorePercent[s]);
        std::printf ("\n");
    }
}
} // namespace

int main (int argc, char** argv)
{
    // An empty home: our plug-in would otherwise start from the user's Default preset, and lilv
    // would also find any copy of it installed in ~/.lv2.
    useTemporaryHome ("pallix-peer-bench-home");
    const juce::File home (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    const juce::ScopedJuceInitialiser_GUI juceRunning;
    // With an argument, only the plug-ins whose names contain it (and ours, the reference). A
    // block size after it runs one pass of those plug-ins at that size alone, for a profiler;
    // "session" and a count run one session of that many instances of the first match instead,
    // for a cache profiler.
    const juce::String only = argc > 1 ? argv[1] : "";
    const auto profileBlockSize = argc > 2 ? juce::String (argv[2]).getIntValue() : 0;
    const auto profileSession = argc > 3 && juce::String (argv[2]) == "session" ? juce::String (argv[3]).getIntValue() : 0;

    juce::LV2PluginFormat lv2;
    juce::VST3PluginFormat vst3;
    juce::FileSearchPath ourBundles (juce::File (PALLIX_LV2_BINARY).getParentDirectory().getParentDirectory().getFullPathName());
    ourBundles.add (juce::File (PASSTHROUGH_LV2_BUNDLE).getParentDirectory());
    lv2.searchPathsForPlugins (ourBundles, true, false);
    Contenders factory (lv2, vst3);

    const SpeechLikeSignal signal;
    std::vector<Row> rows;
    std::vector<std::unique_ptr<Track>> soloists;
    for (const auto& contender : contenders())
    {
        if (! rows.empty() && ! contender.name.containsIgnoreCase (only))
            continue;
        auto instance = factory.create (contender);
        if (instance == nullptr)
        {
            // Every ratio is relative to ours, so ours must load; a missing peer is only a line.
            if (contender.package.isEmpty())
            {
                std::printf ("%s did not load\n", contender.name.toRawUTF8());
                return 1;
            }
            std::printf ("skipped: %s (is the Debian package %s installed?)\n", contender.name.toRawUTF8(),
                         contender.package.toRawUTF8());
            continue;
        }
        if (auto* threshold = parameterNamed (*instance, contender.thresholdParameter))
            std::printf ("%-22s defaults, %s = %s\n", contender.name.toRawUTF8(), contender.thresholdParameter.toRawUTF8(),
                         threshold->getText (threshold->getValue(), 32).toRawUTF8());
        soloists.push_back (std::make_unique<Track> (std::move (instance), signal));
        rows.push_back ({ contender });
    }

    if (profileSession > 0)
    {
        for (const auto& row : rows)
            if (row.contender.name.containsIgnoreCase (only))
            {
                soloists.clear();
                auto session = makeSession (factory, row.contender, signal, profileSession);
                // A profiler started without instrumentation can switch it on here.
                std::printf ("warmed up\n");
                std::fflush (stdout);
                juce::Thread::sleep (3000);
                const juce::ScopedNoDenormals noDenormals;
                std::printf ("%s, %d instances: %.1f %% of one core\n", row.contender.name.toRawUTF8(), profileSession,
                             100.0 * timedSessionPass (session) / sessionSeconds);
                return 0;
            }
        return 1;
    }

    if (profileBlockSize > 0)
    {
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r].contender.name.containsIgnoreCase (only))
            {
                soloists[r]->prepare (profileBlockSize);
                const auto passSeconds = timedPass (*soloists[r], profileBlockSize);
                std::printf ("%s at %d: %.1f ns per frame\n", rows[r].contender.name.toRawUTF8(), profileBlockSize,
                             passSeconds * 1.0e9 / frames);
            }
        return 0;
    }

    for (size_t r = 0; r < rows.size(); ++r)
        rows[r].gains = measureGains (*soloists[r], signal, blockSizes[3]);

    // Passes interleave the plug-ins, so a busy moment on the machine hurts none in particular.
    for (size_t b = 0; b < std::size (blockSizes); ++b)
    {
        std::vector<double> best (rows.size(), 1.0e9);
        for (auto& soloist : soloists)
            soloist->prepare (blockSizes[b]);
        for (int p = 0; p < passes; ++p)
            for (size_t r = 0; r < rows.size(); ++r)
                best[r] = juce::jmin (best[r], timedPass (*soloists[r], blockSizes[b]));
        for (size_t r = 0; r < rows.size(); ++r)
            rows[r].nsPerFrame[b] = best[r] * 1.0e9 / (frames / blockSizes[b] * blockSizes[b]);
    }
    soloists.clear();

    measureSessions (factory, signal, rows);
    for (auto& row : rows)
    {
        fitCallCost (row);
        row.heapBytesPerInstance = heapBytesPerInstance (factory, row.contender, signal);
    }

    printTable (rows);
    home.deleteRecursively();
    return 0;
}
