#include "gate/GateProcessor.h"
#include "gate/editor/GateEditor.h"
#include "support/AudioThreadWatch.h"
#include "support/MessageLoop.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <thread>

// The gate rendering on an audio thread of its own, paced like a host's, while the message thread
// does what users do. Inside processBlock nothing may allocate, free or wait on a lock; the
// interposed allocator and lock calls count every such call there.
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

class WatchedAudioThread
{
public:
    // `automate` plays the host's automation before each block, outside processBlock; what its
    // own calls do is kept apart, in automationCounts.
    WatchedAudioThread (gate::GateProcessor& processorToRun, int samplesPerBlock, std::function<void (int block)> automate)
        : processor (processorToRun), blockLength (samplesPerBlock), automation (std::move (automate))
    {
        watch::resetCounts();
        watch::startRecordingCallSites();
        thread = std::thread ([this] { run(); });
    }

    // Stops once at least `minimumBlocks` have run; says what processBlock did in all of them.
    watch::Counts finish (int minimumBlocks)
    {
        while (blocks.load() < minimumBlocks)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        stop.store (true);
        thread.join();
        return watch::counts() - automationCounts;
    }

    int blocksRendered() const { return blocks.load(); }
    watch::Counts automationCounts;

private:
    void run()
    {
        const auto input = harness::signal (blockLength * 64, 0.3f, 4);
        juce::AudioBuffer<float> buffer (4, blockLength);
        juce::MidiBuffer midi;
        for (int block = 0; ! stop.load(); ++block)
        {
            for (int c = 0; c < 4; ++c)
                buffer.copyFrom (c, 0, input, c, (block % 64) * blockLength, blockLength);

            if (automation)
            {
                const auto before = watch::counts();
                {
                    watch::AudioThreadWatch watched;
                    automation (block);
                }
                automationCounts = automationCounts + (watch::counts() - before);
            }
            {
                watch::AudioThreadWatch watched;
                processor.processBlock (buffer, midi);
            }
            blocks.store (block + 1);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    }

    gate::GateProcessor& processor;
    const int blockLength;
    std::function<void (int)> automation;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread thread;
};

struct Scenario
{
    const char* name;
    // The host's automation on the audio thread before each block, if any.
    std::function<void (gate::GateProcessor&, int block)> automate;
    // One round of what the user does on the message thread, if anything.
    std::function<void (gate::GateProcessor&, int round)> userRound;
    // What the host sends each block; more than it prepared for in some offline bounces.
    int blockLength = blockSize;
};

void edit (gate::GateProcessor& processor, const char* id, float normalised)
{
    auto* parameter = processor.getParameterTree().getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

void sessionRound (gate::GateProcessor& processor, int round)
{
    auto& presets = processor.getPresetManager();
    auto& ab = processor.getABCompare();
    edit (processor, round % 2 == 0 ? "threshold" : "lookahead", (float)(round % 10) / 10.0f);
    ab.switchTo (round % 2);
    if (round % 5 == 0)
        ab.copyToOther();
    processor.undo();
    processor.redo();
    presets.loadPreset (round % 8);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    if (round % 4 == 0)
        processor.setStateInformation (saved.getData(), (int)saved.getSize());
    if (round % 6 == 0)
        processor.toggleBypassCompare();
    processor.setDelta (round % 7 == 3);
    processor.setMatch (round % 3 == 0);
}

// Learn listening through the editor while the audio thread measures for it; started over
// every twenty rounds, so a session is cancelled while the audio thread is measuring for it.
void learnRound (gate::GateProcessor& processor, int round)
{
    auto& learning = dynamic_cast<gate::GateEditor&> (*processor.getActiveEditor()).getLearning();
    if (round % 20 == 19)
        EXPECT_GT (learning.getLevels().windows, 0) << "the tap measured";
    if (round % 20 != 0)
        return;
    if (learning.isListening())
        learning.cancel();
    learning.start();
}

// The editor open, its timers reading the processor, drawn whole each round.
class DrawingEditor
{
public:
    explicit DrawingEditor (gate::GateProcessor& processor) : editor (processor.createEditorIfNeeded()) {}

    void draw() { (void) editor->createComponentSnapshot (editor->getLocalBounds()); }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST (AudioThreadSafety, ProcessBlockNeitherAllocatesNorLocksInAnySession)
{
    const Scenario scenarios[] = {
        {"steady audio", {}, {}},
        {"every parameter automated every block",
         [] (gate::GateProcessor& processor, int block)
         {
             int index = 0;
             for (auto* parameter : processor.getParameters())
                 parameter->setValueNotifyingHost (std::fmod ((float)block * 0.013f + (float)index++ * 0.07f, 1.0f));
         },
         {}},
        {"A/B, undo, redo, presets and state saves on the message thread", {}, sessionRound},
        {"the editor open and drawing", {}, {}},
        {"blocks four times the prepared size, with the key and a lookahead moving",
         [] (gate::GateProcessor& processor, int block)
         {
             processor.getParameterTree().getParameter ("externalSc")->setValueNotifyingHost (1.0f);
             processor.getParameterTree().getParameter ("lookahead")->setValueNotifyingHost ((float) (block % 5) / 4.0f);
         },
         {}, 4 * blockSize},
        {"the editor open and Learn listening, started over every 20 rounds", {}, learnRound},
    };

    for (const auto& scenario : scenarios)
    {
        SCOPED_TRACE (scenario.name);
        gate::GateProcessor processor;
        processor.enableAllBuses();
        harness::prepare (processor, rate, blockSize);
        std::unique_ptr<DrawingEditor> editor;
        if (juce::String (scenario.name).contains ("editor"))
            editor = std::make_unique<DrawingEditor> (processor);

        WatchedAudioThread audio (processor, scenario.blockLength, scenario.automate ? [&] (int block)
                                                 { scenario.automate (processor, block); }
                                                               : std::function<void (int)>{});
        for (int round = 0; round < 60; ++round)
        {
            if (scenario.userRound)
                scenario.userRound (processor, round);
            if (editor != nullptr)
                editor->draw();
            runMessagesFor (20);
        }
        const auto counts = audio.finish (1000);

        std::cout << "[ " << scenario.name << " ] processBlock "
                  << watch::describePerBlock (counts, audio.blocksRendered())
                  << "\n    the host's automation calls, outside processBlock: "
                  << watch::describePerBlock (audio.automationCounts, audio.blocksRendered()) << "\n";
        if (counts.unsafe() + audio.automationCounts.unsafe() > 0)
            std::cout << watch::describeCallSites() << std::flush;
        EXPECT_EQ (counts.allocations, 0);
        EXPECT_EQ (counts.frees, 0);
        EXPECT_EQ (counts.locks, 0);
    }
}
