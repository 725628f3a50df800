/*
 * Tests the header bar on its own, inside a plain 820 by 620 parent, over a real gate processor
 * with the Umbra skin forced. The fixture builds the processor before the header, because the
 * header is constructed from it, and destroys them in the reverse order. It then clears the forced
 * skin and empties the user folder, so no test sees another's presets or settings. Tests mostly
 * call component handlers directly and call deliverMessages so queued updates land before each
 * check. Any test skips when no display is available.
 */
#include "editor/HeaderTestSupport.h"
#include "gate/GateProcessor.h"
#include "strake/editor/Fonts.h"
#include "strake/editor/HeaderBar.h"

#include <gtest/gtest.h>

#include <optional>

using namespace strake;
using namespace statefiles;

namespace
{
// The true argument makes the iterator descend into submenus. The first item whose text matches is
// returned, or null when none does. The pointer refers to an item held by the menu passed in.
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        if (items.getItem().text == text)
            return &items.getItem();
    return nullptr;
}

// Gives the texts of the ticked entries in the "Interface size" submenu. When the menu has no such
// item, or the item has no submenu, the result is an empty vector, the same as when nothing is
// ticked.
std::vector<juce::String> tickedSizes (const juce::PopupMenu& menu)
{
    std::vector<juce::String> ticked;
    const auto* sizes = findItem (menu, "Interface size");
    if (sizes != nullptr && sizes->subMenu != nullptr)
        for (juce::PopupMenu::MenuItemIterator items (*sizes->subMenu); items.next();)
            if (items.getItem().isTicked)
                ticked.push_back (items.getItem().text);
    return ticked;
}

struct Header : ::testing::Test
{
    void SetUp() override
    {
        // Skipping here happens before anything is built, so TearDown runs with null pointers;
        // resetting an empty unique_ptr does nothing.
        if (! hasDisplay())
            GTEST_SKIP() << "opens windows: needs a display";
        startWithEmptyUserFolder();
        // Pins the layout numbers below to Umbra. TearDown resets the forced skin so later tests
        // choose their own.
        forcedSkin() = Skin::Umbra;
        gate = std::make_unique<gate::GateProcessor>();
        // The browser and the prompts are parented to this component, and the placement checks are
        // measured against its 820 by 620 size.
        window.setSize (820, 620);
        header = std::make_unique<HeaderBar> (*gate, "Gate");
        window.addAndMakeVisible (*header);
        header->setBounds (0, 0, 820, 52);
    }

    void TearDown() override
    {
        // The header goes first because it was constructed with a reference to the processor.
        header.reset();
        gate.reset();
        forcedSkin().reset();
        startWithEmptyUserFolder();
    }

    // Sends a press and a release at (3, 3) straight to the component, with no hit testing. It
    // then delivers queued messages so that reactions such as an A/B switch are visible to the
    // next check.
    void click (juce::Component& c)
    {
        c.mouseDown (mouseEventFor (c, { 3.0f, 3.0f }));
        c.mouseUp (mouseEventFor (c, { 3.0f, 3.0f }));
        deliverMessages();
    }

    ScopedSkin skin { Skin::Umbra };
    std::unique_ptr<gate::GateProcessor> gate;
    juce::Component window;
    std::unique_ptr<HeaderBar> header;
};
} // namespace

