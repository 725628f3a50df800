/*
 * Checks the editor shell through TestProduct and TestEditor. The editor opens at the stored
 * uiScale, fits its fixed 820 x 620 content into any window with letterboxing, corrects host sizes
 * to the aspect ratio on settle and nudges a drifting host. It also freezes the render scale
 * during a live resize, wires the chips to the processor, shares one LookAndFeel among open
 * editors and stores the chosen skin. The fixture forces the Umbra skin and, in TearDown, clears
 * the forced skin and resets the palette, since both outlast a single test. The EnableWhen test at
 * the end stands alone.
 */
#include "editor/EditorTestSupport.h"
#include "strake/editor/EnableWhen.h"

#include "strake/processor/SettingsStore.h"

#include <gtest/gtest.h>

using namespace strake;

namespace
{
float storedScale (TestProduct& product)
{
    // -1 signals that no uiScale property is stored.
    return (float) product.getParameterTree().state.getProperty ("uiScale", -1.0f);
}

// Counts size changes, so a nudge (two changes that end where they began) is visible.
struct ResizeCounter : juce::ComponentListener
{
    // Registers itself at construction and removes itself in the destructor, so it never outlives
    // its registration. Only resizes are counted, not moves.
    explicit ResizeCounter (juce::Component& c) : component (c) { component.addComponentListener (this); }
    ~ResizeCounter() override { component.removeComponentListener (this); }
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override { count += wasResized ? 1 : 0; }

    juce::Component& component;
    int count = 0;
};
} // namespace

// Layout numbers below are for the full-bleed skins; the light skin insets everything in its frame.
class StrakeEditorTest : public ::testing::Test
{
protected:
    void SetUp() override { forcedSkin() = Skin::Umbra; }
    void TearDown() override
    {
        forcedSkin().reset();
        palette() = Palette::firstUse();
    }
};

TEST_F (StrakeEditorTest, OpensAtTheStoredScaleClamped)
{
    // Sizes are 820 x 620 times the scale, clamped: 5.0 opens at 3.0 (2460 x 1860) and 0.1 at 0.6
    // (492 x 372).
    const std::tuple<float, int, int> cases[] = { { 1.0f, 820, 620 }, { 1.5f, 1230, 930 }, { 5.0f, 2460, 1860 }, { 0.1f, 492, 372 } };
    for (const auto& [scale, width, height] : cases)
    {
        TestProduct product;
        product.getParameterTree().state.setProperty ("uiScale", scale, nullptr);
        TestEditor editor (product);
        EXPECT_EQ (editor.getWidth(), width) << scale;
        EXPECT_EQ (editor.getHeight(), height) << scale;
    }

    // With no stored scale, the editor opens at 1.0.
    TestProduct fresh;
    TestEditor editor (fresh);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 820, 620));
}

TEST_F (StrakeEditorTest, ContentIsScaledAndLetterboxed)
{
    struct Case { int width, height; float scale, dx, dy; };
    // The scale is the smaller of width/820 and height/620, and the leftover is split evenly. At
    // 1000 x 620 that is (1000 - 820) / 2 = 90. At 1001 the 90.5 becomes 90, a whole-pixel offset.
    const Case cases[] = { { 820, 620, 1.0f, 0, 0 }, { 1640, 1240, 2.0f, 0, 0 },
                           { 1000, 620, 1.0f, 90, 0 }, { 820, 1000, 1.0f, 0, 190 }, { 1001, 620, 1.0f, 90, 0 } };
    TestProduct product;
    TestEditor editor (product);
    for (const auto& c : cases)
    {
        editor.setSize (c.width, c.height);
        const auto t = editor.getContent().getTransform();
        EXPECT_FLOAT_EQ (t.mat00, c.scale);
        EXPECT_FLOAT_EQ (t.mat11, c.scale);
        EXPECT_FLOAT_EQ (t.mat02, c.dx) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ (t.mat12, c.dy) << c.width << " x " << c.height;
        // Each new size is written back as uiScale.
        EXPECT_FLOAT_EQ (storedScale (product), c.scale);
    }
    EXPECT_EQ (editor.getContent().getBounds(), juce::Rectangle<int> (0, 0, 820, 620));
}

