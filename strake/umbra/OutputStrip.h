#pragma once

#include "strake/editor/Ease.h"
#include "strake/editor/FrameCallback.h"
#include "strake/processor/LevelMeterSource.h"
#include "strake/umbra/Finish.h"
#include "strake/umbra/Plate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace strake
{
class Knob;
}

namespace strake::umbra
{
// The output column: a stone plate with a caption, the highest peak since the last click, two clip
// lamps, a stereo peak meter with its dB scale and hold markers, and the product's output knobs at
// its foot. It reads the processor's meter once per display frame; a click resets peak and lamps.
class OutputStrip : public juce::Component
{
public:
    static constexpr float floorDb = -120.0f;
    static constexpr float fallDbPerSecond = 15.0f;
    static constexpr double holdSeconds = 1.5;
    static constexpr float clipDb = -0.001f;

    // The knobs stay owned by the product editor.
    OutputStrip (LevelMeterSource& source, std::vector<Knob*> knobs, const juce::String& caption);

    std::function<Finish()> finish;

    struct Channel
    {
        float level = floorDb;
        float hold = floorDb;
        double holdTime = 0.0;
        bool clip = false;
    };

    // One display frame `dt` seconds after the previous: takes what the audio thread measured,
    // moves bars and holds, and repaints the meter area when anything shown changed.
    void advanceFrame (double dt);
    // Forgets the highest peak and the lamps; holds drop to the bars.
    void resetPeaks();

    const Channel& channel (int index) const { return channels[(size_t) index]; }
    float getHighestPeak() const noexcept { return highestPeak; }
    juce::String readoutText() const;
    juce::Rectangle<float> getMeterBounds() const noexcept { return meter; }
    juce::Rectangle<float> getReadoutBounds() const noexcept { return readout; }
    // What a frame repaints: from the top down to just below the meter and the readout.
    juce::Rectangle<int> meterRepaintArea() const;
    // The y of a level on the scale: the upper 24 dB take 62 % of the height.
    float yFor (float db) const noexcept;
    // The scale's marks (dB below full scale) for a meter this tall.
    static const std::vector<int>& scaleMarksFor (float meterHeight);

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    Finish shownFinish() const { return finish ? finish() : Finish::Purple; }
    void drawBackgroundLayer (juce::Graphics&, Finish);
    void paintBackground (juce::Graphics&, Finish);
    void paintScale (juce::Graphics&);
    void paintBars (juce::Graphics&);
    juce::ColourGradient meterGradient (float alpha) const;

    LevelMeterSource& source;
    std::vector<Knob*> knobs;
    juce::String caption;
    std::array<Channel, 2> channels;
    float highestPeak = floorDb;
    double stripTime = 0.0;
    juce::Rectangle<float> meter { 25.6f, 83.2f, 44.0f, 0.0f };
    juce::Rectangle<float> readout;
    PlateImage plate;
    // Everything that does not move, rendered once at the device scale, so a frame is one blit
    // and the bars.
    struct BackgroundLayer
    {
        juce::Image image;
        float scale = 0.0f;
        Finish finish = Finish::Purple;
    } background;
    FrameClock frames;
    FrameCallback vblank;
};
} // namespace strake::umbra
