/*
 * Renders a contact sheet of the product's knobs: a header of state names, then one row per
 * control and skin, each drawn once in every State. For each row the skin is applied to the shared
 * palette, a fresh control is built and handed the Umbra painter, and renderCell draws it.
 * renderCell puts the control into a state, paints it into its own image and undoes the state
 * before the next one. The palette is saved before the rows and put back after them.
 */
#include "ControlSheet.h"

#include "gate/AutoReleaseRule.h"
#include "gate/GateParameters.h"
#include "gate/GateProcessor.h"
#include "strake/editor/AutoReleaseLink.h"
#include "strake/editor/Fonts.h"
#include "strake/editor/Knob.h"
#include "strake/editor/Palette.h"
#include "strake/umbra/Finish.h"
#include "strake/umbra/PearlKnobPainter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// JUCE's own queue pump: a closing text entry goes through the message queue.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// The order matches stateNames, which the header reads by the same index.
enum class State
{
    normal,
    hover,
    focused,
    disabled,
    textEntry
};

constexpr State states[] = { State::normal, State::hover, State::focused, State::disabled, State::textEntry };
constexpr const char* stateNames[] = { "normal", "hover", "focused", "disabled", "text entry" };

// Each cell is cellWidth wide and the control's height plus 16 tall, leaving 8 above the control
// and 8 below.
constexpr int cellWidth = 120, labelWidth = 150, headerHeight = 28, rowGap = 12;

// Stops at the first empty queue or after 200 messages, so a message that keeps posting another
// cannot hang the sheet.
void pumpMessages()
{
    for (int i = 0; i < 200 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

juce::Colour backgroundFor (strake::Skin skin)
{
    return skin == strake::Skin::Umbra ? strake::umbra::colours::ink : strake::palette().background1;
}

// One control under one skin, drawn in every state.
struct Row
{
    juce::String title;
    strake::Skin skin;
    std::function<std::unique_ptr<juce::Component>()> build;
    int width, height;
};

// Leaves the control enabled, off the desktop and without a text entry, so each state starts from
// the same place. Hover is jumped to rather than animated, so the cell shows its settled look.
juce::Image renderCell (juce::Component& control, strake::Knob* knob, State state, float scale, juce::Colour background)
{
    control.setEnabled (state != State::disabled);
    if (knob != nullptr)
    {
        knob->hover.jumpTo (state == State::hover ? 1.0f : 0.0f);
        if (state == State::textEntry)
            knob->showTextEntry();
    }
    // Keyboard focus needs a window on the desktop (the snapshot tool keeps X errors quiet).
    if (state == State::focused)
    {
        control.addToDesktop (0);
        control.setVisible (true);
        control.grabKeyboardFocus();
        pumpMessages();
    }

    // At scale 2, an 86-tall control gives a 240 x 204 pixel cell.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) cellWidth * scale),
                       juce::roundToInt ((float) (control.getHeight() + 16) * scale), true);
    {
        // The Graphics lives in its own block, so its drawing is finished before the entry is
        // closed and the image is returned.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (background);
        // Centres the control across the cell: a 60-wide knob starts at (120 - 60) / 2 = 30.
        g.setOrigin ((cellWidth - control.getWidth()) / 2, 8);
        control.paintEntireComponent (g, true);
    }

    if (knob != nullptr && knob->getTextEntry() != nullptr)
    {
        knob->setEnabled (false); // closes the entry
        pumpMessages();
    }
    if (control.isOnDesktop())
        control.removeFromDesktop();
    // The disabled state and the closing of the entry both leave the control disabled.
    control.setEnabled (true);
    return image;
}

// The release knob with its link, so its bottom reads "Auto".
struct LinkedReleaseKnob : strake::Knob
{
    // The link is built after the Knob base, so it is handed a fully built knob.
    LinkedReleaseKnob (juce::RangedAudioParameter& release, juce::RangedAudioParameter& autoRelease, juce::UndoManager& undo)
        : strake::Knob (release, &undo, "Release"), link (*this, release, autoRelease, &undo, gate::autoReleaseRule::selectsAuto)
    {
    }

    strake::AutoReleaseLink link;
};

std::vector<Row> rowsFor (gate::GateProcessor& processor)
{
    auto& tree = processor.getParameterTree();
    auto& undo = processor.getUndoManager();
    const auto knob = [&tree, &undo] (const char* id, const char* caption, strake::Knob::Style style, float normalised,
                                      bool compact = false) {
        // Each call first sets the parameter to `normalised`, so the dial is drawn at that
        // position, then builds a new knob.
        return [&tree, &undo, id, caption, style, normalised, compact] {
            auto* parameter = tree.getParameter (id);
            parameter->setValueNotifyingHost (normalised);
            auto made = std::make_unique<strake::Knob> (*parameter, &undo, caption, style);
            made->compact = compact;
            return std::unique_ptr<juce::Component> (std::move (made));
        };
    };
    const auto linkedRelease = [&tree, &undo] {
        auto* release = tree.getParameter (gate::ids::release);
        // Release is set to 0 normalised before the link is made; the selectsAuto rule then
        // decides what the knob shows.
        release->setValueNotifyingHost (0.0f);
        return std::unique_ptr<juce::Component> (
            std::make_unique<LinkedReleaseKnob> (*release, *tree.getParameter (gate::ids::autoRelease), undo));
    };

    using Style = strake::Knob::Style;
    using strake::Skin;
    return {
        { "Umbra 60 x 86", Skin::Umbra, knob (gate::ids::threshold, "Thresh", Style::fromMinimum, 0.5f), 60, 86 },
        { "Umbra 84 x 110", Skin::Umbra, knob (gate::ids::output, "Output", Style::fromCentre, 0.62f), 84, 110 },
        { "Umbra long caption", Skin::Umbra, knob (gate::ids::scHighCut, "SC High Cut", Style::fromMinimum, 0.8f), 60, 86 },
        { "Umbra release at Auto", Skin::Umbra, linkedRelease, 60, 86 },
        { "Umbra compact", Skin::Umbra, knob (gate::ids::lookahead, "Lookahead", Style::fromMinimum, 0.45f, true), 74, 23 },
        { "Studio", Skin::Studio, knob (gate::ids::output, "Output", Style::fromCentre, 0.62f), 84, 110 },
        { "Instrument", Skin::Instrument, knob (gate::ids::threshold, "Threshold", Style::fromMinimum, 0.5f), 84, 110 },
    };
}
} // namespace