TEST_F (StrakeEditorTest, ContentReservesHeaderAndFooter)
{
    TestProduct product;
    TestEditor editor (product);
    // The footer takes the bottom 32 px and the header the top 52. The body is what lies between.
    EXPECT_EQ (editor.getFooter().getBounds(), juce::Rectangle<int> (0, 588, 820, 32));
    EXPECT_EQ (editor.bodyArea, juce::Rectangle<int> (0, 52, 820, 536));
    EXPECT_EQ (editor.getBypassChip().getBounds().getX(), 716);
    EXPECT_EQ (editor.getDeltaChip().getBounds().getX(), 624);
    EXPECT_EQ (editor.getMatchChip().getBounds().getX(), 512);
}

TEST_F (StrakeEditorTest, SettleCorrectsAHostSizeToTheAspectRatio)
{
    TestProduct product;
    TestEditor editor (product);

    // A change of 180 in width and none in height makes width lead. The new height is 1000 * 620 /
    // 820 = 756.1, which becomes 756.
    editor.setSize (1000, 620);
    editor.settleResize();
    EXPECT_EQ (editor.getBounds().getWidth(), 1000);
    EXPECT_EQ (editor.getHeight(), 756) << "the width changed more, so it leads";

    // A size that already matches the ratio is left alone.
    editor.settleResize();
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1000, 756));

    editor.setSize (1000, 900);
    editor.settleResize();
    // The height moved 144 and the width not at all, so height leads: 900 * 820 / 620 = 1190.3
    // becomes 1190.
    EXPECT_EQ (editor.getWidth(), 1190) << "now the height changed more";
    EXPECT_EQ (editor.getHeight(), 900);
}

TEST_F (StrakeEditorTest, SettleToleratesSmallAspectErrorsAndNeverCorrectsTwice)
{
    // Errors up to about two pixels pass. 820 x 616 (ideal width 814.7) and 826 x 620 (ideal
    // height 624.5) are corrected.
    const std::tuple<int, int, bool> cases[] = { { 820, 618, false }, { 822, 620, false }, { 820, 616, true }, { 826, 620, true } };
    for (const auto& [width, height, corrected] : cases)
    {
        TestProduct product;
        TestEditor editor (product);
        editor.setSize (width, height);
        editor.settleResize();
        EXPECT_EQ (editor.getWidth() != width || editor.getHeight() != height, corrected) << width << " x " << height;
    }

    // A host that insists on its size keeps it: the same size is not corrected again.
    TestProduct product;
    TestEditor editor (product);
    juce::Component host;
    host.setSize (1000, 620);
    host.addAndMakeVisible (editor);
    editor.setSize (1000, 620);
    editor.settleResize();
    EXPECT_EQ (editor.getHeight(), 756);
    // The host kept 1000 x 620, so the next settle takes the host's size rather than correcting
    // again, and a third settle keeps it.
    editor.settleResize();
    EXPECT_EQ (editor.getBounds(), host.getLocalBounds()) << "the refused correction falls back to the host's size";
    editor.settleResize();
    EXPECT_EQ (editor.getBounds(), host.getLocalBounds());
}

TEST_F (StrakeEditorTest, NudgesTheHostOnlyWhenItsWindowDriftsByMoreThanTwoPixels)
{
    TestProduct product;
    TestEditor editor (product);
    juce::Component host;
    host.addAndMakeVisible (editor);
    ResizeCounter resizes (editor);

    // Drift is measured from 820 x 620. 2 px (822 x 622) is ignored, 3 px (823 or 617) nudges with
    // two resizes, and the same size again is not nudged twice.
    const std::tuple<int, int, int> steps[] = { { 822, 622, 0 }, { 823, 620, 2 }, { 823, 620, 0 }, { 820, 617, 2 }, { 820, 620, 0 } };
    for (const auto& [width, height, expected] : steps)
    {
        host.setSize (width, height);
        resizes.count = 0;
        editor.checkHostSize();
        EXPECT_EQ (resizes.count, expected) << width << " x " << height;
        // A nudge resizes away and back, so the editor always ends at its own size.
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 820, 620));
    }
}

