/*
 * Tests FooterBar's layout and help text. The fixture puts a 32-pixel footer along the bottom of a
 * content component of the given width, then adds three items of 96, 84 and 104 pixels. The tests
 * check how the items line up from the right, the text box left over to their left, help taken
 * from the hovered component or its nearest ancestor that has help, and how planText chooses
 * between the default hint, the short hint and wrapping.
 */
#include "editor/EditorTestSupport.h"
#include "strake/editor/Fonts.h"
#include "strake/editor/FooterBar.h"
#include "strake/editor/Help.h"

#include <gtest/gtest.h>

using namespace strake;

namespace
{
struct FooterFixture
{
    FooterFixture (int width)
    {
        content.setBounds (0, 0, width, 620);
        content.addAndMakeVisible (footer);
        footer.setBounds (0, 588, width, 32);
        for (auto& [item, itemWidth] : { std::pair { &bypass, 96 }, { &delta, 84 }, { &match, 104 } })
            footer.addItem (*item, itemWidth);
    }

    juce::Component content;
    FooterBar footer { content };
    juce::Component bypass, delta, match;
};
} // namespace

TEST (FooterBar, ItemsStandRightAlignedFirstAddedRightmost)
{
    FooterFixture f (820);
    // Worked layout: 820 - 8 - 96 = 716, then 716 - 8 - 84 = 624, then 624 - 8 - 104 = 512. That
    // is an 8 px right margin, 8 px gaps, and items 22 high at y 6.
    EXPECT_EQ (f.bypass.getBounds(), juce::Rectangle<int> (716, 6, 96, 22));
    EXPECT_EQ (f.delta.getBounds(), juce::Rectangle<int> (624, 6, 84, 22));
    EXPECT_EQ (f.match.getBounds(), juce::Rectangle<int> (512, 6, 104, 22));
}

TEST (FooterBar, TextBoxEndsBeforeTheLeftmostVisibleItem)
{
    FooterFixture f (820);
    // The box runs from x 14 to 500, which is the leftmost item's 512 minus 12 px.
    EXPECT_EQ (f.footer.getTextBox(), juce::Rectangle<int> (14, 2, 486, 30));

    f.match.setVisible (false);
    // With match hidden the box ends at 612, which is 624 - 12.
    EXPECT_EQ (f.footer.getTextBox(), juce::Rectangle<int> (14, 2, 598, 30));

    f.delta.setVisible (false);
    f.bypass.setVisible (false);
    // With no visible items, only the 14 px margins on each side are left.
    EXPECT_EQ (f.footer.getTextBox().getWidth(), 820 - 28);

    f.footer.setSize (118, 32);
    // 118 - 28 = 90. One pixel narrower leaves 89, which gives an empty box, so 90 is the
    // narrowest box kept.
    EXPECT_EQ (f.footer.getTextBox().getWidth(), 90);
    f.footer.setSize (117, 32);
    EXPECT_TRUE (f.footer.getTextBox().isEmpty());
}

TEST (FooterBar, ShowsTheHelpOfTheNearestAncestorAndClearsOnExit)
{
    FooterFixture f (820);
    juce::Component knob, knobPart, bare;
    f.content.addAndMakeVisible (knob);
    knob.addAndMakeVisible (knobPart);
    f.content.addAndMakeVisible (bare);
    setHelp (knob, "Threshold: the gate opens above this level");

    // knobPart has no help of its own, so the footer shows its parent knob's help.
    f.footer.mouseEnter (mouseEventFor (knobPart, {}));
    EXPECT_EQ (f.footer.getCurrentHelp(), "Threshold: the gate opens above this level");
    EXPECT_EQ (knob.getDescription(), "Threshold: the gate opens above this level");

    // bare and its ancestors have no help, so moving onto it clears the text.
    f.footer.mouseMove (mouseEventFor (bare, {}));
    EXPECT_TRUE (f.footer.getCurrentHelp().isEmpty());

    f.footer.mouseEnter (mouseEventFor (knob, {}));
    f.footer.mouseExit (mouseEventFor (knob, {}));
    EXPECT_TRUE (f.footer.getCurrentHelp().isEmpty());
}

TEST (FooterBar, LongTextsShortenTheHintOrWrapSmaller)
{
    ScopedSkin skin (Skin::Umbra);
    FooterFixture f (820);
    // The default hint's width in the Umbra font at size 12, rounded up.
    const auto hintWidth = (int) std::ceil (umbraFont (12.0f, 0).getStringWidthFloat (FooterBar::defaultHint));

    const auto roomy = f.footer.planText (hintWidth);
    EXPECT_EQ (roomy.text, FooterBar::defaultHint);
    EXPECT_FALSE (roomy.wraps);
    EXPECT_FLOAT_EQ (roomy.font.getHeight(), 12.5f) << "Inter's smallest size";

    // One pixel too narrow for the default hint switches to the short hint, still on one line.
    const auto tight = f.footer.planText (hintWidth - 1);
    EXPECT_EQ (tight.text, FooterBar::shortHint);
    EXPECT_FALSE (tight.wraps);

    juce::Component release;
    f.content.addAndMakeVisible (release);
    setHelp (release, "Release: how fast the gate closes (Ducker: how fast it recovers). All the way down = Auto release");
    f.footer.mouseEnter (mouseEventFor (release, {}));
    // At 300 px the long release help wraps. At 2000 px it fits on one line.
    const auto wrapped = f.footer.planText (300);
    EXPECT_TRUE (wrapped.wraps);
    EXPECT_EQ (wrapped.text, f.footer.getCurrentHelp());
    EXPECT_FALSE (f.footer.planText (2000).wraps);
}