TEST_F (Header, LayoutAt820)
{
    // The centre group runs from 245 to 575, which is 330 pixels wide, and (820 − 330) / 2 = 245,
    // so at this width it is centred. The settings button ends at 808, leaving a 12-pixel right
    // margin.
    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] = {
        { &header->getPreviousButton(), { 245, 8, 28, 34 } }, { &header->getPresetField(), { 277, 8, 238, 34 } },
        { &header->getNextButton(), { 519, 8, 28, 34 } },     { &header->getSaveButton(), { 547, 8, 28, 34 } },
        { &header->getUndoButton(), { 596, 8, 28, 34 } },     { &header->getRedoButton(), { 626, 8, 28, 34 } },
        { &header->getChipA(), { 670, 11, 30, 28 } },         { &header->getChipB(), { 704, 11, 30, 28 } },
        { &header->getCopyButton(), { 738, 8, 28, 34 } },     { &header->getSettingsButton(), { 778, 8, 30, 34 } },
    };
    for (const auto& [component, bounds] : cases)
        EXPECT_EQ (component->getBounds(), bounds) << component->getTitle();

    // Too narrow: the centre group keeps its offsets, the right group shrinks instead of overlapping.
    header->setSize (150, 52);
    // Centring the same 330-pixel group in 150 pixels gives (150 − 330) / 2 = −90. The group goes
    // off the left edge rather than shrinking.
    EXPECT_EQ (header->getPreviousButton().getX(), -90);
    // 150 − 12 − 30 = 108: the settings button keeps its width and its 12-pixel margin. The undo
    // button below is squeezed to zero width instead, and it never moves to a negative x.
    EXPECT_EQ (header->getSettingsButton().getBounds(), juce::Rectangle<int> (108, 8, 30, 34));
    EXPECT_EQ (header->getUndoButton().getWidth(), 0);
    EXPECT_GE (header->getUndoButton().getX(), 0);
}

TEST_F (Header, LightSkinKeepsTheCentreGroupClearOfUndo)
{
    ScopedSkin light (Skin::Instrument);
    header->setSize (768, 52); // the light skin's working width in an 820 editor
    EXPECT_EQ (header->getChipA().getWidth(), 40);
    // At 768, plain centring would push the centre group into the right group. The group is moved
    // left until exactly 8 pixels remain between the save button and undo.
    EXPECT_EQ (header->getSaveButton().getRight() + 8, header->getUndoButton().getX());
    EXPECT_EQ (header->getPreviousButton().getX(), 186);

    header->setSize (1000, 52);
    // 335 is (1000 − 330) / 2, the same centring that gives Umbra 245 at 820.
    EXPECT_EQ (header->getPreviousButton().getX(), 335) << "centred when there is room";
}

TEST_F (Header, PresetFieldOpensAndClosesTheBrowserUnderIt)
{
    auto& field = header->getPresetField();
    EXPECT_EQ (field.name, "Default");

    // A press on the field toggles the browser. The first press opens it as a child of the parent
    // window, not of the header.
    field.mouseDown (mouseEventFor (field, { 10.0f, 10.0f }));
    auto* browser = header->getBrowser();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getParentComponent(), &window);
    // 210 is (820 − 400) / 2, so the 400-wide panel is centred in the window. Its top edge, at 48,
    // overlaps the bottom of the 52-high header.
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (210, 48, 400, 430));

    field.mouseDown (mouseEventFor (field, { 10.0f, 10.0f }));
    EXPECT_EQ (header->getBrowser(), nullptr);
    // Closing removes the panel from the window, so only the header is left as a child.
    EXPECT_EQ (window.getNumChildComponents(), 1);

    // Small windows keep the panel inside and at least 220 high.
    window.setSize (300, 200);
    header->setSize (300, 52);
    // Opening with text fills the search in advance. The rows that follow are filtered by that
    // text.
    header->showPresetBrowser ("trance");
    ASSERT_NE (header->getBrowser(), nullptr);
    deliverMessages();
    // In the 300 by 200 window the panel's width is 300 − 2 × 8 = 284. Its height stays at the 220
    // minimum even though 200 − 48 leaves only 152.
    EXPECT_EQ (header->getBrowser()->getBounds(), juce::Rectangle<int> (8, 48, 284, 220));
    // The first row is a summary of how many presets match the search, not a preset.
    EXPECT_EQ (header->getBrowser()->getRows().front().text, "1 preset");
}

