/*
 * Checks the output meter strip end to end. A block of samples goes into a LevelMeterSource, and
 * advanceFrame turns it into per-channel level, hold and clip state plus one highest peak. The
 * tests read that state back through channel(), readoutText(), the layout rectangles, the
 * accessibility handler and a rendered snapshot. Each test builds a fresh Strip, so no peak or
 * latch carries over, and each calls feed before advanceFrame so the block is there to be read. A
 * click, the press action or resetPeaks clears the latched peak and lamps.
 */
#include "editor/EditorTestSupport.h"
#include "gate/GateProcessor.h"
#include "strake/editor/Knob.h"
#include "strake/umbra/OutputStrip.h"

#include <gtest/gtest.h>

#include <cmath>

using strake::LevelMeterSource;
using strake::umbra::OutputStrip;

namespace
{
// Converts decibels to linear amplitude as 10^(db/20): -6 dB gives about 0.501 and -20 dB gives
// 0.1.
float gainFor (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

// One block whose channels peak at the given gains.
void feed (LevelMeterSource& source, std::initializer_list<float> peaks)
{
    // The braces zero both 32-sample channels. Only sample 7 of each listed channel is set, and it
    // is negated, so the expected dB values only hold if the meter reads magnitude rather than
    // signed value.
    float samples[2][32] {};
    const float* channels[2] { samples[0], samples[1] };
    // c ends as the number of peaks given, so one peak makes a one-channel block, which the mono
    // test relies on. The buffer holds at most two.
    int c = 0;
    for (auto peak : peaks)
        samples[c++][7] = -peak;
    source.addBlock (channels, c, 32);
}

// source is declared before strip because strip is built with a reference to it, and members are
// initialised in declaration order. The 76 x 500 size is the one every rectangle below is worked
// out for.
struct Strip
{
    Strip() { strip.setSize (76, 500); }

    LevelMeterSource source;
    // No knobs, and the title "Peak", which the accessibility handler reports.
    OutputStrip strip { source, {}, "Peak" };
};

// All four edges are compared with a small tolerance because the layout comes from fractional
// proportions.
void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3f);
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3f);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-3f);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-3f);
}

const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");
} // namespace

// A 1.0 sample is 0 dB, so channel 0 clips and the readout shows "0.0". Channel 1 at 0.5 (about -6
// dB) stays dark.
TEST (OutputStrip, FullScaleLightsTheLampAndTurnsTheReadoutRedUntilAClick)
{
    Strip s;
    feed (s.source, { 1.0f, 0.5f });
    s.strip.advanceFrame (1.0 / 60.0);
    EXPECT_TRUE (s.strip.channel (0).clip);
    EXPECT_FALSE (s.strip.channel (1).clip);
    EXPECT_EQ (s.strip.readoutText(), "0.0");
    EXPECT_GE (s.strip.getHighestPeak(), OutputStrip::clipDb);

    // 600 frames of 0.1 s is a full minute with no new signal, long after the bars have fallen.
    for (int frame = 0; frame < 600; ++frame)
        s.strip.advanceFrame (0.1);
    EXPECT_TRUE (s.strip.channel (0).clip) << "the lamp latches";
    EXPECT_EQ (s.strip.readoutText(), "0.0");

    // The click point lies inside the strip. After it, the readout falls back to "-", the same
    // text shown for no signal.
    s.strip.mouseDown (mouseEventFor (s.strip, { 30.0f, 200.0f }));
    EXPECT_FALSE (s.strip.channel (0).clip);
    EXPECT_EQ (s.strip.readoutText(), "-");
}

TEST (OutputStrip, MonoSourceDrivesBothBarsAndLamps)
{
    Strip s;
    feed (s.source, { 1.0f });
    s.strip.advanceFrame (1.0 / 60.0);
    for (int c = 0; c < 2; ++c)
    {
        // The single channel's 0 dB peak appears on both bars and both lamps.
        EXPECT_FLOAT_EQ (s.strip.channel (c).level, 0.0f) << c;
        EXPECT_TRUE (s.strip.channel (c).clip) << c;
    }
}

