/*
 * Builds a component grid with one row per Umbra widget kind and one column per state, plus two
 * output strips fed a short signal, and renders it to an image. renderWidgetSheet saves the
 * palette and applies the Umbra skin. It then builds the sheet and puts it on the desktop so
 * keyboard focus can work, and snapshots it. Next, for each focused-column widget that actually
 * takes focus, it snapshots that widget's cell again and paints the result over the first image.
 * Finally it restores the saved palette. Hover is set through each widget's own flag, and the
 * disabled state through setEnabled.
 */
#include "WidgetSheet.h"

#include "gate/GateParameters.h"
#include "gate/editor/GatePlates.h"
#include "gate/GateProcessor.h"
#include "strake/editor/Knob.h"
#include "strake/editor/Palette.h"
#include "strake/umbra/GlassDropdown.h"
#include "strake/umbra/OutputStrip.h"
#include "strake/umbra/PearlKey.h"
#include "strake/umbra/PearlKnobPainter.h"
#include "strake/umbra/Plate.h"
#include "strake/umbra/SegmentSwitch.h"
#include "strake/umbra/UmbraDrawing.h"

#include <memory>
#include <vector>

namespace
{
using namespace strake::umbra;

// These give a 750 px grid: the 130 px label column, four 150 px state columns and a 20 px margin.
// The top offset of 64 leaves room for the state captions drawn at y 44.
constexpr int labelWidth = 130, columnWidth = 150, rowHeight = 56, top = 64;
constexpr int gridWidth = labelWidth + 4 * columnWidth + 20, stripWidth = 76, stripHeight = 500;
const char* const stateNames[] { "Normal", "Hover", "Focused", "Disabled" };
// The enum order matches stateNames, so a column index cast to State picks that column's state.
enum State { normal, hover, focused, disabled };

// One row: a label and a maker that builds the widget for a state, with its size.
struct Row
{
    const char* label;
    // This is the widget's own size, centred inside the 150 x 56 cell.
    int width, height;
    std::function<std::unique_ptr<juce::Component> (State)> make;
};

// Only the hover state changes the widget here; focus and the disabled state are applied by the
// sheet.
std::unique_ptr<juce::Component> dropdown (const juce::String& text, State state, Finish finish)
{
    auto d = std::make_unique<GlassDropdown>();
    d->getText = [text] { return text; };
    d->finish = [finish] { return finish; };
    d->hovered = state == hover;
    return d;
}

std::unique_ptr<juce::Component> segmentSwitch (juce::StringArray labels, int index)
{
    auto s = std::make_unique<SegmentSwitch> (std::move (labels), "Switch");
    s->index = index;
    return s;
}

std::unique_ptr<juce::Component> pearlKey (bool on, State state)
{
    auto k = std::make_unique<PearlKey> (gate::headphoneIcon(), "Listen");
    // isOn is a callback, so the value is captured in the lambda rather than stored.
    k->isOn = [on] { return on; };
    k->hovered = state == hover;
    return k;
}

class WidgetSheet : public juce::Component
{
public:
    // Members are built in declaration order. The level sources and both knobs come before the
    // strips, so withKnobs receives pointers to knobs that already exist.
    explicit WidgetSheet (gate::GateProcessor& processor)
        : outputKnob (*processor.getParameterTree().getParameter (gate::ids::output), &processor.getUndoManager(), "Output",
                      strake::Knob::Style::fromCentre),
          mixKnob (*processor.getParameterTree().getParameter (gate::ids::mix), &processor.getUndoManager(), "Mix"),
          withKnobs (stereo, { &outputKnob, &mixKnob }, "Peak"),
          withoutKnobs (mono, {}, "Output")
    {
        outputKnob.painter = mixKnob.painter = &pearlKnobPainter();
        rows = {
            { "Style dropdown", 104, 30, [] (State s) { return dropdown ("Smooth", s, Finish::Purple); } },
            { "Value + unit", 104, 30, [] (State s) { return dropdown ("12.5 ms", s, Finish::Black); } },
            { "OFF / ON", 54, 28, [] (State) { return segmentSwitch ({ "OFF", "ON" }, 1); } },
            { "Three segments", 120, 28, [] (State) { return segmentSwitch ({ "Fast", "Medium", "Slow" }, 0); } },
            { "One-segment key", 54, 28, [] (State) { return segmentSwitch ({ "Listen" }, 0); } },
            { "Pearl key", 30, 30, [] (State s) { return pearlKey (false, s); } },
            { "Pearl key lit", 30, 30, [] (State s) { return pearlKey (true, s); } },
        };

        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 4; ++c)
            {
                // For example, row 2 ("OFF / ON", 54 x 28) in column 1 has its cell at (280, 176),
                // so the switch goes at (328, 190).
                auto widget = rows[r].make ((State) c);
                const auto cellX = labelWidth + c * columnWidth, cellY = top + (int) r * rowHeight;
                widget->setBounds (cellX + (columnWidth - rows[r].width) / 2, cellY + (rowHeight - rows[r].height) / 2,
                                   rows[r].width, rows[r].height);
                widget->setEnabled (c != disabled);
                addAndMakeVisible (*widget);
                // The raw pointer stays valid after the unique_ptr moves into widgets, because
                // moving the pointer does not move the widget.
                if (c == focused)
                    focusColumn.push_back (widget.get());
                widgets.push_back (std::move (widget));
            }

