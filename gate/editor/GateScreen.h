#pragma once

#include "gate/editor/ColumnRing.h"
#include "gate/editor/ScreenGeometry.h"
#include "gate/dsp/ScreenFeed.h"
#include "strake/editor/FrameCallback.h"
#include "strake/editor/Wheel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace gate
{
class GateProcessor;

// The glass history screen behind the control plates: four seconds of input, output and
// gate state scrolling right to left, with the threshold and close lines to drag, the wheel
// on the threshold, and a readout of the levels around the hovered moment.
class GateScreen : public juce::Component
{
public:
    enum Target
    {
        none = 0,
        thresholdLine = 1,
        closeLine = 2
    };

    explicit GateScreen (GateProcessor& processor);
    ~GateScreen() override;

    // Set by the editor's layout; everything but the background is drawn relative to it.
    void setPlotArea (juce::Rectangle<int> area);
    juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }
    // What opaque components in front of the screen hide; painting there would be wasted.
    void setHiddenArea (juce::RectangleList<int> area) { hiddenArea = std::move (area); }

    // One display frame at `timeSeconds`: takes the new columns, scrolls, refreshes the readout.
    void refresh (double timeSeconds);

    // What lies under a point in plot coordinates.
    Target targetAt (juce::Point<float> plotPoint) const;

    // The tags on the threshold and close lines.
    static juce::String thresholdTag (float thresholdDb);
    static juce::String closeTag (float thresholdDb, float hysteresisDb);

    const juce::String& getReadoutText() const noexcept { return readoutText; }
    double getDisplayLag() const noexcept { return levelRing.lag(); }
    double getScrollSpeed() const noexcept { return levelRing.getSpeed(); }
    // The cached glass layer (grooves, grid, scale) and its pixels per unit, as last painted.
    const juce::Image& getGlassLayer() const noexcept { return background; }
    float getGlassLayerScale() const noexcept { return backgroundScale; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    static constexpr int historyLength = 480;
    static constexpr int itemsPerFrame = 2048;

private:
    // Where a column `columnsBack` from the newest arrived is shown, as the ring lags behind.
    float xFor (double columnsBack) const noexcept { return geometry.xFor (columnsBack - levelRing.lag()); }
    bool isDucker() const;

    juce::Point<float> toPlot (juce::Point<float> position) const noexcept { return position - plotArea.getPosition().toFloat(); }
    void repaintPlot() { repaint (plotArea.expanded (2)); }
    void updateHelp();
    juce::String computeReadout (float x) const;

    juce::String backgroundKeyFor (float scale) const;
    void renderBackground (float scale);
    void drawBackground (juce::Graphics& g);
    template <typename Fill>
    void forEachRun (std::uint8_t state, Fill&& fill) const;
    void paintHistory (juce::Graphics& g) const;
    void paintLines (juce::Graphics& g) const;

    GateProcessor& processor;
    juce::AudioParameterFloat& thresholdParameter;
    juce::AudioParameterFloat& hysteresisParameter;
    juce::ParameterAttachment thresholdAttachment, hysteresisAttachment;
    float thresholdDb = -40.0f;
    float hysteresisDb = 4.0f;
    juce::Rectangle<int> plotArea;
    juce::RectangleList<int> hiddenArea;
    ScreenGeometry geometry;
    ColumnRing<ScreenColumn> levelRing;
    ColumnRing<std::uint8_t> stateRing;
    strake::wheel::NotchCounter wheelNotches;
    int hoverTarget = none, dragTarget = none;
    float dragLastY = 0.0f; // in plot coordinates
    float dragValue = 0.0f;
    float hoverX = -1.0f;
    juce::String readoutText;
    double readoutTimer = 1.0;
    juce::Image background;
    juce::String backgroundKey;
    float backgroundScale = 1.0f;
    bool shownDucker = false;
    double lastFrameTime = 0.0;
    strake::FrameCallback refreshAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateScreen)
};
} // namespace gate
