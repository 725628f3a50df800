/*
 * Exercises the gate's editor, mostly headless and in one test through a real window, against its
 * design layout. The tests cover interface scaling, which component the mouse reaches where the
 * plates lie over the screen, parameter gestures and undo steps, help texts, and the finish colour
 * chosen from the settings menu or restored by a host. They also cover the editor's cached drawing
 * layers and its clipped painting. Each test builds its own OpenGateEditor, so no state carries
 * over between tests. Wherever an update arrives asynchronously, the test pumps the message loop
 * in bounded retries until the change shows.
 */
#include "editor/HeaderTestSupport.h"
#include "gate/editor/GateEditor.h"
#include "gate/GateProcessor.h"
#include "strake/editor/Help.h"
#include "strake/processor/PluginState.h"
#include "strake/umbra/FinishMenu.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace juce
{
// Readable rectangles in failure messages.
template <typename T>
void PrintTo (const Rectangle<T>& r, std::ostream* os)
{
    *os << r.toString();
}
} // namespace juce

namespace
{
// Members initialise in declaration order: first the processor, then the editor it creates, then a
// reference cast from that editor. A dynamic_cast to a reference throws std::bad_cast if the
// editor is not a GateEditor. Because destruction runs in reverse, the editor is destroyed before
// its processor.
struct OpenGateEditor
{
    gate::GateProcessor processor;
    // createEditorIfNeeded hands back a raw pointer; the unique_ptr takes ownership of it.
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
    gate::GateEditor& gateEditor = dynamic_cast<gate::GateEditor&> (*editor);
};
} // namespace

TEST (GateEditor, OpensInUmbraAtItsBaseSize)
{
    OpenGateEditor open;
    EXPECT_EQ (strake::palette().skin, strake::Skin::Umbra);
    // The exact ARGB value is compared, so any change to the Umbra accent fails here.
    EXPECT_EQ (strake::palette().accent.primary.getARGB(), 0xFFD8CCFFu);
    // 820 by 620 is the base size; the later scale tests multiply it.
    EXPECT_EQ (open.editor->getBounds(), juce::Rectangle<int> (0, 0, 820, 620));
    EXPECT_TRUE (open.editor->isResizable());
}

TEST (GateEditor, BypassIsAPlainToggleAndMatchIsHidden)
{
    OpenGateEditor open;
    auto& bypass = open.gateEditor.getBypassChip();
    EXPECT_FALSE (open.gateEditor.getMatchChip().isVisible());
    // Help texts are read from the component's "strakeHelp" property.
    EXPECT_EQ (bypass.getProperties()["strakeHelp"].toString(), "Bypass: effect off, no clicks");

    // The Alt modifier must not switch this chip into any other mode: each click only flips
    // bypass, and match stays off.
    bypass.mouseUp (mouseEventFor (bypass, { 5.0f, 5.0f }, juce::ModifierKeys::altModifier));
    EXPECT_EQ (open.processor.getBypassParameter()->getValue(), 1.0f);
    EXPECT_FALSE (open.processor.isMatchOn());
    bypass.mouseUp (mouseEventFor (bypass, { 5.0f, 5.0f }, juce::ModifierKeys::altModifier));
    EXPECT_EQ (open.processor.getBypassParameter()->getValue(), 0.0f) << "Alt-click toggles back like a plain click";
    EXPECT_FALSE (open.processor.isMatchOn());

    auto& footer = open.gateEditor.getFooter();
    // The footer's text box, in the footer's own coordinates.
    EXPECT_EQ (footer.getTextBox(), juce::Rectangle<int> (14, 2, 598, 30));
}

TEST (GateEditor, RendersHeadlessAtEveryScale)
{
    OpenGateEditor open;
    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto image = open.editor->createComponentSnapshot (open.editor->getLocalBounds(), true, scale);
        EXPECT_EQ (image.getWidth(), juce::roundToInt (820 * scale));
        EXPECT_EQ (image.getHeight(), juce::roundToInt (620 * scale));

        std::set<juce::uint32> colours;
        // Scans the bottom 40 × scale rows, sampling every second column. More than 16 distinct
        // colours counts as evidence that text and chips were drawn, not a flat fill.
        for (int y = image.getHeight() - 40 * (int) scale; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); x += 2)
                colours.insert (image.getPixelAt (x, y).getARGB());
        EXPECT_GT (colours.size(), 16u) << "the footer's text and chips are drawn";
    }
}