TEST_F (StrakeEditorTest, RenderScaleFreezesDuringALiveResize)
{
    TestProduct product;
    TestEditor editor (product);
    juce::Component cached;
    editor.getContent().addAndMakeVisible (cached);

    juce::Image image (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    // The graphics transform scales by 2, which lies inside the 1..4 range passed in.
    EXPECT_FLOAT_EQ (renderScaleFor (g, cached, 1.0f, 4.0f), 2.0f);

    editor.setSize (1000, 756);
    EXPECT_TRUE (editor.isLiveResizing());
    g.addTransform (juce::AffineTransform::scale (1.5f));
    // During a live resize the scale stays at the frozen 2.0 even though the transform now gives
    // 3.0. A lower limit of 2.5 still raises it.
    EXPECT_FLOAT_EQ (renderScaleFor (g, cached, 1.0f, 4.0f), 2.0f);
    EXPECT_FLOAT_EQ (renderScaleFor (g, cached, 2.5f, 4.0f), 2.5f) << "clamped again for each caller";

    editor.settleResize();
    EXPECT_FALSE (editor.isLiveResizing());
    // After settling, the current transform, 2 * 1.5 = 3.0, is used again.
    EXPECT_FLOAT_EQ (renderScaleFor (g, cached, 1.0f, 4.0f), 3.0f);

    juce::Component loose;
    // A component outside the editor is not frozen. It gets the current 3.0, clamped to its upper
    // limit of 2.
    EXPECT_FLOAT_EQ (renderScaleFor (g, loose, 1.0f, 2.0f), 2.0f);
}

TEST_F (StrakeEditorTest, MatchLabelRoundsToHalfDecibels)
{
    // Gains round to the nearest 0.5 dB, and positive values get a plus sign. 12.74 gives 12.5,
    // -0.24 gives 0.0 with no sign, and -0.26 gives -0.5.
    const std::pair<float, const char*> cases[] = { { -0.24f, "Match 0.0" }, { -0.26f, "Match -0.5" }, { 1.3f, "Match +1.5" },
                                                     { -3.1f, "Match -3.0" }, { 0.0f, "Match 0.0" }, { 12.74f, "Match +12.5" } };
    for (const auto& [gain, label] : cases)
        EXPECT_EQ (StrakeEditor::matchLabelFor (gain), juce::String (label)) << gain;
}

TEST_F (StrakeEditorTest, ChipsDriveTheProcessor)
{
    TestProduct product;
    TestEditor editor (product);
    auto& bypass = *product.getBypassParameter();

    editor.getDeltaChip().toggle();
    EXPECT_TRUE (product.isDeltaOn());
    editor.getBypassChip().toggle();
    EXPECT_EQ (bypass.getValue(), 1.0f);
    editor.getBypassChip().toggle();

    editor.getMatchChip().toggle();
    EXPECT_TRUE (product.isMatchOn());
    EXPECT_EQ (editor.getMatchChip().label, StrakeEditor::matchLabelFor (product.getMatchGainDb()));

    // Alt-click on Bypass starts the loudness-matched compare, which the Match chip shows at once.
    product.setMatch (false);
    // syncChips pulls the processor's flags, so the Match chip shows off with its bare label.
    editor.syncChips();
    EXPECT_FALSE (editor.getMatchChip().on);
    EXPECT_EQ (editor.getMatchChip().label, "Match");
    editor.getBypassChip().mouseUp (mouseEventFor (editor.getBypassChip(), { 5.0f, 5.0f }, juce::ModifierKeys::altModifier));
    EXPECT_TRUE (product.isMatchOn());
    EXPECT_TRUE (editor.getMatchChip().on);
    EXPECT_TRUE (editor.getMatchChip().label.startsWith ("Match "));
    // A second alt-click ends the compare and leaves bypass off.
    editor.getBypassChip().mouseUp (mouseEventFor (editor.getBypassChip(), { 5.0f, 5.0f }, juce::ModifierKeys::altModifier));
    EXPECT_FALSE (editor.getMatchChip().on);
    EXPECT_EQ (bypass.getValue(), 0.0f);
}

TEST_F (StrakeEditorTest, ChipsStartFromTheProcessorFlags)
{
    TestProduct product;
    product.setDelta (true);
    TestEditor editor (product);
    EXPECT_TRUE (editor.getDeltaChip().on);
    // Its light starts at 0, so the chip fades in rather than appearing fully lit.
    EXPECT_EQ (editor.getDeltaChip().light.current, 0.0f) << "a chip that starts on eases in";
    EXPECT_FALSE (editor.getMatchChip().on);
}

TEST_F (StrakeEditorTest, SharedLookAndFeelLivesUntilTheLastEditorCloses)
{
    const auto isShared = [] { return dynamic_cast<strake::LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr; };
    TestProduct product;
    auto first = std::make_unique<TestEditor> (product);
    auto second = std::make_unique<TestEditor> (product);
    // Both editors use the same LookAndFeel, and it stays the default until the last one goes.
    EXPECT_EQ (&first->getLookAndFeel(), &second->getLookAndFeel());
    EXPECT_EQ (StrakeEditor::getOpenEditorCount(), 2);

    first.reset();
    EXPECT_TRUE (isShared());
    second.reset();
    EXPECT_FALSE (isShared());
    EXPECT_EQ (StrakeEditor::getOpenEditorCount(), 0);
}

TEST_F (StrakeEditorTest, ChosenSkinIsStoredAndForcedSkinWins)
{
    auto& settings = settingsStore();
    const auto before = settings.getValue ("skin");
    settings.setValue ("skin", "dark");
    const auto stored = [&] { return settings.getValue ("skin"); };

    // With nothing forced and "dark" stored, the editor opens in the Studio palette.
    forcedSkin().reset();
    TestProduct product;
    {
        TestEditor editor (product);
        EXPECT_EQ (palette().skin, Skin::Studio);
        editor.chooseSkin (Skin::Instrument);
        EXPECT_EQ (stored(), "instrument");
        // chooseSkin writes the setting and saves it at once.
        EXPECT_FALSE (settings.needsToBeSaved()) << "saved at once";
        EXPECT_EQ (palette().skin, Skin::Instrument);
        EXPECT_EQ (editor.getFooter().getBounds(), juce::Rectangle<int> (26, 568, 768, 32)) << "inside the Instrument frame";

        // While a skin is forced, choosing another neither stores it nor changes the palette.
        forcedSkin() = Skin::Umbra;
        editor.chooseSkin (Skin::Studio);
        EXPECT_EQ (stored(), "dark");
        EXPECT_EQ (palette().skin, Skin::Umbra);
    }
    // Puts the user's stored skin back.
    settings.setValue ("skin", before);
}

TEST_F (StrakeEditorTest, OpeningGivesNoControlTheFocus)
{
    TestProduct product;
    TestEditor editor (product);
    auto traverser = editor.createKeyboardFocusTraverser();
    // No component is picked as the default focus, so opening does not put the focus on any
    // control.
    EXPECT_EQ (traverser->getDefaultComponent (&editor), nullptr);
}

TEST (EnableWhen, AppliesTheConditionAtOnce)
{
    juce::Component a, b;
    bool condition = false;
    {
        // The rule disables both targets at construction, and they stay disabled after it goes out
        // of scope.
        EnableWhen rule ([&] { return condition; }, { &a, &b });
        EXPECT_FALSE (a.isEnabled());
        EXPECT_FALSE (b.isEnabled());
    }
    condition = true;
    // The second rule enables only its own target.
    EnableWhen rule ([&] { return condition; }, { &a });
    EXPECT_TRUE (a.isEnabled());
    EXPECT_FALSE (b.isEnabled()) << "only its own targets";

    // An empty target list is accepted.
    EnableWhen empty ([] { return false; }, {});
}
