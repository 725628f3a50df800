#include "support/TemporaryHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

// Pallix Gate side by side with the open-source gates Debian packages, all loaded in this one
// process through JUCE's plug-in hosting, fed the same speech-like stereo signal in 512-sample
// blocks at 48 kHz. Each runs at its defaults except a threshold of -40 dB. Prints one row each:
// real-time factor, ns per stereo frame and cost relative to ours, best of several passes.
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int seconds = 12;
constexpr int passes = 9;
constexpr int frames = (int) rate * seconds;
static_assert (frames % blockSize == 0, "passes run whole blocks");

const juce::String ourUri = "https://ferrin.engineering/plugins/pallix-gate";

// The signal every plug-in hears: syllable-like voiced bursts from -24 to -12 dBFS over a white
// noise floor at -60 dBFS, ending in two seconds of floor alone so every gate must close.
struct SpeechLikeSignal
{
    SpeechLikeSignal() : audio (2, frames), voiced ((size_t) frames, false)
    {
        juce::Random random (20261215);
        const auto floorGain = juce::Decibels::decibelsToGain (-60.0f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                audio.setSample (c, i, floorGain * (random.nextFloat() * 2.0f - 1.0f));

        const int end = frames - 2 * (int) rate;
        for (int start = (int) (0.3 * rate); start < end;)
        {
            const int length = juce::jmin ((int) ((0.12 + 0.33 * random.nextDouble()) * rate), end - start);
            addBurst (start, length, random);
            start += length + (int) ((0.08 + 0.5 * random.nextDouble()) * rate);
        }
    }

    // A voiced syllable: a gliding fundamental with two harmonics, a smooth onset and decay and a
    // 5 Hz tremor, slightly quieter on the right as from a voice panned left of centre.
    void addBurst (int start, int length, juce::Random& random)
    {
        const auto level = juce::Decibels::decibelsToGain (-24.0f + 12.0f * random.nextFloat());
        const double f0 = 100.0 + 140.0 * random.nextDouble(), glide = 0.8 + 0.4 * random.nextDouble();
        const double attack = 0.015 * rate, decay = 0.04 * rate;
        double phase = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double t = i / rate, progress = (double) i / length;
            phase += juce::MathConstants<double>::twoPi * f0 * (1.0 + (glide - 1.0) * progress) / rate;
            const double envelope = juce::jmin (1.0, i / attack, (length - i) / decay)
                                    * (0.75 + 0.25 * std::sin (juce::MathConstants<double>::twoPi * 5.0 * t));
            const auto voice = (float) (envelope * (0.6 * std::sin (phase) + 0.3 * std::sin (2.0 * phase) + 0.1 * std::sin (3.0 * phase)));
            audio.addSample (0, start + i, level * voice);
            audio.addSample (1, start + i, 0.8f * level * voice);
            voiced[(size_t) (start + i)] = true;
        }
    }

    juce::AudioBuffer<float> audio;
    std::vector<bool> voiced;
};

struct Contender
{
    juce::String name, package;
    bool vst3;
    juce::String identifier; // LV2 URI, or the VST3 bundle
    juce::String thresholdParameter, thresholdText; // LSP and Calf take linear amplitude
};

juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

struct Result
{
    double bestSeconds = 1.0e9;
    float voicedGainDb = 0.0f, floorGainDb = 0.0f;
};

// Feeds the signal through one plug-in block by block, as a host's audio callback would.
class Runner
{
public:
    Runner (std::unique_ptr<juce::AudioPluginInstance> pluginToRun, const SpeechLikeSignal& signalToPlay)
        : plugin (std::move (pluginToRun)),
          signal (signalToPlay),
          block (juce::jmax (2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize),
          output (2, frames)
    {
        plugin->prepareToPlay (rate, blockSize);
    }

    ~Runner() { plugin->releaseResources(); }

    juce::AudioPluginInstance& instance() { return *plugin; }

    double timedPass()
    {
        const auto start = std::chrono::steady_clock::now();
        pass (false);
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    // An untimed pass that keeps the output, to show the gate opened for speech and closed after it.
    void measureGains (Result& result)
    {
        pass (true);
        double voicedIn = 0, voicedOut = 0;
        for (int i = 0; i < frames; ++i)
            if (signal.voiced[(size_t) i])
            {
                voicedIn += energy (signal.audio, i);
                voicedOut += energy (output, i);
            }
        const int tail = frames - (int) rate;
        double floorIn = 0, floorOut = 0;
        for (int i = tail; i < frames; ++i)
        {
            floorIn += energy (signal.audio, i);
            floorOut += energy (output, i);
        }
        result.voicedGainDb = ratioDb (voicedOut, voicedIn);
        result.floorGainDb = ratioDb (floorOut, floorIn);
    }

private:
    void pass (bool keepOutput)
    {
        // DAWs run their audio threads with denormals flushed; no plug-in should pay for them here.
        const juce::ScopedNoDenormals noDenormals;
        for (int start = 0; start < frames; start += blockSize)
        {
            for (int c = 0; c < block.getNumChannels(); ++c)
                if (c < 2)
                    block.copyFrom (c, 0, signal.audio, c, start, blockSize);
                else
                    block.clear (c, 0, blockSize);
            plugin->processBlock (block, midi);
            if (keepOutput)
                for (int c = 0; c < 2; ++c)
                    output.copyFrom (c, start, block, c, 0, blockSize);
        }
    }

    static double energy (const juce::AudioBuffer<float>& buffer, int i)
    {
        const double left = buffer.getSample (0, i), right = buffer.getSample (1, i);
        return left * left + right * right;
    }

    static float ratioDb (double out, double in) { return (float) (10.0 * std::log10 (juce::jmax (out, 1.0e-30) / in)); }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    const SpeechLikeSignal& signal;
    juce::AudioBuffer<float> block, output;
    juce::MidiBuffer midi;
};

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const Contender& contender)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, contender.identifier);
    if (found.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], rate, blockSize, error);
    if (instance == nullptr)
        std::printf ("%s: failed to load (%s)\n", contender.name.toRawUTF8(), error.toRawUTF8());
    return instance;
}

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
    };
}
} // namespace

