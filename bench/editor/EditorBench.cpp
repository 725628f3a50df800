// What the editor costs to draw: a plate render (done once per size and scale), the cached
// paths that run every frame (plate blit, shadow hit), and a whole editor frame.

#include "gate/GateProcessor.h"
#include "strake/umbra/OutputStrip.h"
#include "strake/umbra/Plate.h"
#include "strake/umbra/ShadowCache.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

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
