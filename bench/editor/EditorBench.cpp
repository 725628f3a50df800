// What the editor costs to draw: a plate render (done once per size and scale), the cached
// paths that run every frame (plate blit, shadow hit), and a whole editor frame.

#include "gate/GateProcessor.h"
#include "gate/GateScreen.h"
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

void gateEditorFrame (benchmark::State& state)
{
    gate::GateProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    const auto scale = (float) state.range (0);
    for (auto _ : state)
        benchmark::DoNotOptimize (editor->createComponentSnapshot (editor->getLocalBounds(), true, scale));
}
BENCHMARK (gateEditorFrame)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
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

// The history screen scrolling live audio, as a display frame sees it: one sixtieth of a second
// of audio through the processor, the refresh step, and a repaint of the plot area through the
// software renderer. Prints the mean and the 99th percentile of the paint time.
void gateScreenFrame (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int frameSamples = 800;
    gate::GateProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, frameSamples);
    processor.prepareToPlay (sampleRate, frameSamples);
    const auto audio = hitsOverNoise (frameSamples * 600, sampleRate);
    juce::AudioBuffer<float> block (2, frameSamples);
    juce::MidiBuffer midi;

    gate::GateScreen screen (processor);
    screen.setBounds (0, 0, 716, 536);
    screen.setPlotArea ({ 22, 10, 682, 180 });

    const auto scale = (float) state.range (0);
    juce::Image target (juce::Image::ARGB, juce::roundToInt (716 * scale), juce::roundToInt (536 * scale), true, juce::SoftwareImageType());
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (scale));
    screen.paintEntireComponent (g, true); // builds the cached background

    std::vector<double> frameMs;
    frameMs.reserve (600);
    int position = 0;
    double clock = 1.0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, audio, c, position, frameSamples);
        position = (position + frameSamples) % audio.getNumSamples();
        processor.processBlock (block, midi);
        screen.refresh (clock);
        clock += 1.0 / 60.0;

        const auto start = std::chrono::steady_clock::now();
        g.saveState();
        g.reduceClipRegion (screen.getPlotArea().expanded (2));
        screen.paintEntireComponent (g, true);
        g.restoreState();
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (elapsed);
        frameMs.push_back (elapsed * 1000.0);
    }

    std::sort (frameMs.begin(), frameMs.end());
    double sum = 0.0;
    for (const auto ms : frameMs)
        sum += ms;
    state.counters["mean_ms"] = sum / (double) frameMs.size();
    state.counters["p99_ms"] = frameMs[(size_t) ((double) (frameMs.size() - 1) * 0.99)];
}
BENCHMARK (gateScreenFrame)->Arg (1)->Arg (2)->Iterations (600)->UseManualTime()->Unit (benchmark::kMillisecond);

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
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