int main()
{
    // An empty home: our plug-in would otherwise start from the user's Default preset, and lilv
    // would also find any copy of it installed in ~/.lv2.
    useTemporaryHome ("pallix-peer-bench-home");
    const juce::File home (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    const juce::ScopedJuceInitialiser_GUI juceRunning;

    juce::LV2PluginFormat lv2;
    juce::VST3PluginFormat vst3;
    lv2.searchPathsForPlugins (juce::FileSearchPath (juce::File (PALLIX_LV2_BINARY).getParentDirectory().getParentDirectory().getFullPathName()),
                               true, false);

    const SpeechLikeSignal signal;
    std::vector<std::pair<Contender, std::unique_ptr<Runner>>> runners;
    for (const auto& contender : contenders())
    {
        auto instance = load (contender.vst3 ? static_cast<juce::AudioPluginFormat&> (vst3) : lv2, contender);
        if (instance == nullptr)
        {
            // Every row is relative to ours, so ours must load; a missing peer is only a line.
            if (contender.package.isEmpty())
            {
                std::printf ("%s did not load from the build\n", contender.name.toRawUTF8());
                return 1;
            }
            std::printf ("skipped: %s (Debian package %s is not installed)\n", contender.name.toRawUTF8(), contender.package.toRawUTF8());
            continue;
        }

        auto runner = std::make_unique<Runner> (std::move (instance), signal);
        auto* threshold = parameterNamed (runner->instance(), contender.thresholdParameter);
        if (threshold == nullptr)
        {
            std::printf ("%s: no parameter \"%s\"\n", contender.name.toRawUTF8(), contender.thresholdParameter.toRawUTF8());
            if (contender.package.isEmpty())
                return 1;
            continue;
        }
        threshold->setValue (threshold->getValueForText (contender.thresholdText));
        std::printf ("%-22s defaults, %s = %s\n", contender.name.toRawUTF8(), contender.thresholdParameter.toRawUTF8(),
                     threshold->getText (threshold->getValue(), 32).toRawUTF8());
        runners.emplace_back (contender, std::move (runner));
    }

    // Passes interleave the plug-ins, so a busy moment on the machine hurts none in particular.
    std::vector<Result> results (runners.size());
    for (size_t r = 0; r < runners.size(); ++r)
        runners[r].second->measureGains (results[r]);
    for (int p = 0; p < passes; ++p)
        for (size_t r = 0; r < runners.size(); ++r)
            results[r].bestSeconds = juce::jmin (results[r].bestSeconds, runners[r].second->timedPass());

    std::printf ("\n%d s of stereo speech-like audio at 48 kHz in %d-sample blocks, best of %d passes\n", seconds, blockSize, passes);
    std::printf ("%-22s %12s %12s %10s %12s %12s\n", "plug-in", "realtime x", "ns/frame", "vs ours", "speech dB", "floor dB");
    const double ours = results.front().bestSeconds;
    for (size_t r = 0; r < runners.size(); ++r)
    {
        const auto& result = results[r];
        std::printf ("%-22s %12.0f %12.1f %9.2fx %12.1f %12.1f\n", runners[r].first.name.toRawUTF8(), seconds / result.bestSeconds,
                     result.bestSeconds * 1.0e9 / frames, result.bestSeconds / ours, result.voicedGainDb, result.floorGainDb);
    }

    runners.clear();
    home.deleteRecursively();
    return 0;
}