TEST_F (Header, OutsideClickClosesTheBrowserButTheFieldAndPanelDoNot)
{
    // Putting the window on the desktop gives it a peer, so the Pointer's clicks go through hit
    // testing and global mouse listeners, as the outside-click detection needs.
    OnDesktop shown (window);
    Pointer pointer (window);
    juce::Component elsewhere;
    window.addAndMakeVisible (elsewhere);
    // The strip at y 560 to 620 lies below the panel, which ends at 48 + 430 = 478, so a click on
    // it is outside both the field and the panel.
    elsewhere.setBounds (0, 560, 820, 60);

    pointer.click (header->getPresetField());
    ASSERT_NE (header->getBrowser(), nullptr);
    pointer.click (header->getBrowser()->getSearchBox());
    // (200, 425) is near the bottom edge of the 430-high panel, yet still inside it.
    pointer.click (*header->getBrowser(), { 200.0f, 425.0f });
    deliverMessages();
    ASSERT_NE (header->getBrowser(), nullptr);

    pointer.click (elsewhere);
    deliverMessages();
    EXPECT_EQ (header->getBrowser(), nullptr);
}

TEST_F (Header, LongNamesAreShortenedAndLeaveRoomForTheMark)
{
    const auto font = skinFont (14.0f, 1);
    const auto star = skinFont (15.0f, 3).getStringWidthFloat ("*") + 3.0f;
    // 238 is the preset field's width from the layout above; taking away 20, 12 and 4 leaves 202
    // pixels for the name. Each star costs its glyph width plus 3, and an edited name gives up
    // room for two.
    const auto textWidth = 238.0f - 20.0f - 12.0f - 4.0f;

    // A name that fits is returned unchanged, even with the room for the marks taken away.
    EXPECT_EQ (HeaderBar::PresetField::fitName ("Snare Gate", font, textWidth - 2.0f * star), "Snare Gate");
    // One long name has spaces to break at and the other is a single unbroken run. Both must be
    // cut the same way.
    for (const juce::String name : { juce::String::repeatedString ("Wide ", 20), juce::String::repeatedString ("W", 60) })
        for (auto edited : { false, true })
        {
            const auto available = textWidth - (edited ? 2.0f * star : 0.0f);
            const auto shown = HeaderBar::PresetField::fitName (name, font, available);
            EXPECT_TRUE (shown.endsWith ("...")) << shown;
            EXPECT_FALSE (shown.dropLastCharacters (3).endsWithChar (' ')) << shown;
            EXPECT_LE (font.getStringWidthFloat (shown), available) << shown;
            // A lower bound on the width: the cut name must come within two widths of "W" of the
            // available space, so fitName cannot trim much more than it needs to.
            EXPECT_GT (font.getStringWidthFloat (shown), available - 2.0f * font.getStringWidthFloat ("W")) << shown;
        }
}

TEST_F (Header, ChipsFollowSwitchesButNotCopies)
{
    auto& a = header->getChipA();
    auto& b = header->getChipB();
    EXPECT_TRUE (a.on);
    EXPECT_FALSE (b.on);
    // The lit chip starts fully lit instead of fading in.
    EXPECT_FLOAT_EQ (a.light.current, 1.0f) << "lit from the first frame";

    click (b);
    EXPECT_EQ (gate->getABCompare().getActive(), 1);
    EXPECT_FALSE (a.on);
    EXPECT_TRUE (b.on);

    click (b);
    // A second click on a chip that is already lit does not toggle back to A.
    EXPECT_TRUE (b.on) << "a click on the lit chip keeps its side";

    // Copying between sides leaves the active side, and so the lit chip, unchanged.
    click (header->getCopyButton());
    EXPECT_FALSE (a.on);
    EXPECT_TRUE (b.on);

    // A switch made on the processor, not through a chip, reaches the chips once messages are
    // delivered.
    gate->getABCompare().switchTo (0);
    deliverMessages();
    EXPECT_TRUE (a.on);
    EXPECT_FALSE (b.on);
}

