/*
 * Drives the gate editor's Learn command end to end: a fixture builds the processor and its
 * editor, picks settings-menu items by their text, and feeds synthetic speech-over-floor audio
 * block by block while polling Learn on the message thread. Each test then compares the result
 * with what `analyzeSays` gets by running a fresh key meter and `suggestSettings` over the same
 * windows. Cases cover applied suggestions with their undo step and gestures, refusals that leave
 * the whole parameter tree untouched, cancelling by menu or Esc, and silence not counting as heard
 * audio.
 */
#include "editor/EditorTestSupport.h"
#include "gate/GateProcessor.h"
#include "gate/analysis/SettingsSuggestion.h"
#include "gate/editor/GateEditor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

// Learn from the editor's settings menu, fed a speech-like key over room floors of each kind:
// it sets what analyze's meter and rule make of the audio it heard, as one undo step with one
// gesture per changed parameter, offers a low cut for a low floor, and changes nothing when
// it has no suggestion.
namespace
{
// With 480 samples per block at 48 kHz, each processed block is exactly one 10 ms analysis window
// (rate / 100 = 480).
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

// Each kind below is scaled to roughly unit RMS, so `floorGain` alone sets the floor's level.
enum class Floor { white, rumble, hum };

// Words: bursts of noise at four syllables a second, two seconds of them after each second and a
// half of room, peaking `wordsDb` over a floor of the given kind at `floorDb` RMS.
juce::AudioBuffer<float> speechOver (Floor kind, float floorDb, float wordsDb, double seconds)
{
    const auto n = (int) (seconds * rate);
    juce::AudioBuffer<float> audio (2, n);
    // A fixed seed makes the audio identical on every run, so the expected analysis is
    // reproducible.
    juce::Random random (7);
    const auto floorGain = std::pow (10.0f, floorDb / 20.0f), wordsGain = std::pow (10.0f, wordsDb / 20.0f);
    float low = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const auto t = (double) i / rate;
        const auto noise = random.nextFloat() * 2.0f - 1.0f;
        float floor = 0.0f;
        switch (kind)
        {
            // Uniform noise in [-1, 1] has an RMS of 1/√3; multiplying by 1.73 brings it to about
            // 1.
            case Floor::white: floor = noise * 1.73f; break;
            // A one-pole low-pass whose state `low` carries from sample to sample, leaving mostly
            // the lowest frequencies.
            case Floor::rumble: low += 0.005f * (noise - low); floor = low * 25.0f; break;
            case Floor::hum:
                // A 50 Hz tone plus half as much at 100 Hz has an RMS of √0.625 ≈ 0.79, and 0.79 ×
                // 1.26 ≈ 1.
                floor = (float) (std::sin (2.0 * juce::MathConstants<double>::pi * 50.0 * t)
                                 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * t)) * 1.26f;
                break;
        }
        const auto inCycle = std::fmod (t, 3.5);
        // sin² of 4π·t repeats every 0.25 s, giving four syllables a second. At 1.5 s it starts
        // from sin(6π) = 0, so the words fade in without a step.
        const auto syllable = inCycle >= 1.5 ? std::pow (std::sin (juce::MathConstants<double>::pi * 4.0 * inCycle), 2.0) : 0.0;
        // Word noise takes its own draws from the same generator, so the floor and the words are
        // uncorrelated.
        const auto words = (float) syllable * wordsGain * (random.nextFloat() * 2.0f - 1.0f);
        audio.setSample (0, i, floorGain * floor + words);
        audio.setSample (1, i, floorGain * floor + words);
    }
    return audio;
}

struct LearningGate : ::testing::Test
{
    gate::GateProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    gate::GateEditor* gateEditor = nullptr;
    // How many samples the last `playWhileListening` pushed through. Tests read it after the loop
    // ends.
    int fed = 0;

    void SetUp() override
    {
        processor.enableAllBuses();
        harness::prepare (processor, rate, blockSize);
        editor.reset (processor.createEditorIfNeeded());
        // An assertion failing in SetUp ends the test before any body touches a null `gateEditor`.
        gateEditor = dynamic_cast<gate::GateEditor*> (editor.get());
        ASSERT_NE (gateEditor, nullptr);
    }

    // Picks a top-level item of the settings menu as a user would; false when it is not there.
    bool choose (const juce::String& text)
    {
        // The menu is rebuilt on each call, so items that depend on Learn's state, like the
        // offered low cut, appear once it has one.
        const auto menu = gateEditor->getHeader().buildSettingsMenu();
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            if (items.getItem().text == text)
            {
                items.getItem().action();
                return true;
            }
        return false;
    }

    juce::StringArray menuItems()
    {
        juce::StringArray names;
        const auto menu = gateEditor->getHeader().buildSettingsMenu();
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            names.add (items.getItem().text);
        return names;
    }

