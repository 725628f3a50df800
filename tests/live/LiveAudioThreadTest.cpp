#include "live/LiveAudio.h"
#include "live/PipeWireRig.h"
#include "support/AudioThreadWatch.h"

#include "cli/live/LiveSession.h"
#include "strake/editor/StrakeEditor.h"

#include <gtest/gtest.h>

#include <cstdio>

// The Gate Mic's audio thread, PipeWire's data thread in this process, watched while its window
// is open and the user works in it: the history screen drains the feed, controls move, presets,
// A/B and undo swap the settings, the interface size changes. Nothing on that thread may take
// heap memory or wait on a lock.
namespace
{
using pallix::PipeWireConnection;

// Arms the watch on the data thread itself, between two of its cycles, and disarms it there.
class DataThreadWatch
{
public:
    explicit DataThreadWatch (PipeWireConnection& connection) : loop (pw_context_get_data_loop (connection.getContext()))
    {
        watch::resetCounts();
        watch::startRecordingCallSites();
        onDataThread ([this] { watched = std::make_unique<watch::AudioThreadWatch>(); });
    }

    ~DataThreadWatch() { onDataThread ([this] { watched.reset(); }); }

private:
    template <typename Work>
    void onDataThread (Work work)
    {
        pw_data_loop_invoke (
            loop, [] (spa_loop*, bool, uint32_t, const void*, size_t, void* data) { (*static_cast<Work*> (data))(); return 0; },
            0, nullptr, 0, true, &work);
    }

    pw_data_loop* loop;
    std::unique_ptr<watch::AudioThreadWatch> watched;
};

juce::DocumentWindow* findWindow()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i));
            window != nullptr && window->getName() == pallix::LiveWindow::title)
            return window;
    return nullptr;
}

// The user's part, on the message thread while the session's loop runs: steps in turn, each
// after its pause; a step that returns false is tried again a little later.
class User : private juce::Timer
{
public:
    struct Step
    {
        int pauseMs;
        std::function<bool()> action;
    };

    explicit User (std::vector<Step> stepsToTake) : steps (std::move (stepsToTake)) { next(); }

private:
    void next()
    {
        if (current < steps.size())
            startTimer (juce::jmax (1, steps[current].pauseMs));
    }

    void timerCallback() override
    {
        stopTimer();
        if (steps[current].action())
            ++current;
        else
            steps[current].pauseMs = 50;
        next();
    }

    std::vector<Step> steps;
    size_t current = 0;
};

void setAsUserDoes (gate::GateProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.getParameterTree().getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    parameter->endChangeGesture();
}
} // namespace

TEST (LiveAudioThread, NeitherAllocatesNorLocksWithTheWindowOpen)
{
    PipeWireRig rig;
    ASSERT_TRUE (rig.start()) << "PipeWire or WirePlumber did not start";
    ASSERT_TRUE (rig.createMicrophone ("test-mic"));
    const auto speech = rig.file ("speech.wav");
    ASSERT_TRUE (live::writeWav (speech, live::speechOverRoomTone (30.0, 0.5, 29.5)));

    gate::GateProcessor processor;
    auto opened = PipeWireConnection::open();
    ASSERT_TRUE (std::holds_alternative<std::unique_ptr<PipeWireConnection>> (opened));
    auto& connection = *std::get<std::unique_ptr<PipeWireConnection>> (opened);
    std::unique_ptr<pallix::GraphDirectory> directory;
    {
        const PipeWireConnection::Lock lock (connection);
        directory = std::make_unique<pallix::GraphDirectory> (connection.getCore());
    }
    ASSERT_TRUE (connection.roundtrip() && connection.roundtrip());

    pallix::LiveSession::Setup setup;
    setup.source = "test-mic";
    setup.sourceLabel = "\"test-mic\"";
    setup.sourceIsSink = true;
    setup.editor = true;
    auto* log = std::tmpfile();
    pallix::LiveReport report (log, false);
    std::unique_ptr<pallix::LiveSession> session;
    {
        const PipeWireConnection::Lock lock (connection);
        session = std::make_unique<pallix::LiveSession> (processor, connection, *directory, report, setup);
    }

    const auto recording = rig.file ("recorded.wav");
    std::unique_ptr<Program> recorder, player;
    std::unique_ptr<DataThreadWatch> watched;
    watch::Counts during;
    juce::int64 recordedBefore = 0, recordedWhileWatched = 0;
    User user ({
        { 50, [&]
          {
              if (findWindow() == nullptr)
                  return false;
              recorder = std::make_unique<Program> (std::vector<std::string> { "pw-record", "--target", "pallix-gate-mic",
                                                                                "--format", "f32", "--channels", "2",
                                                                                recording.getFullPathName().toStdString() },
                                                    rig.file ("recorder.txt"));
              player = std::make_unique<Program> (std::vector<std::string> { "pw-cat", "--playback", "--target", "test-mic",
                                                                              speech.getFullPathName().toStdString() },
                                                  rig.file ("player.txt"));
              return true;
          } },
        // Once the Gate Mic is being recorded, its cycles run.
        { 50, [&]
          {
              if (recording.getSize() < 96000)
                  return false;
              recordedBefore = recording.getSize();
              watched = std::make_unique<DataThreadWatch> (connection);
              return true;
          } },
        { 1000, [&]
          {
              setAsUserDoes (processor, "threshold", -50.0f);
              setAsUserDoes (processor, "lookahead", 5.0f); // a new latency
              setAsUserDoes (processor, "style", 1.0f);
              setAsUserDoes (processor, "scLowCut", 200.0f);
              return true;
          } },
        { 500, [&]
          {
              processor.getPresetManager().loadPreset (1);
              processor.getABCompare().switchTo (1);
              setAsUserDoes (processor, "mix", 60.0f);
              processor.getABCompare().switchTo (0);
              processor.undo();
              if (auto* editor = dynamic_cast<strake::StrakeEditor*> (findWindow()->getContentComponent()))
                  editor->setInterfaceScale (1.5f);
              return true;
          } },
        { 1500, [&]
          {
              watched.reset();
              during = watch::counts();
              recordedWhileWatched = recording.getSize() - recordedBefore;
              findWindow()->closeButtonPressed();
              return true;
          } },
    });

    EXPECT_EQ (session->run(), 0);
    {
        const PipeWireConnection::Lock lock (connection);
        session.reset();
        directory.reset();
    }
    std::fclose (log);

    // About three seconds of the Gate Mic came through while the watch looked on.
    EXPECT_GT (recordedWhileWatched, (juce::int64) (2.0 * live::rate * 2 * sizeof (float)));
    EXPECT_EQ (during.unsafe(), 0) << watch::describeCallSites();
}