// The content keeps its design size at every interface scale, so these numbers hold at every scale
// (strip and panel in content coordinates, the rest in the panel's); only the window and the
// content's transform follow the scale.
TEST (GateEditor, BodyAndControlsSitOnTheirDesignBoundsAtEveryScale)
{
    OpenGateEditor open;
    auto& editor = open.gateEditor;
    auto& content = editor.getContent();
    auto& plates = editor.getPlates();

    struct Case
    {
        const char* name;
        juce::Component& control;
        juce::Rectangle<int> bounds;
    };
    // These bounds are in content coordinates.
    const Case body[] {
        { "strip", editor.getOutputStrip(), { 722, 70, 76, 500 } },
        { "screen", editor.getScreen(), { 0, 52, 716, 536 } },
        { "panel", plates, { 0, 52, 716, 536 } },
    };
    // These bounds are in the plates' coordinates.
    const Case controls[] {
        { "Thresh", plates.thresholdKnob, { 179, 222, 90, 120 } },
        { "Range", plates.rangeKnob, { 314, 222, 90, 120 } },
        { "Ratio", plates.ratioKnob, { 450, 222, 90, 120 } },
        { "Hyst", plates.hysteresisKnob, { 585, 222, 90, 120 } },
        { "Attack", plates.attackKnob, { 34, 386, 90, 120 } },
        { "Hold", plates.holdKnob, { 137, 386, 90, 120 } },
        { "Release", plates.releaseKnob, { 239, 386, 90, 120 } },
        { "SC Low Cut", plates.scLowCutKnob, { 363, 386, 90, 120 } },
        { "SC High Cut", plates.scHighCutKnob, { 499, 386, 90, 120 } },
        { "Style", plates.styleBox, { 36, 242, 104, 30 } },
        { "Lookahead", plates.lookaheadKnob, { 51, 308, 74, 23 } },
        { "Ext SC", plates.extScSwitch, { 629, 408, 54, 28 } },
        { "Listen", plates.listenKey, { 641, 471, 30, 30 } },
    };

    for (const auto scale : { 0.75f, 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        editor.setInterfaceScale (scale);
        EXPECT_EQ (editor.getWidth(), juce::roundToInt (820.0f * scale));
        EXPECT_EQ (editor.getHeight(), juce::roundToInt (620.0f * scale));
        // The content keeps its 820 by 620 bounds; only its transform carries the scale.
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 820, 620));

        const auto check = [&editor, scale] (juce::Component& frame, const Case& c)
        {
            // The control's bounds, mapped into its frame, must equal the design rectangle
            // exactly.
            EXPECT_EQ (frame.getLocalArea (&c.control, c.control.getLocalBounds()), c.bounds) << c.name;
            // Mapping the control and its design rectangle into window coordinates must give the
            // same rectangle. At 0.75, for example, a 90-wide knob must be 67.5 wide in the
            // window.
            const auto inWindow = editor.getLocalArea (&c.control, c.control.getLocalBounds().toFloat());
            const auto designInWindow = editor.getLocalArea (&frame, c.bounds.toFloat());
            EXPECT_EQ (inWindow, designInWindow) << c.name;
            EXPECT_NEAR (inWindow.getWidth(), (float) c.bounds.getWidth() * scale, 1.0e-3f) << c.name << " is scaled with the content";
        };
        for (const auto& c : body)
            check (content, c);
        for (const auto& c : controls)
            check (plates, c);

        EXPECT_EQ (plates.upperPlate, juce::Rectangle<int> (22, 204, 682, 150));
        EXPECT_EQ (plates.lowerPlate, juce::Rectangle<int> (22, 368, 682, 150));
        EXPECT_EQ (editor.getScreen().getPlotArea(), juce::Rectangle<int> (22, 10, 682, 180));
        for (const auto& plate : { plates.upperPlate, plates.lowerPlate })
        {
            // Plates width 716 minus the plate's right edge (22 + 682 = 704) gives the 12 margin.
            EXPECT_EQ (plates.getWidth() - plate.getRight(), 12);
            // Strip x 722 minus (704 + plates x 0) gives the 18 gap between plate and strip.
            EXPECT_EQ (editor.getOutputStrip().getX() - (plate.getRight() + plates.getX()), 18);
        }
    }
}