TEST (OutputStrip, BarsFallFifteenDecibelsPerSecondAndHoldsWaitOneAndAHalfSeconds)
{
    Strip s;
    // At the 15 dB/s fall rate, each 0.125 s frame drops the bar by 1.875 dB.
    const auto frameTime = 0.125; // exact in binary, so 1.5 s is exactly twelve frames
    feed (s.source, { gainFor (-6.0f), gainFor (-20.0f) });
    // The first frame takes the peak with no fall yet, so the levels match the fed gains exactly.
    s.strip.advanceFrame (frameTime);
    EXPECT_NEAR (s.strip.channel (0).level, -6.0f, 1.0e-4f);
    EXPECT_NEAR (s.strip.channel (1).level, -20.0f, 1.0e-4f);

    for (int frame = 1; frame <= 12; ++frame)
    {
        s.strip.advanceFrame (frameTime);
        // After frame k the bar sits at -6 - 1.875k; frame 4, for example, gives -13.5 dB. The
        // hold stays at -6 through frame 12, which is exactly 1.5 s.
        EXPECT_NEAR (s.strip.channel (0).level, -6.0f - 1.875f * (float) frame, 1.0e-3f) << frame;
        EXPECT_NEAR (s.strip.channel (0).hold, -6.0f, 1.0e-4f) << "held at frame " << frame;
    }
    s.strip.advanceFrame (frameTime);
    // On frame 13 the hold time has passed, so the hold marker snaps to the falling bar.
    EXPECT_NEAR (s.strip.channel (0).level, -6.0f - 1.875f * 13.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (s.strip.channel (0).hold, s.strip.channel (0).level) << "dropped to the bar after 1.5 s";

    for (int frame = 0; frame < 100; ++frame)
        s.strip.advanceFrame (frameTime);
    // Exact equality shows the fall stops at floorDb. 113 frames would otherwise fall about 212
    // dB.
    EXPECT_EQ (s.strip.channel (0).level, OutputStrip::floorDb);
    EXPECT_NEAR (s.strip.getHighestPeak(), -6.0f, 1.0e-4f) << "the readout keeps the highest peak";
}

TEST (OutputStrip, ReadoutShowsADashAtMinusOneHundredAndATypographicMinusAbove)
{
    // Channel 1 is silent in every case, so the readout follows channel 0. -100.05 is below the
    // cutoff and shows "-". -3.04 rounds to "3.0" after the minus prefix. -0.03 rounds to "0.0"
    // with no prefix. Positive values carry no plus sign.
    const struct
    {
        float db;
        juce::String expected;
    } cases[] = {
        { -100.05f, "-" },
        { -99.9f, minus + "99.9" },
        { -3.04f, minus + "3.0" },
        { -0.03f, "0.0" },
        { 2.5f, "2.5" },
    };
    for (const auto& c : cases)
    {
        Strip s;
        feed (s.source, { gainFor (c.db), 0.0f });
        s.strip.advanceFrame (1.0 / 60.0);
        EXPECT_EQ (s.strip.readoutText(), c.expected) << c.db;
    }
}

TEST (OutputStrip, ScaleMarksFollowTheMeterHeight)
{
    // Heights are judged in design pixels, here height / 0.8. That is why 208 (exactly 260) still
    // gets 5 marks, 230 (287.5) gets 8, and 240.1 (just over 300) gets 10.
    EXPECT_EQ (OutputStrip::scaleMarksFor (270.0f).size(), 10u);
    EXPECT_EQ (OutputStrip::scaleMarksFor (230.0f).size(), 8u);
    EXPECT_EQ (OutputStrip::scaleMarksFor (200.0f).size(), 5u);
    EXPECT_EQ (OutputStrip::scaleMarksFor (208.0f).size(), 5u) << "260 design pixels is not above 260";
    EXPECT_EQ (OutputStrip::scaleMarksFor (240.1f).size(), 10u);

    Strip s;
    s.strip.setSize (76, 385);
    // 385 - 83.2 top - 32 bottom = 269.8, the same split as the meter bounds below.
    EXPECT_NEAR (s.strip.getMeterBounds().getHeight(), 269.8f, 1.0e-3f);
    EXPECT_EQ (OutputStrip::scaleMarksFor (s.strip.getMeterBounds().getHeight()).size(), 10u);
}

TEST (OutputStrip, ScaleGivesTheUpperTwentyFourDecibelsMostOfTheHeight)
{
    Strip s;
    const auto meter = s.strip.getMeterBounds();
    // Meter height 500 - 83.2 - 32 = 384.8.
    expectNear (meter, { 25.6f, 83.2f, 44.0f, 500.0f - 83.2f - 32.0f });
    expectNear (s.strip.getReadoutBounds(), { 11.6f, 32.8f, 52.8f, 20.8f });

    // 4.8 px is kept clear at each end of the meter, so the scale spans height - 9.6 = 375.2 px
    // here.
    const auto span = meter.getHeight() - 9.6f;
    EXPECT_FLOAT_EQ (s.strip.yFor (0.0f), meter.getY() + 4.8f);
    EXPECT_FLOAT_EQ (s.strip.yFor (6.0f), meter.getY() + 4.8f) << "above full scale stays on the scale";
    // -24 dB sits 62% of the way down: 83.2 + 4.8 + 0.62 * 375.2 = 320.624. The upper 24 dB
    // therefore take 62% of the span.
    EXPECT_NEAR (s.strip.yFor (-24.0f), meter.getY() + 4.8f + 0.62f * span, 1.0e-3f);
    // Everything at or below -60 dB, including -120, is pinned to the bottom of the scale.
    EXPECT_NEAR (s.strip.yFor (-60.0f), meter.getBottom() - 4.8f, 1.0e-3f);
    EXPECT_NEAR (s.strip.yFor (-120.0f), meter.getBottom() - 4.8f, 1.0e-3f);
}

TEST (OutputStrip, AccessibilityAnnouncesThePeakAndResetsOnPress)
{
    Strip s;
    // The two channels peak at -12 and -14 dB. The value string reports the higher one.
    feed (s.source, { gainFor (-12.0f), gainFor (-14.0f) });
    s.strip.advanceFrame (1.0 / 60.0);

    const auto handler = s.strip.createAccessibilityHandler();
    EXPECT_EQ (handler->getTitle(), "Peak");
    EXPECT_EQ (handler->getDescription(), "Output: peak meter. Click it to reset the peak and the clip lamps");
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), minus + "12.0 dB");
    // The press action does the same reset as a click, so the value falls back to "-".
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "-");
}