    // Plays the audio (looped) while Learn listens, the message thread reading it every 100 ms.
    void playWhileListening (const juce::AudioBuffer<float>& audio)
    {
        juce::AudioBuffer<float> block (3, blockSize);
        juce::MidiBuffer midi;
        auto& learning = gateEditor->getLearning();
        // Listening is capped at 25 s (1,200,000 samples). Both clips tested divide evenly into
        // blocks (576,000 / 480 = 1200, 480,000 / 480 = 1000), so the looped copy never runs past
        // the buffer's end.
        for (fed = 0; learning.isListening() && fed < (int) (25 * rate); fed += blockSize)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, audio, c, fed % audio.getNumSamples(), blockSize);
            // The processor works in place, so the third channel is zeroed each time rather than
            // feeding back whatever the previous call left there.
            block.clear (2, 0, blockSize);
            processor.processBlock (block, midi);
            // Blocks 9, 19, 29 and so on: one update per 4800 samples, which is 100 ms.
            if ((fed / blockSize) % 10 == 9)
                learning.update();
        }
    }

    // Converts the parameter's normalised value to its plain units through its own range, so
    // comparisons are in dB or Hz.
    float plain (const char* id) { return processor.getParameterTree().getParameter (id)->convertFrom0to1 (processor.getParameterTree().getParameter (id)->getValue()); }
};

// What analyze's meter and rule make of the first `windows` 10 ms windows of the audio.
std::variant<pallix::SuggestedSettings, juce::String> analyzeSays (const juce::AudioBuffer<float>& audio, int windows,
                                                                   const pallix::GateChoice& choice)
{
    // The meter filters the key with the same low and high cuts the choice holds, so it hears what
    // Learn heard.
    pallix::KeyLevelMeter meter (rate, 2, choice.lowCutHz, choice.highCutHz, true);
    meter.process (audio.getArrayOfReadPointers(), windows * (int) (rate / 100));
    return pallix::suggestSettings (meter.result(), choice);
}
} // namespace