// The panel lies over the screen but takes the mouse only on its two plates.
TEST (GateEditor, OnlyThePlatesTakeTheMouseAndTheRestOfThePanelReachesTheScreen)
{
    OpenGateEditor open;
    auto& content = open.gateEditor.getContent();
    auto& plates = open.gateEditor.getPlates();
    auto& screen = open.gateEditor.getScreen();

    struct Case
    {
        const char* where;
        juce::Point<int> point; // panel coordinates
        juce::Component& taker;
    };
    // The pairs at x 703/704 and y 203/204 sit on the plate's edges: the upper plate covers x 22
    // to 703, and its top row is y 204.
    const Case cases[] {
        { "plot area above the plates", { 300, 116 }, screen },
        { "gap between the plates", { 300, 361 }, screen },
        { "left margin", { 10, 250 }, screen },
        { "right margin of the panel", { 710, 250 }, screen },
        { "just right of the upper plate", { 704, 250 }, screen },
        { "just above the upper plate", { 300, 203 }, screen },
        { "below the lower plate", { 300, 520 }, screen },
        { "upper plate's last column", { 703, 250 }, plates },
        { "upper plate's top left corner", { 22, 204 }, plates },
        { "upper plate above the divider", { 150, 215 }, plates },
        { "lower plate between Attack and Hold", { 130, 450 }, plates },
        { "Thresh knob", { 224, 282 }, plates.thresholdKnob },
        { "Listen key", { 656, 486 }, plates.listenKey },
    };
    for (const auto& c : cases)
    {
        // Converts the panel point into content coordinates and asks the content, so the real
        // hit-testing across siblings decides who gets it.
        auto* hit = content.getComponentAt (content.getLocalPoint (&plates, c.point));
        ASSERT_NE (hit, nullptr) << c.where;
        // The hit may be a child of the expected taker, such as a part inside a knob.
        EXPECT_TRUE (hit == &c.taker || c.taker.isParentOf (hit)) << c.where << " reached " << hit->getName();
        // On a bare stretch of plate, the panel itself must take the mouse, not one of its
        // controls.
        if (&c.taker == &plates)
            EXPECT_EQ (hit, &plates) << c.where << " is taken by the panel itself";
    }
}

// Through a real window at every scale: the pointer drags the threshold line where it runs above
// the plates, and a drag on a plate between its controls never reaches the screen.
TEST (GateEditor, ThePointerDragsTheThresholdLineAndPlatesKeepTheirClicks)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    // Counts mouse-downs on the screen itself; with false passed to addMouseListener, its
    // children's clicks are not reported.
    struct ScreenPresses : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent&) override { ++count; }
        int count = 0;
    };

    OpenGateEditor open;
    auto& editor = open.gateEditor;
    auto& plates = editor.getPlates();
    auto& threshold = *open.processor.getGateParameters().threshold;
    auto& undo = open.processor.getUndoManager();
    ScreenPresses screenPresses;
    editor.getScreen().addMouseListener (&screenPresses, false);
    OnDesktop window (editor);
    Pointer pointer (editor);

    // The threshold line's height in the panel: the plot's top, then its dB scale.
    const auto lineY = [] (float db) { return 10.0f + 36.0f - db / 66.0f * (180.0f - 64.0f); };

    for (const auto scale : { 0.75f, 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        editor.setInterfaceScale (scale);
        undo.clearUndoHistory();
        GestureCounter gestures (threshold);
        screenPresses.count = 0;

        // lineY(-40) is 46 + 40/66 × 116 ≈ 116.3. Dragging 10 units up raises the threshold by 10
        // × 66/116 ≈ 5.69 dB, to about -34.31.
        pointer.drag (plates, { 300.0f, lineY (-40.0f) }, { 300.0f, lineY (-40.0f) - 10.0f });
        EXPECT_NEAR (threshold.get(), -40.0f + 10.0f * 66.0f / 116.0f, 0.02f);
        EXPECT_EQ (gestures.begun, 1);
        EXPECT_EQ (gestures.ended, 1);
        // Undo must restore -40 in a single step, which proves the whole drag was one gesture.
        undo.undo();
        EXPECT_NEAR (threshold.get(), -40.0f, 1.0e-4f);
        EXPECT_FALSE (undo.canUndo()) << "the drag was one undo step";

        // These points lie on the plates between controls, so neither drag may reach the screen or
        // change the threshold.
        for (const auto onPlate : { juce::Point<float> (150.0f, 215.0f), juce::Point<float> (130.0f, 450.0f) })
            pointer.drag (plates, onPlate, onPlate.translated (0.0f, -20.0f));
        EXPECT_EQ (screenPresses.count, 1) << "only the drag of the line reached the screen";
        // Still 1: the plate drags began no threshold gesture.
        EXPECT_EQ (gestures.begun, 1);
    }
    // screenPresses was declared after `open`, so it is destroyed first; the listener must be
    // removed before that.
    editor.getScreen().removeMouseListener (&screenPresses);
}