TEST_F (Header, UndoIsUnavailableAtStartAndAfterAHostRestore)
{
    auto& undo = header->getUndoButton();
    auto& redo = header->getRedoButton();
    EXPECT_FALSE (undo.available);
    EXPECT_FALSE (redo.available);

    auto* threshold = gate->getParameterTree().getParameter ("threshold");
    const auto before = threshold->getValue();
    // A begin/end pair around the change makes it one undo step, as a knob drag does.
    threshold->beginChangeGesture();
    threshold->setValueNotifyingHost (0.2f);
    threshold->endChangeGesture();
    deliverMessages();
    EXPECT_TRUE (undo.available);

    click (undo);
    EXPECT_NEAR (threshold->getValue(), before, 1.0e-6f);
    EXPECT_TRUE (redo.available);
    click (redo);
    // Redo is only checked to within 1e-3 of 0.2, while undo must bring back the earlier value
    // almost exactly.
    EXPECT_NEAR (threshold->getValue(), 0.2f, 1.0e-3f);

    // The processor's own state is restored as a host would restore it. Afterwards the undo and
    // redo history are both gone.
    restore (*gate, blobOf (*gate));
    deliverMessages();
    EXPECT_FALSE (undo.available);
    EXPECT_FALSE (redo.available);
}

TEST_F (Header, SettingsMenuTicksTheStoredInterfaceSize)
{
    // A stored scale slightly off a listed size, by up to 0.02 in these cases, still ticks that
    // size. 1.03 and 2.5 tick nothing.
    const std::pair<float, std::vector<juce::String>> cases[] = {
        { 1.0f, { "100%" } }, { 1.019f, { "100%" } }, { 0.981f, { "100%" } }, { 1.03f, {} },
        { 0.75f, { "75%" } }, { 1.5f, { "150%" } },   { 1.98f, { "200%" } },  { 2.5f, {} },
    };
    for (const auto& [scale, ticked] : cases)
    {
        // The menu is rebuilt after each change, so it reads the scale stored on the processor at
        // build time.
        gate->setUiScale (scale);
        EXPECT_EQ (tickedSizes (header->buildSettingsMenu()), ticked) << scale;
    }

    float chosen = 0.0f;
    header->onInterfaceScale = [&] (float s) { chosen = s; };
    const auto menu = header->buildSettingsMenu();
    const auto* item = findItem (menu, "125%");
    ASSERT_NE (item, nullptr);
    // The item's action hands the chosen scale to onInterfaceScale. It does not set it on the
    // processor itself.
    item->action();
    EXPECT_FLOAT_EQ (chosen, 1.25f);
}

TEST_F (Header, SettingsMenuNamesTheEffectAndOffersSkinsOnlyWhenNotFixed)
{
    bool extraAsked = false;
    // Items added by this hook go between "Interface size" and "Load Default preset", as the
    // expected list below shows.
    header->extraSettingsItems = [&] (juce::PopupMenu& menu) {
        extraAsked = true;
        menu.addItem ("Finish", [] {});
    };

    const auto fixed = header->buildSettingsMenu();
    std::vector<juce::String> top;
    for (juce::PopupMenu::MenuItemIterator items (fixed); items.next();)
        top.push_back (items.getItem().text);
    // While the skin is forced, the top level has no "Skin" entry. The first entry names the
    // effect and its version.
    EXPECT_EQ (top, (std::vector<juce::String> { "Noise Gate  v1.0.12", "Interface size", "Finish", "Load Default preset" }));
    EXPECT_TRUE (extraAsked);

    // Once the forced skin is cleared, the menu offers the skin choices.
    forcedSkin().reset();
    std::optional<Skin> picked;
    header->onSkin = [&] (Skin s) { picked = s; };
    const auto free = header->buildSettingsMenu();
    ASSERT_NE (findItem (free, "Skin"), nullptr);
    EXPECT_TRUE (findItem (free, "Studio (dark)")->isTicked) << "Umbra is drawn dark";
    findItem (free, "Instrument (light)")->action();
    EXPECT_EQ (picked, Skin::Instrument);

    auto* threshold = gate->getParameterTree().getParameter ("threshold");
    threshold->setValueNotifyingHost (0.9f);
    // The action still works from a menu built before the threshold changed, and it puts the
    // parameter back to its default.
    findItem (free, "Load Default preset")->action();
    EXPECT_NEAR (threshold->getValue(), threshold->getDefaultValue(), 1.0e-6f);
}