TEST_F (LearningGate, SetsWhatAnalyzeSuggestsOverEachFloorAsOneUndoStep)
{
    // The Learn item must come last among the top-level items.
    EXPECT_EQ (menuItems().indexOf ("Learn from input"), menuItems().size() - 1)
        << "after every other item: " << menuItems().joinIntoString (" | ").toStdString();

    const struct
    {
        const char* name;
        Floor kind;
        float floorDb;
        bool offersLowCut;
    } cases[] = { { "white", Floor::white, -62.0f, false }, { "rumble", Floor::rumble, -55.0f, true }, { "hum", Floor::hum, -55.0f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Twelve seconds of words peaking at -14 dB, so the gap to the floor is 48 dB for white
        // and 41 dB for the others.
        const auto audio = speechOver (c.kind, c.floorDb, -14.0f, 12.0);
        // Captured before Learn starts, so the expected suggestion is built from the settings
        // Learn began with.
        const auto choice = pallix::GateChoice::of (processor, {});
        const float before[] = { plain ("threshold"), plain ("hysteresis"), plain ("range"), plain ("scLowCut") };
        auto& tree = processor.getParameterTree();
        // Counters are attached before Learn runs, so every gesture it begins is counted.
        GestureCounter gestures[] = { GestureCounter (*tree.getParameter ("threshold")), GestureCounter (*tree.getParameter ("hysteresis")),
                                      GestureCounter (*tree.getParameter ("range")), GestureCounter (*tree.getParameter ("scLowCut")) };

        ASSERT_TRUE (choose ("Learn from input"));
        EXPECT_TRUE (gateEditor->getFooter().getStatus().startsWith ("Learn: ")) << gateEditor->getFooter().getStatus();
        playWhileListening (audio);
        auto& learning = gateEditor->getLearning();
        ASSERT_FALSE (learning.isListening());
        const auto heard = learning.getLevels().windows;
        EXPECT_LT (heard, 2000) << "decides as soon as the reading settles";
        // heard × 480 is always a multiple of 10, so this checks that at least one full block was
        // fed per window heard; 1500 windows, for example, needs 720,000 samples.
        EXPECT_GE (fed, heard * blockSize / 10 * 10);

        const auto expected = analyzeSays (audio, heard, choice);
        ASSERT_TRUE (std::holds_alternative<pallix::SuggestedSettings> (expected)) << std::get<juce::String> (expected);
        const auto& settings = std::get<pallix::SuggestedSettings> (expected);
        EXPECT_NEAR (plain ("threshold"), settings.threshold, 0.5f);
        EXPECT_NEAR (plain ("hysteresis"), settings.hysteresis, 0.5f);
        EXPECT_NEAR (plain ("range"), settings.range, 0.5f);
        const auto status = gateEditor->getFooter().getStatus();
        EXPECT_TRUE (status.startsWith ("Learned: threshold " + juce::String (settings.threshold, 1) + " dB")) << status;
        EXPECT_TRUE (status.contains ("apart")) << status;

        // A parameter that Learn changed must have exactly one gesture; an unchanged one must have
        // none.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (gestures[i].begun, plain (i == 0 ? "threshold" : i == 1 ? "hysteresis" : "range") != before[i] ? 1 : 0) << i;
        EXPECT_EQ (gestures[3].begun, 0) << "the low cut is offered, never set unasked";
        EXPECT_EQ (plain ("scLowCut"), before[3]);
        EXPECT_EQ (learning.getOfferedLowCut() > 0.0f, c.offersLowCut);
        EXPECT_EQ (status.contains ("key low cut"), c.offersLowCut) << status;

        // One undo has to restore all three values at once, which shows Learn applied them as a
        // single step.
        ASSERT_TRUE (processor.undo());
        EXPECT_EQ (plain ("threshold"), before[0]);
        EXPECT_EQ (plain ("hysteresis"), before[1]);
        EXPECT_EQ (plain ("range"), before[2]);

        if (c.offersLowCut)
        {
            // The item's text carries the offered cut rounded to whole hertz. Choosing it is the
            // only way scLowCut changes.
            ASSERT_TRUE (choose ("Set key low cut to " + juce::String (learning.getOfferedLowCut(), 0) + " Hz"));
            EXPECT_GT (plain ("scLowCut"), before[3]);
            EXPECT_EQ (gestures[3].begun, 1);
            ASSERT_TRUE (processor.undo());
        }
        // Esc clears what it said.
        gateEditor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        // Clearing the status here also starts the next case from an empty footer, since the
        // fixture and processor carry over between cases.
        EXPECT_TRUE (gateEditor->getFooter().getStatus().isEmpty());
    }
}

TEST_F (LearningGate, TooCloseOrSteadyGivesAnalyzesReasonAndChangesNothing)
{
    const struct
    {
        const char* name;
        float floorDb, wordsDb;
        const char* says;
    } cases[] = { { "too close", -40.0f, -24.0f, "apart" }, { "steady", -30.0f, -120.0f, "the level is steady" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto audio = speechOver (Floor::white, c.floorDb, c.wordsDb, 10.0);
        // The whole tree is compared as XML, so a change to any parameter shows up, not only to
        // threshold.
        const auto before = processor.getParameterTree().copyState().toXmlString();
        GestureCounter threshold (*processor.getParameterTree().getParameter ("threshold"));

        ASSERT_TRUE (choose ("Learn from input"));
        playWhileListening (audio);
        const auto status = gateEditor->getFooter().getStatus();
        EXPECT_TRUE (status.startsWith ("Learn: no suggestion, ")) << status;
        EXPECT_TRUE (status.contains (c.says)) << status;
        EXPECT_TRUE (status.endsWith ("nothing changed")) << status;
        EXPECT_EQ (threshold.begun, 0);
        EXPECT_EQ (processor.getParameterTree().copyState().toXmlString(), before);
    }
}

TEST_F (LearningGate, ChoosingItAgainOrEscCancels)
{
    const auto audio = speechOver (Floor::white, -60.0f, -14.0f, 2.0);
    juce::AudioBuffer<float> block (3, blockSize);
    juce::MidiBuffer midi;
    auto& learning = gateEditor->getLearning();
    const auto before = processor.getParameterTree().copyState().toXmlString();

    // The first pass cancels by choosing the item again, the second by Esc.
    for (const auto byEsc : { false, true })
    {
        ASSERT_TRUE (choose ("Learn from input"));
        ASSERT_TRUE (learning.isListening());
        // One hundred blocks is 48,000 samples, one second, well inside the two-second clip.
        for (int i = 0; i < 100; ++i)
        {
            block.clear();
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, audio, c, i * blockSize, blockSize);
            processor.processBlock (block, midi);
        }
        learning.update();
        EXPECT_TRUE (gateEditor->getFooter().getStatus().contains ("s heard")) << gateEditor->getFooter().getStatus();

        if (byEsc)
            EXPECT_TRUE (gateEditor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        else
            ASSERT_TRUE (choose ("Learn from input"));
        EXPECT_FALSE (learning.isListening());
        EXPECT_TRUE (gateEditor->getFooter().getStatus().isEmpty());
    }
    EXPECT_EQ (processor.getParameterTree().copyState().toXmlString(), before);
    // A false return passes Esc on to other handlers once Learn is idle.
    EXPECT_FALSE (gateEditor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "Esc is not taken when Learn has nothing to say";
}

TEST_F (LearningGate, ASilentTransportIsNotHeard)
{
    juce::AudioBuffer<float> block (3, blockSize);
    juce::MidiBuffer midi;
    ASSERT_TRUE (choose ("Learn from input"));
    // 3000 blocks of 480 samples make 30 s of zeros; none of it may count as a window heard.
    for (int i = 0; i < 3000; ++i)
    {
        block.clear();
        processor.processBlock (block, midi);
    }
    auto& learning = gateEditor->getLearning();
    learning.update();
    EXPECT_TRUE (learning.isListening()) << "30 s of silence is no audio, and no reason to decide";
    EXPECT_EQ (learning.getLevels().windows, 0);
}