TEST (GateEditor, RatioIsEnabledOnlyForTheSmoothStyle)
{
    OpenGateEditor open;
    auto& plates = open.gateEditor.getPlates();
    auto& ratio = plates.ratioKnob;

    struct Case
    {
        gate::Style style;
        bool enabled;
    };
    // Smooth appears twice so that the knob is seen re-enabling after Classic disabled it.
    for (const auto& c : { Case { gate::Style::smooth, true }, Case { gate::Style::classic, false }, Case { gate::Style::smooth, true },
                           Case { gate::Style::ducker, false } })
    {
        // The style's enum value is used as the box index.
        plates.styleBox.setIndex ((int) c.style);
        // Enablement follows the parameter asynchronously; this polls for up to 100 rounds of 20
        // ms.
        for (int wait = 0; wait < 100 && ratio.isEnabled() != c.enabled; ++wait)
            runMessagesFor (20);
        EXPECT_EQ (ratio.isEnabled(), c.enabled) << "style " << (int) c.style;
    }
}

TEST (GateEditor, StyleHelpFollowsTheSelectedStyle)
{
    OpenGateEditor open;
    auto& styleBox = open.gateEditor.getPlates().styleBox;
    const char* helps[] { "Style Classic: hard gate, fully open or closed",
                          "Style Smooth: gentle expander, natural fades (Ratio sets how gentle)",
                          "Style Ducker: turns the signal down while the sidechain is loud" };

    // The indexes jump about so that each help text must follow the current choice rather than the
    // previous one.
    for (const auto index : { 2, 0, 1, 0 })
    {
        styleBox.setIndex (index);
        EXPECT_EQ (juce::roundToInt (open.processor.getGateParameters().style->getIndex()), index);
        EXPECT_EQ (styleBox.getProperties()["strakeHelp"].toString(), helps[index]);
    }
}

TEST (GateEditor, ListenKeyTogglesAsOneGestureAndRelightsFromAutomation)
{
    OpenGateEditor open;
    auto& key = open.gateEditor.getPlates().listenKey;
    auto& listen = *open.processor.getGateParameters().listen;
    auto& undo = open.processor.getUndoManager();
    undo.clearUndoHistory();
    GestureCounter gestures (listen);
    ASSERT_FALSE (key.isOn());

    // A mouse-down alone toggles the key, and it opens and closes exactly one gesture.
    key.mouseDown (mouseEventFor (key, { 15.0f, 15.0f }));
    EXPECT_TRUE (listen.get());
    EXPECT_TRUE (key.isOn());
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);

    key.mouseDown (mouseEventFor (key, { 15.0f, 15.0f }));
    EXPECT_FALSE (listen.get());
    EXPECT_FALSE (key.isOn());
    EXPECT_EQ (gestures.begun, 2);
    EXPECT_EQ (gestures.ended, 2);

    // Each press is undone separately; after both undos the history is empty.
    undo.undo();
    EXPECT_TRUE (listen.get()) << "each press is its own undo step";
    undo.undo();
    EXPECT_FALSE (listen.get());
    EXPECT_FALSE (undo.canUndo());

    // Automation arrives off the message thread; the key follows once the message loop runs.
    std::thread host ([&listen] { listen.setValueNotifyingHost (1.0f); });
    // The join ensures the value is set before the polling below starts.
    host.join();
    for (int wait = 0; wait < 100 && ! key.isOn(); ++wait)
        runMessagesFor (10);
    EXPECT_TRUE (key.isOn());
}

