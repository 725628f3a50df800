// What the editor costs to draw: a plate render (done once per size and scale), the cached
// paths that run every frame (plate blit, shadow hit), and whole editor frames over live audio.

#include "gate/editor/GateEditor.h"
#include "gate/GateProcessor.h"
#include "gate/editor/GateScreen.h"
#include "strake/umbra/OutputStrip.h"
#include "strake/umbra/Plate.h"
#include "strake/umbra/ShadowCache.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
using namespace strake::umbra;

// Frames per timed case; fewer (--frames=N) keep a callgrind run of one case short.
int framesPerCase = 600;

void plateRender (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (renderPlate (682, 150, 2.0f, Finish::Purple, 7));
}
BENCHMARK (plateRender)->Unit (benchmark::kMillisecond);

void plateBlitFromCache (benchmark::State& state)
{
    juce::Component panel;
    PlateImage cache;
    juce::Image target (juce::Image::ARGB, 1640, 400, true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    drawPlate (g, cache, { 22, 20, 682, 150 }, panel, Finish::Purple, 7);
    for (auto _ : state)
        drawPlate (g, cache, { 22, 20, 682, 150 }, panel, Finish::Purple, 7);
}
BENCHMARK (plateBlitFromCache)->Unit (benchmark::kMicrosecond);

void shadowFromCache (benchmark::State& state)
{
    juce::Image target (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (target);
    juce::Path knob;
    knob.addEllipse (20.0f, 20.0f, 64.0f, 64.0f);
    for (auto _ : state)
        drawCachedShadow (g, knob, juce::Colours::black.withAlpha (0.6f), 10, { 0, 4 }, "knob");
}
BENCHMARK (shadowFromCache)->Unit (benchmark::kMicrosecond);

// A drum-like key for the gate: a decaying noise hit every quarter second over a quiet floor.
juce::AudioBuffer<float> hitsOverNoise (int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (77);
    const auto hitLength = (int) (sampleRate * 0.25);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto envelope = 0.8f * std::exp (-(float) (i % hitLength) / (float) (sampleRate * 0.03)) + 0.003f;
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, envelope * (random.nextFloat() * 2.0f - 1.0f));
    }
    return buffer;
}

// Live audio as a display frame sees it: one sixtieth of a second through the prepared processor.
class LiveAudio
{
public:
    explicit LiveAudio (gate::GateProcessor& gateProcessor) : processor (gateProcessor)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, frameSamples);
        processor.prepareToPlay (sampleRate, frameSamples);
    }

    void nextFrame()
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, audio, c, position, frameSamples);
        position = (position + frameSamples) % audio.getNumSamples();
        processor.processBlock (block, midi);
    }

private:
    static constexpr double sampleRate = 48000.0;
    static constexpr int frameSamples = 800;
    gate::GateProcessor& processor;
    juce::AudioBuffer<float> audio { hitsOverNoise (frameSamples * 600, sampleRate) };
    juce::AudioBuffer<float> block { 2, frameSamples };
    juce::MidiBuffer midi;
    int position = 0;
};

// Times each frame by hand and reports the mean and the 99th percentile, which averages hide.
class FrameTimes
{
public:
    explicit FrameTimes (benchmark::State& benchmarkState) : state (benchmarkState) { frameMs.reserve (600); }

    template <typename Frame>
    void time (Frame&& frame)
    {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (elapsed);
        frameMs.push_back (elapsed * 1000.0);
    }

    void report()
    {
        std::sort (frameMs.begin(), frameMs.end());
        double sum = 0.0;
        for (const auto ms : frameMs)
            sum += ms;
        state.counters["mean_ms"] = sum / (double) frameMs.size();
        state.counters["p99_ms"] = frameMs[(size_t) ((double) (frameMs.size() - 1) * 0.99)];
    }

private:
    benchmark::State& state;
    std::vector<double> frameMs;
};