TEST (OutputStrip, CarriesItsKnobsAtItsFootLastAtTheBottom)
{
    // A real processor supplies the output and mix parameters, the undo manager and the output
    // meter.
    gate::GateProcessor processor;
    auto& tree = processor.getParameterTree();
    strake::Knob output (*tree.getParameter ("output"), &processor.getUndoManager(), "Output");
    strake::Knob mix (*tree.getParameter ("mix"), &processor.getUndoManager(), "Mix");
    OutputStrip strip (processor.getOutputMeter(), { &output, &mix }, "Peak");
    strip.setSize (76, 500);

    EXPECT_EQ (output.getParentComponent(), &strip);
    EXPECT_TRUE (mix.isVisible());
    // The last knob in the list sits lowest: 400 + 86 = 486 leaves 14 px below it. The output knob
    // sits 16 px above it.
    EXPECT_EQ (mix.getBounds(), juce::Rectangle<int> (8, 400, 60, 86));
    EXPECT_EQ (output.getBounds(), juce::Rectangle<int> (8, 298, 60, 86));
    // The knobs shorten the meter to 500 - 83.2 - 238.4 = 178.4, which is below the threshold for
    // more marks, so only 5 are drawn.
    EXPECT_NEAR (strip.getMeterBounds().getHeight(), 500.0f - 83.2f - 0.8f * 298.0f, 1.0e-3f);
    EXPECT_EQ (OutputStrip::scaleMarksFor (strip.getMeterBounds().getHeight()).size(), 5u);
}

TEST (OutputStrip, DrawsTheClippedReadoutAndLampInRed)
{
    // A pixel counts as red when red is strong and green and blue stay low, which allows for
    // antialiased edges.
    const auto isRed = [] (juce::Colour c) { return c.getRed() > 180 && c.getGreen() < 110 && c.getBlue() < 110; };
    const auto redPixelsIn = [&] (const juce::Image& image, juce::Rectangle<int> area) {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += isRed (image.getPixelAt (x, y)) ? 1 : 0;
        return count;
    };
    // The readout area is the readout bounds rounded inward. The two 6 x 6 areas are the left and
    // right lamp spots at this size.
    const juce::Rectangle<int> readout (12, 33, 52, 20), leftLamp (35, 66, 6, 6), rightLamp (55, 66, 6, 6);

    Strip s;
    feed (s.source, { 1.0f, 0.5f });
    s.strip.advanceFrame (1.0 / 60.0);
    auto image = s.strip.createComponentSnapshot (s.strip.getLocalBounds());
    EXPECT_GT (redPixelsIn (image, readout), 10);
    EXPECT_GT (redPixelsIn (image, leftLamp), 10);
    EXPECT_EQ (redPixelsIn (image, rightLamp), 0);

    // Without the reset, the clip latch would keep the readout and lamp red even though the new
    // block only reaches 0.5.
    s.strip.resetPeaks();
    feed (s.source, { 0.5f, 0.5f });
    s.strip.advanceFrame (1.0 / 60.0);
    image = s.strip.createComponentSnapshot (s.strip.getLocalBounds());
    EXPECT_EQ (redPixelsIn (image, readout), 0);
    EXPECT_EQ (redPixelsIn (image, leftLamp), 0);
}