// The settings menu's Colour choice: stored in the plug-in state and shown by the plates.
TEST (GateEditor, FinishMenuStoresTheChoiceAndRepaintsThePlates)
{
    OpenGateEditor open;
    auto& editor = open.gateEditor;
    // A ValueTree copy shares its underlying data, so later reads here see the menu's writes.
    auto state = open.processor.getParameterTree().state;

    // Builds the settings menu the header offers, searches it recursively for an item with that
    // text and an action, and runs that action. It returns false when no such item exists, so the
    // ASSERT catches a renamed entry.
    const auto chooseFinish = [&editor] (const juce::String& name)
    {
        juce::PopupMenu menu;
        editor.getHeader().extraSettingsItems (menu);
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == name && it.getItem().action)
            {
                it.getItem().action();
                return true;
            }
        return false;
    };
    // Content point (22, 422) is panel point (22, 370), just inside the lower plate, which starts
    // at y 368.
    const auto plateSnapshot = [&editor] { return editor.getContent().createComponentSnapshot ({ 22, 422, 100, 12 }, true, 1.0f); };

    const auto purple = plateSnapshot();
    ASSERT_TRUE (chooseFinish ("Black"));
    EXPECT_EQ ((int) state.getProperty (strake::ids::umbraFinish), (int) strake::umbra::Finish::Black);
    const auto black = plateSnapshot();
    EXPECT_NE (purple.getPixelAt (50, 6), black.getPixelAt (50, 6)) << "the plates read the finish at paint time";

    ASSERT_TRUE (chooseFinish ("Purple"));
    EXPECT_EQ ((int) state.getProperty (strake::ids::umbraFinish), (int) strake::umbra::Finish::Purple);
    // Switching back must give the very pixel first drawn in purple.
    EXPECT_EQ (plateSnapshot().getPixelAt (50, 6), purple.getPixelAt (50, 6));
}

// Every help line the gate editor sets, against the texts it is meant to show, so a rename
// cannot change one unnoticed.
TEST (GateEditor, EveryHelpTextReadsAsIntended)
{
    OpenGateEditor open;
    auto& editor = open.gateEditor;
    auto& plates = editor.getPlates();
    struct Case
    {
        juce::Component& component;
        const char* help;
    };
    const Case cases[] = {
        { editor.getOutputKnob(), "Output: level after the gate" },
        { editor.getMixKnob(), "Mix: blends in the dry signal for parallel gating or a softer duck (time aligned)" },
        { editor.getBypassChip(), "Bypass: effect off, no clicks" },
        { editor.getDeltaChip(), "Delta: listen to what the effect adds or removes (wet minus dry)" },
        { plates.thresholdKnob, "Threshold: the gate opens above this level. Drag the dashed line on the screen too" },
        { plates.rangeKnob, "Range: how much the closed gate turns the signal down" },
        { plates.ratioKnob, "Ratio: expansion strength (Smooth style only)" },
        { plates.hysteresisKnob, "Hysteresis: closes this many dB below the threshold (the dotted CLOSE line). Stops chattering" },
        { plates.attackKnob, "Attack: how fast the gate opens (Ducker: how fast it ducks)" },
        { plates.holdKnob, "Hold: minimum time the gate stays open" },
        { plates.releaseKnob, "Release: how fast the gate closes (Ducker: how fast it recovers). All the way down = Auto release: "
                              "closes in about 40 ms after a short hit, up to about 0.6 s after a long open stretch (Ducker: after a long duck)" },
        { plates.lookaheadKnob, "Lookahead: opens just before the hit so transients aren't cut (adds latency). Drag or double-click to type" },
        { plates.scLowCutKnob, "SC Low Cut: ignore rumble and low drum bleed in the detector" },
        { plates.scHighCutKnob, "SC High Cut: ignore cymbal and hi-hat bleed in the detector" },
        { plates.extScSwitch, "Ext SC: key the gate from the external sidechain (inputs 3/4)" },
        { plates.listenKey, "Listen: hear the filtered sidechain while setting the filters" },
        { plates.styleBox, "Style Classic: hard gate, fully open or closed" },
        { editor.getScreen(), "History: input grey, output pearl, OPEN lit while the gate is open. Hover to read it. "
                              "Drag the dashed threshold or the dotted close line" },
    };
    // findHelp must match each text exactly. The style box is expected to show Classic's help on a
    // fresh editor.
    for (const auto& c : cases)
        EXPECT_EQ (strake::findHelp (&c.component), juce::String (c.help)) << c.help;
}