TEST_F (Header, PromptRefusesBlankNamesAndIsDeletedAfterItCloses)
{
    int accepted = 0;
    juce::String received;
    header->showTextPrompt ("Save preset", "Old", "Save", [&] (const juce::String& name) {
        ++accepted;
        received = name;
    });
    auto* prompt = header->getPrompt();
    ASSERT_NE (prompt, nullptr);
    // The prompt window is parented to the same window as the header, not placed on the desktop.
    EXPECT_EQ (prompt->getWindow().getParentComponent(), &window);
    EXPECT_EQ (prompt->getEditor().getText(), "Old");
    // The starting text is fully selected, so typing replaces it.
    EXPECT_EQ (prompt->getEditor().getHighlightedText(), "Old");

    prompt->getEditor().setText ("   ");
    // A modal result of 1 accepts and 0 cancels. A name made only of spaces is refused silently,
    // and the prompt is deleted anyway.
    prompt->getWindow().exitModalState (1);
    deliverMessages();
    EXPECT_EQ (accepted, 0);
    EXPECT_EQ (header->getPrompt(), nullptr);

    header->showTextPrompt ("Save preset", "", "Save", [&] (const juce::String& name) {
        ++accepted;
        received = name;
    });
    header->getPrompt()->getEditor().setText ("  Night Gate ");
    header->getPrompt()->getWindow().exitModalState (0);
    deliverMessages();
    EXPECT_EQ (accepted, 0) << "Cancel";

    header->showTextPrompt ("Save preset", "", "Save", [&] (const juce::String& name) {
        ++accepted;
        received = name;
    });
    auto* replaced = header->getPrompt();
    // Opening a second prompt replaces the first. Only the newest callback runs, and the accepted
    // name arrives with its surrounding spaces trimmed.
    header->showTextPrompt ("Rename preset", "x", "Rename", [&] (const juce::String& name) {
        ++accepted;
        received = "rename " + name;
    });
    EXPECT_NE (header->getPrompt(), replaced);
    header->getPrompt()->getEditor().setText ("  Night Gate ");
    header->getPrompt()->getWindow().exitModalState (1);
    deliverMessages();
    EXPECT_EQ (accepted, 1);
    EXPECT_EQ (received, "rename Night Gate");
}

TEST_F (Header, PromptRefusesReservedNamesWithTheReason)
{
    int accepted = 0;
    header->showTextPrompt ("Save preset", "", "Save", [&] (const juce::String&) { ++accepted; });
    auto* prompt = header->getPrompt();

    for (const auto* reserved : { "Init", "Default" })
    {
        prompt->getEditor().setText (reserved);
        prompt->getWindow().exitModalState (1);
        deliverMessages();
        // The reserved name keeps the same prompt object alive and modal. The loop and the final
        // accept reuse the prompt pointer, so a failure here must stop the test.
        ASSERT_EQ (header->getPrompt(), prompt);
        EXPECT_TRUE (prompt->getWindow().isCurrentlyModal (false));
        EXPECT_TRUE (prompt->getRefusal().containsIgnoreCase ("choose another name")) << reserved;
        EXPECT_EQ (accepted, 0);
    }

    prompt->getEditor().setText ("Mine");
    prompt->getWindow().exitModalState (1);
    deliverMessages();
    EXPECT_EQ (accepted, 1);
    EXPECT_EQ (header->getPrompt(), nullptr);
}

TEST_F (Header, EditedMarkIsPolled)
{
    auto& field = header->getPresetField();
    EXPECT_FALSE (field.edited);
    gate->getParameterTree().getParameter ("threshold")->setValueNotifyingHost (0.9f);
    // The edited mark is polled, not pushed, so the message loop has to run long enough for a
    // poll.
    runMessagesFor (400);
    EXPECT_TRUE (field.edited);
}

TEST_F (Header, UmbraDrawsTheLogoAtFullStrength)
{
    const auto image = header->createComponentSnapshot (header->getLocalBounds(), true, 1.0f);
    float brightest = 0.0f;
    // Scans the area from x 12 to 57 and y 8 to 41 of the snapshot for its brightest pixel.
    for (int y = 8; y < 42; ++y)
        for (int x = 12; x < 58; ++x)
            brightest = juce::jmax (brightest, image.getPixelAt (x, y).getBrightness());
    EXPECT_GT (brightest, 0.8f) << "the white letter of the logo";
}