        // With seven rows this is 64 + 392 + 20 = 476. The sheet therefore ends up 974 x 540, its
        // height set by the 500 px strip plus 40.
        const auto gridHeight = top + (int) rows.size() * rowHeight + 20;
        withKnobs.finish = [] { return Finish::Purple; };
        withoutKnobs.finish = [] { return Finish::Black; };
        // The strips sit at x 774 and x 874, to the right of the grid.
        withKnobs.setBounds (gridWidth + 24, 20, stripWidth, stripHeight);
        withoutKnobs.setBounds (gridWidth + 48 + stripWidth, 20, stripWidth, gridHeight - 40);
        addAndMakeVisible (withKnobs);
        addAndMakeVisible (withoutKnobs);
        playSignal();
        setSize (gridWidth + 2 * stripWidth + 72, juce::jmax (gridHeight, stripHeight + 40));
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (colours::ink);
        drawPlate (g, plate, { 10, 10, gridWidth - 20, top + (int) rows.size() * rowHeight }, *this, Finish::Purple, 11);
        for (int c = 0; c < 4; ++c)
            drawCaption (g, stateNames[c], (float) (labelWidth + c * columnWidth + columnWidth / 2), 44.0f, 11.5f, 0.92f);
        for (size_t r = 0; r < rows.size(); ++r)
            drawCaption (g, rows[r].label, labelWidth * 0.5f + 6.0f, (float) (top + (int) r * rowHeight + rowHeight / 2 + 4), 9.0f,
                         0.7f, (float) labelWidth - 24.0f);
    }

    std::vector<juce::Component*> focusColumn;

private:
    // Left clipped at full scale and right below it, then half a second quieter: the bars have
    // fallen below their hold markers, the lamp and the red readout stay. The mono strip shows one
    // channel on both bars, never clipped.
    void playSignal()
    {
        // Each 64-sample block holds a single non-zero sample per channel, so that sample is the
        // block's peak. Each call also advances both strips by one 1/60 s frame. One loud frame
        // followed by 30 quiet ones makes the half second described above.
        const auto frame = [this] (float left, float right, float monoPeak) {
            float l[64] {}, r[64] {}, m[64] {};
            l[9] = left, r[21] = -right, m[33] = monoPeak;
            const float* both[] { l, r };
            const float* single[] { m };
            stereo.addBlock (both, 2, 64);
            mono.addBlock (single, 1, 64);
            withKnobs.advanceFrame (1.0 / 60.0);
            withoutKnobs.advanceFrame (1.0 / 60.0);
        };
        frame (1.0f, 0.4f, 0.6f);
        for (int i = 0; i < 30; ++i)
            frame (0.3f, 0.2f, 0.25f);
    }

    strake::LevelMeterSource stereo, mono;
    strake::Knob outputKnob, mixKnob;
    OutputStrip withKnobs, withoutKnobs;
    std::vector<Row> rows;
    std::vector<std::unique_ptr<juce::Component>> widgets;
    PlateImage plate;
};
} // namespace

juce::Image renderWidgetSheet (gate::GateProcessor& processor, float scale)
{
    // The skin changes the shared palette, so a copy is kept here and written back before
    // returning.
    const auto savedPalette = strake::palette();
    strake::Accent accent;
    strake::applySkin (strake::Skin::Umbra, accent);
    WidgetSheet sheet (processor);
    // Keyboard focus needs a window on the desktop.
    sheet.addToDesktop (0);
    sheet.setVisible (true);

    // The base image is taken before any widget has focus. Only the focused cells are then redrawn
    // over it.
    auto image = sheet.createComponentSnapshot (sheet.getLocalBounds(), true, scale);
    juce::Graphics g (image);
    for (auto* widget : sheet.focusColumn)
    {
        widget->grabKeyboardFocus();
        // A widget that does not hold focus after the request keeps its unfocused look from the
        // base image.
        if (! widget->hasKeyboardFocus (false))
            continue;
        const auto cell = widget->getBounds().expanded (8);
        // The cell is in sheet units, so its position is scaled for the image. At 2x, for example,
        // a cell at x 322 is drawn at x 644.
        g.drawImageAt (sheet.createComponentSnapshot (cell, true, scale), juce::roundToInt ((float) cell.getX() * scale),
                       juce::roundToInt ((float) cell.getY() * scale));
    }
    strake::palette() = savedPalette;
    return image;
}