// The whole editor at an interface scale (in percent: the in-between sizes must stay on whole
// pixels, and 300 % is the largest) with the screen scrolling live audio: each frame runs the
// screen's and the strip's frame updates and paints the editor through the software renderer, either
// clipped to the areas those updates repaint (a display frame) or whole (a resize or a finish change).
void gateEditorFrame (benchmark::State& state)
{
    gate::GateProcessor processor;
    LiveAudio audio (processor);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& gateEditor = dynamic_cast<gate::GateEditor&> (*editor);
    auto& screen = gateEditor.getScreen();
    auto& strip = gateEditor.getOutputStrip();
    gateEditor.setInterfaceScale ((float) state.range (0) / 100.0f);

    juce::Image target (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (target);
    editor->paintEntireComponent (g, true); // the first frame builds every cached layer

    juce::RectangleList<int> repainted (editor->getLocalBounds());
    if (state.range (1) == 0)
    {
        repainted.clear();
        repainted.add (editor->getLocalArea (&screen, screen.getPlotArea().expanded (2)));
        repainted.add (editor->getLocalArea (&strip, strip.meterRepaintArea()));
    }

    FrameTimes times (state);
    double clock = 1.0;
    for (auto _ : state)
    {
        audio.nextFrame();
        times.time ([&]
                    {
                        screen.refresh (clock);
                        strip.advanceFrame (1.0 / 60.0);
                        g.saveState();
                        g.reduceClipRegion (repainted);
                        editor->paintEntireComponent (g, true);
                        g.restoreState();
                    });
        clock += 1.0 / 60.0;
    }
    times.report();
}

// The history screen alone scrolling live audio: the refresh step and a repaint of the plot area.
void gateScreenFrame (benchmark::State& state)
{
    gate::GateProcessor processor;
    LiveAudio audio (processor);
    gate::GateScreen screen (processor);
    screen.setBounds (0, 0, 716, 536);
    screen.setPlotArea ({ 22, 10, 682, 180 });

    const auto scale = (float) state.range (0);
    juce::Image target (juce::Image::ARGB, juce::roundToInt (716 * scale), juce::roundToInt (536 * scale), true, juce::SoftwareImageType());
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (scale));
    screen.paintEntireComponent (g, true); // builds the cached background

    FrameTimes times (state);
    double clock = 1.0;
    for (auto _ : state)
    {
        audio.nextFrame();
        screen.refresh (clock);
        clock += 1.0 / 60.0;
        times.time ([&]
                    {
                        g.saveState();
                        g.reduceClipRegion (screen.getPlotArea().expanded (2));
                        screen.paintEntireComponent (g, true);
                        g.restoreState();
                    });
    }
    times.report();
}
// One display frame of the output strip with a signal: the meter read and the repaint of its area.
void outputStripFrame (benchmark::State& state)
{
    strake::LevelMeterSource source;
    OutputStrip strip (source, {}, "Peak");
    strip.setSize (76, 500);
    const auto scale = (float) state.range (0);
    juce::Image target (juce::Image::ARGB, juce::roundToInt (76.0f * scale), juce::roundToInt (500.0f * scale), true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (strip.meterRepaintArea());
    strip.paintEntireComponent (g, true); // renders the plate and the shadows once

    float left[800] {}, right[800] {};
    const float* channels[] { left, right };
    int frame = 0;
    for (auto _ : state)
    {
        left[frame % 800] = 0.2f + 0.1f * (float) (frame % 7);
        right[frame % 800] = 0.5f;
        source.addBlock (channels, 2, 800);
        strip.advanceFrame (1.0 / 60.0);
        strip.paintEntireComponent (g, true);
        ++frame;
    }
}
BENCHMARK (outputStripFrame)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

void registerFrameCases()
{
    benchmark::RegisterBenchmark ("gateEditorFrame", gateEditorFrame)
        ->ArgNames ({ "percent", "whole" })
        ->ArgsProduct ({ { 100, 125, 200, 300 }, { 0, 1 } })
        ->Iterations (framesPerCase)
        ->UseManualTime()
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("gateScreenFrame", gateScreenFrame)
        ->Arg (1)
        ->Arg (2)
        ->Iterations (framesPerCase)
        ->UseManualTime()
        ->Unit (benchmark::kMillisecond);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    for (int i = 1; i < argc; ++i)
        if (const juce::String arg (argv[i]); arg.startsWith ("--frames="))
            framesPerCase = juce::jmax (1, arg.fromFirstOccurrenceOf ("=", false, false).getIntValue());
    registerFrameCases();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