// A host restoring a state with another finish, from its own thread, while the editor is open.
TEST (GateEditor, AHostRestoreOfTheFinishReachesThePlates)
{
    OpenGateEditor open;
    // A fresh editor starts on the Purple finish.
    ASSERT_EQ (open.gateEditor.getShownFinish(), strake::umbra::Finish::Purple);

    juce::MemoryBlock saved;
    {
        // A second processor produces a saved state with the Black finish and is destroyed before
        // the restore.
        gate::GateProcessor other;
        other.getParameterTree().state.setProperty (strake::ids::umbraFinish, (int) strake::umbra::Finish::Black, nullptr);
        other.getStateInformation (saved);
    }
    // The restore runs on another thread, as a host may do.
    std::thread host ([&] { open.processor.setStateInformation (saved.getData(), (int) saved.getSize()); });
    host.join();

    for (int wait = 0; wait < 100 && open.gateEditor.getShownFinish() != strake::umbra::Finish::Black; ++wait)
        runMessagesFor (10);
    EXPECT_EQ (open.gateEditor.getShownFinish(), strake::umbra::Finish::Black);
}

// Plates, strip and knobs keep cached layers; after a finish change the editor must draw exactly
// as one opened with that finish, and after a change of scale as one opened at that scale.
TEST (GateEditor, CachedLayersFollowTheFinishAndTheScale)
{
    const auto render = [] (OpenGateEditor& open, float scale) {
        return open.editor->createComponentSnapshot (open.editor->getLocalBounds(), true, scale);
    };
    const auto differingPixels = [] (const juce::Image& a, const juce::Image& b) {
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y);
        return differing;
    };

    const auto showBlack = [] (OpenGateEditor& open) {
        open.processor.getParameterTree().state.setProperty (strake::ids::umbraFinish, (int) strake::umbra::Finish::Black, nullptr);
        // syncFinish is called directly, so the property change takes effect without waiting for a
        // message.
        open.gateEditor.syncFinish();
    };

    OpenGateEditor changed;
    // The render at 2.0 caches every layer in purple before the finish changes.
    render (changed, 2.0f); // every layer cached in purple
    showBlack (changed);
    OpenGateEditor black;
    showBlack (black);
    // Rendering at 1.0 after 2.0 also tests that the layers rebuild when the scale changes.
    for (const auto scale : { 2.0f, 1.0f })
    {
        const auto shown = render (changed, scale), fresh = render (black, scale);
        ASSERT_EQ (shown.getBounds(), fresh.getBounds());
        EXPECT_EQ (differingPixels (shown, fresh), 0) << scale;
    }
}

// A knob copying its layer covers what the plates leave out under it, and looks as drawn directly:
// only antialiased edges may round a step differently, since the layer has its own origin.
TEST (GateEditor, KnobLayersLookAsTheKnobsDrawnDirectly)
{
    OpenGateEditor layered, direct;
    auto& plates = direct.gateEditor.getPlates();
    // Clearing each knob's backdrop makes `direct` draw its knobs without their cached layers.
    for (auto* knob : { &plates.lookaheadKnob, &plates.thresholdKnob, &plates.rangeKnob, &plates.ratioKnob, &plates.hysteresisKnob,
                        &plates.attackKnob, &plates.holdKnob, &plates.releaseKnob, &plates.scLowCutKnob, &plates.scHighCutKnob,
                        &direct.gateEditor.getOutputKnob(), &direct.gateEditor.getMixKnob() })
        knob->backdrop = {};

    const auto a = layered.editor->createComponentSnapshot (layered.editor->getLocalBounds(), true, 2.0f);
    const auto b = direct.editor->createComponentSnapshot (direct.editor->getLocalBounds(), true, 2.0f);
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y);
    // At scale 2 the snapshot is 1640 × 1240, so fewer than 2033 pixels may differ.
    EXPECT_LT (differing, a.getWidth() * a.getHeight() / 1000) << "a knob's area is over 40,000 pixels";
}

