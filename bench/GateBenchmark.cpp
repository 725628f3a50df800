#include "SpeechLikeSignal.h"
#include "gate/GateProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

// Stereo 48 kHz through GateProcessor::processBlock, in 64- and 512-sample blocks. Each case
// prints ns per stereo frame and the real-time factor on one core.
namespace
{
constexpr double rate = 48000.0;
constexpr int seconds = 2;

juce::AudioBuffer<float> noise (int channels, const std::function<float (int)>& amplitudeAt)
{
    juce::AudioBuffer<float> buffer (channels, (int) rate * seconds);
    juce::Random random (42);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, amplitudeAt (i) * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

struct Session
{
    Session (bool withSidechain, int samplesPerBlock) : blockSize (samplesPerBlock)
    {
        if (withSidechain)
            processor.enableAllBuses();
    }

    void set (const char* id, float plainValue)
    {
        juce::AudioProcessorParameter* parameter = processor.getParameterTree().getParameter (id);
        parameter->setValue (processor.getParameterTree().getParameter (id)->convertTo0to1 (plainValue));
    }

    void prepare (juce::AudioBuffer<float> source)
    {
        input = std::move (source);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        buffer.setSize (input.getNumChannels(), blockSize);
    }

    void processNextBlock()
    {
        for (int c = 0; c < input.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, input, c, position, blockSize);
        processor.processBlock (buffer, midi);
        position = (position + blockSize) % (input.getNumSamples() - blockSize);
    }

    const int blockSize;
    gate::GateProcessor processor;
    juce::AudioBuffer<float> input, buffer;
    juce::MidiBuffer midi;
    int position = 0;
};

void run (benchmark::State& state, Session& session, const std::function<void (int block)>& beforeBlock = {})
{
    int block = 0;
    for (auto _ : state)
    {
        if (beforeBlock)
            beforeBlock (block++);
        session.processNextBlock();
        benchmark::DoNotOptimize (session.buffer.getReadPointer (0));
    }

    const auto frames = (double) state.iterations() * session.blockSize;
    state.counters["ns_per_frame"] = benchmark::Counter (frames / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
}

void Defaults (benchmark::State& state)
{
    Session session (false, (int) state.range (0));
    session.prepare (noise (2, [] (int) { return 0.5f; }));
    run (state, session);
}

// The common state of a mixing session: Defaults with no editor, once the screen's queues have
// filled (after about 17 s) and the output meter its unread limit (about 11 s), and the gate
// has stopped feeding both. What bench/callgrind-fixed-cost.sh counts.
void Steady (benchmark::State& state)
{
    Session session (false, (int) state.range (0));
    session.prepare (noise (2, [] (int) { return 0.5f; }));
    auto& feed = session.processor.getScreenFeed();
    while (feed.levelQueue.push ({}))
    {
    }
    while (feed.stateQueue.push (0))
    {
    }
    const auto& unheard = session.input;
    for (int i = 0; i < strake::LevelMeterSource::unreadLimit; i += unheard.getNumSamples())
        session.processor.getOutputMeter().addBlock (unheard.getArrayOfReadPointers(), 2, unheard.getNumSamples());
    run (state, session);
}

// The peer benchmark's signal and settings, so its wrapper figures for our plug-in compare with
// processBlock alone.
void SpeechLike (benchmark::State& state)
{
    Session session (false, (int) state.range (0));
    session.set ("threshold", -40.0f);
    session.prepare (bench::SpeechLikeSignal().audio);
    run (state, session);
}

// Both key filters, Smooth hovering around its threshold, half mix, Match, and a lookahead
// that keeps crossfading.
void WorstCase (benchmark::State& state)
{
    Session session (false, (int) state.range (0));
    session.set ("scLowCut", 100.0f);
    session.set ("scHighCut", 8000.0f);
    session.set ("style", 1.0f);
    session.set ("mix", 50.0f);
    session.processor.setMatch (true);
    session.prepare (noise (2, [] (int i) { return 0.016f + 0.014f * (float) std::sin (i * 2.0 * juce::MathConstants<double>::pi * 3.0 / rate); }));

    run (state, session, [&] (int block) { session.set ("lookahead", block % 2 == 0 ? 5.0f : 2.0f); });
}

// Music ducked by a kick on the sidechain: 40 ms hits, four a second.
void SidechainDucker (benchmark::State& state)
{
    Session session (true, (int) state.range (0));
    session.set ("style", 2.0f);
    session.set ("externalSc", 1.0f);

    const auto music = noise (2, [] (int) { return 0.3f; });
    const auto kick = noise (2, [] (int i) { return i % 12000 < 1920 ? 0.5f : 0.0005f; });
    juce::AudioBuffer<float> mainAndKey (4, music.getNumSamples());
    for (int c = 0; c < 2; ++c)
    {
        mainAndKey.copyFrom (c, 0, music, c, 0, music.getNumSamples());
        mainAndKey.copyFrom (c + 2, 0, kick, c, 0, kick.getNumSamples());
    }
    session.prepare (std::move (mainAndKey));

    run (state, session);
}
} // namespace

BENCHMARK (Defaults)->Arg (64)->Arg (512);
BENCHMARK (Steady)->Arg (64)->Arg (512);
BENCHMARK (SpeechLike)->Arg (32)->Arg (64)->Arg (128)->Arg (512);
BENCHMARK (WorstCase)->Arg (64)->Arg (512);
BENCHMARK (SidechainDucker)->Arg (64)->Arg (512);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