juce::Image renderControlSheet (gate::GateProcessor& processor, float scale)
{
    const auto rows = rowsFor (processor);

    // With the seven rows below, each adds its height plus 28, 807 in all. The sheet is then 835
    // tall and 150 + 5 x 120 = 750 wide before scaling.
    int sheetHeight = headerHeight;
    for (const auto& row : rows)
        sheetHeight += row.height + 16 + rowGap;
    const auto sheetWidth = labelWidth + cellWidth * (int) std::size (states);

    juce::Image sheet (juce::Image::ARGB, juce::roundToInt ((float) sheetWidth * scale), juce::roundToInt ((float) sheetHeight * scale), true);
    juce::Graphics g (sheet);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (juce::Colour (0xFF202024));
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.setFont (strake::uiFont (13.0f, 1));
    for (size_t i = 0; i < std::size (states); ++i)
        g.drawText (stateNames[i], labelWidth + (int) i * cellWidth, 0, cellWidth, headerHeight, juce::Justification::centred);

    // applySkin rewrites the shared palette for every row; the saved copy is put back at the end,
    // so the caller keeps its own palette.
    const auto savedPalette = strake::palette();

    auto y = headerHeight;
    for (const auto& row : rows)
    {
        strake::Accent accent { juce::Colour (0xFFFF9A3C), juce::Colour (0xFFFF3D6E), juce::Colour (0xFFB35A10), juce::Colour (0xFFE4B09A) };
        strake::applySkin (row.skin, accent);
        // A new control is built for each row and destroyed when the iteration ends.
        auto control = row.build();
        control->setBounds (10, 10, row.width, row.height);
        // Handed the Umbra kit's painter as the product hands it; under the other skins the knob draws its arc dial.
        auto* knob = dynamic_cast<strake::Knob*> (control.get());
        if (knob != nullptr)
            knob->painter = &strake::umbra::pearlKnobPainter();

        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.setFont (strake::uiFont (12.0f, 1));
        g.drawText (row.title, 8, y, labelWidth - 12, row.height + 16, juce::Justification::centredLeft);
        for (size_t i = 0; i < std::size (states); ++i)
        {
            const auto cell = renderCell (*control, knob, states[i], scale, backgroundFor (row.skin));
            // The destination is given in unscaled units; the Graphics transform scales it back to
            // the cell's pixel size, so the cell is drawn one to one.
            g.drawImage (cell, juce::Rectangle<float> ((float) (labelWidth + (int) i * cellWidth), (float) y, (float) cellWidth,
                                                       (float) (row.height + 16)));
        }
        y += row.height + 16 + rowGap;
    }

    strake::palette() = savedPalette;
    return sheet;
}