namespace
{
// Counts what reaches the renderer, to see what a paint call skipped.
struct CountingContext : juce::LowLevelGraphicsSoftwareRenderer
{
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        ++images;
        LowLevelGraphicsSoftwareRenderer::drawImage (image, t);
    }
    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        ++glyphs;
        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        ++rectangles;
        LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
    }

    int images = 0, glyphs = 0, rectangles = 0;
};
} // namespace

// Each screen frame repaints the plot, which the plates' component overlaps; the plates then
// draw only what reaches into that area.
TEST (GateEditor, PlatesPaintOnlyWhatLiesInsideTheClip)
{
    OpenGateEditor open;
    auto& plates = open.gateEditor.getPlates();
    // The paint target matches the plates' size; only what each call sends to the renderer is
    // counted.
    juce::Image target (juce::Image::ARGB, plates.getWidth(), plates.getHeight(), true);

    struct Counts
    {
        int images, glyphs, rectangles;
    };
    const auto paintClippedTo = [&] (juce::Rectangle<int> area) {
        CountingContext context (target);
        juce::Graphics g (context);
        g.reduceClipRegion (area);
        plates.paint (g);
        return Counts { context.images, context.glyphs, context.rectangles };
    };

    // The first paint fills the cache, so the counts that follow measure drawing from it.
    paintClippedTo (plates.getLocalBounds()); // renders the cached plates
    const auto everything = paintClippedTo (plates.getLocalBounds());
    EXPECT_GE (everything.images, 2);
    EXPECT_GT (everything.glyphs, 0);
    EXPECT_GT (everything.rectangles, 0);

    // The clip is the plot area plus 2 on each side, the region each screen frame repaints.
    const auto frame = paintClippedTo (open.gateEditor.getScreen().getPlotArea().expanded (2));
    EXPECT_LE (frame.images, 1) << "at most the upper plate's shadow reaches into the plot";
    EXPECT_EQ (frame.glyphs, 0);
    EXPECT_EQ (frame.rectangles, 0);

    // A 30 by 14 area near the upper plate's top left, over the style caption: it should draw one
    // image plus glyphs.
    const auto styleCaption = paintClippedTo ({ plates.upperPlate.getX() + 50, plates.upperPlate.getY() + 18, 30, 14 });
    EXPECT_EQ (styleCaption.images, 1) << "the upper plate under it";
    EXPECT_GT (styleCaption.glyphs, 0);
}

// The save and rename prompt opens at the editor's interface size, centred on it.
TEST (GateEditor, ThePromptOpensAtTheInterfaceSize)
{
    OpenGateEditor open;
    open.gateEditor.setInterfaceScale (1.5f);
    // 820 × 1.5 = 1230.
    ASSERT_EQ (open.editor->getWidth(), 1230);

    auto& header = open.gateEditor.getHeader();
    header.showTextPrompt ("Save preset", "Night Gate", "Save", [] (const juce::String&) {});
    auto* prompt = header.getPrompt();
    ASSERT_NE (prompt, nullptr);
    auto& window = prompt->getWindow();
    EXPECT_FLOAT_EQ (prompt->getScale(), 1.5f);
    const auto shown = open.editor->getLocalArea (&window, window.getLocalBounds());
    EXPECT_NEAR ((float) shown.getWidth(), 1.5f * (float) window.getWidth(), 1.0f);
    // The window's centre is (1230/2, 930/2) = (615, 465), since the height is 620 × 1.5 = 930.
    EXPECT_NEAR ((float) shown.getCentreX(), 615.0f, 1.0f);
    EXPECT_NEAR ((float) shown.getCentreY(), 465.0f, 1.0f);

    // Dismisses the prompt and delivers the pending messages before the editor is torn down.
    window.exitModalState (0);
    deliverMessages();
}
