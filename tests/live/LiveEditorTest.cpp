#include "live/GateMicCheck.h"

#include "gate/GateProcessor.h"
#include "gate/editor/GateScreen.h"
#include "strake/processor/SafeText.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// `pallix live --editor` on the rig's null sink "test-mic", driven as a user drives it: the window
// found by its title under the X server the tests run in, the threshold dragged with real pointer
// events, the window closed through the window manager's close request.
namespace
{
const juce::String windowTitle { "Pallix Gate Mic" };

std::vector<std::string> liveCommand (const juce::File& state, std::vector<std::string> extra)
{
    std::vector<std::string> command { PALLIX_CLI, "live", "--source", "test-mic", "--state",
                                       state.getFullPathName().toStdString() };
    command.insert (command.end(), extra.begin(), extra.end());
    return command;
}

// The threshold a state file holds; nothing when it is not a whole preset file.
std::optional<float> thresholdIn (const juce::File& state)
{
    const auto xml = strake::readXmlFile (state);
    if (xml == nullptr || ! xml->hasTagName ("SNAPSHOT"))
        return std::nullopt;
    for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "threshold")
            return (float) param->getDoubleAttribute ("value");
    return std::nullopt;
}

// The close request a window manager sends for the title bar's close button.
bool requestClose (unsigned long window)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    const auto sent = XSendEvent (display, window, False, NoEventMask, &event) != 0;
    XSync (display, False);
    XCloseDisplay (display);
    return sent;
}

// Finds a component of a type among the children, at any depth.
template <typename Wanted>
Wanted* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Wanted*> (child))
            return found;
        if (auto* found = findChild<Wanted> (*child))
            return found;
    }
    return nullptr;
}

class LiveEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (rig.start()) << "PipeWire or WirePlumber did not start";
        ASSERT_TRUE (rig.createMicrophone ("test-mic"));
        state = rig.file ("home/.config/pallix/live.strakepreset");
    }

    std::unique_ptr<Program> startLive (const std::vector<std::string>& options, const juce::String& log)
    {
        auto live = std::make_unique<Program> (liveCommand (state, options), rig.file (log));
        EXPECT_TRUE (live->waitForText ("started", 20.0)) << live->text();
        return live;
    }

    // The window's id, once it is shown.
    unsigned long findWindow()
    {
        unsigned long id = 0;
        Program::waitUntil (10.0, [&]
        {
            id = (unsigned long) rig.run ({ "xdotool", "search", "--name", ("^" + windowTitle + "$").toStdString() })
                     .trim().getLargeIntValue();
            return id != 0;
        });
        return id;
    }

    juce::Rectangle<int> windowSize (unsigned long window)
    {
        const auto text = rig.run ({ "xdotool", "getwindowgeometry", juce::String ((juce::int64) window).toStdString() });
        const auto size = text.fromFirstOccurrenceOf ("Geometry: ", false, false).upToFirstOccurrenceOf ("\n", false, false);
        return { size.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
                 size.fromFirstOccurrenceOf ("x", false, false).getIntValue() };
    }

    // Where the editor, at the window's size, draws the threshold line at `fromDb` and where the
    // line would be at `toDb`, in the window's pixels: the same editor laid out in this process.
    std::pair<juce::Point<int>, juce::Point<int>> thresholdDrag (juce::Rectangle<int> size, float fromDb, float toDb)
    {
        gate::GateProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setSize (size.getWidth(), size.getHeight());
        auto* screen = findChild<gate::GateScreen> (*editor);
        if (screen == nullptr)
            return {};
        const auto plot = screen->getPlotArea().toFloat();
        const gate::ScreenGeometry geometry (plot.getWidth(), plot.getHeight(), gate::GateScreen::historyLength);
        const auto at = [&] (float db)
        {
            const juce::Point<float> inScreen { plot.getX() + plot.getWidth() * 0.5f, plot.getY() + geometry.yFor (db) };
            return editor->getLocalPoint (screen, inScreen).roundToInt();
        };
        return { at (fromDb), at (toDb) };
    }

    // Presses on `from`, moves to `to` in small steps, as a hand does, and lets go.
    void drag (unsigned long window, juce::Point<int> from, juce::Point<int> to)
    {
        const auto id = juce::String ((juce::int64) window).toStdString();
        const auto moveTo = [&] (juce::Point<int> p)
        {
            rig.run ({ "xdotool", "mousemove", "--window", id, std::to_string (p.x), std::to_string (p.y) });
            juce::Thread::sleep (30);
        };
        moveTo (from);
        rig.run ({ "xdotool", "mousedown", "1" });
        constexpr int steps = 12;
        for (int i = 1; i <= steps; ++i)
            moveTo (from + (to - from) * i / steps);
        rig.run ({ "xdotool", "mouseup", "1" });
    }

    // Plays speech over room tone into the microphone and checks that the Gate Mic carried what
    // `pallix render` makes of it with the threshold at `thresholdDb`, and that the room tone
    // before the speech came through at its level.
    void expectRoomPassesAt (float thresholdDb)
    {
        const auto input = live::speechOverRoomTone (4.0, 0.5, 3.5);
        check.startRecording();
        check.play (input);
        const auto recording = check.stopRecording();
        check.expectGatedAsRendered (input, recording,
                                     { "--preset", "Init", "--set", "threshold=" + juce::String (thresholdDb, 2).toStdString() });

        const auto [gated, leadIn] = GateMicCheck::playedPart (recording.gated);
        const auto from = (int) ((leadIn + 0.1) * live::rate), length = (int) (0.3 * live::rate);
        ASSERT_LE (from + length, gated.getNumSamples());
        EXPECT_NEAR (live::rmsDb (gated.getReadPointer (0, from), length),
                     live::rmsDb (input.getReadPointer (0, (int) (0.1 * live::rate)), length), 1.0);
    }

    PipeWireRig rig;
    GateMicCheck check { rig };
    juce::File state;
};

TEST_F (LiveEditor, TheWindowDrivesTheGateAndItsSettingsOutliveIt)
{
    auto live = startLive ({ "--editor", "--preset", "Init" }, "live-window.txt");
    const auto window = findWindow();
    ASSERT_NE (window, 0ul) << "no window titled " << windowTitle << "\n" << live->text();

    // The room tone (-55 dB RMS) lies under -40 dB and over -68 dB: after the drag the gate lets it through.
    const auto [from, to] = thresholdDrag (windowSize (window), -40.0f, -68.0f);
    ASSERT_NE (from, to);
    drag (window, from, to);
    std::optional<float> kept;
    ASSERT_TRUE (Program::waitUntil (10.0, [&] { return (kept = thresholdIn (state)) && *kept < -60.0f; }))
        << "the state file does not hold the dragged threshold: " << state.loadFileAsString();
    expectRoomPassesAt (*kept);

    // The window manager's close request: the nodes go, the exit code is 0, the file stays whole.
    ASSERT_TRUE (requestClose (window));
    EXPECT_EQ (live->waitForExit (10.0), 0) << live->text();
    EXPECT_FALSE (rig.nodeId ("pallix-gate-mic").has_value());
    EXPECT_FALSE (rig.nodeId ("pallix-gate-mic.input").has_value());
    EXPECT_EQ (thresholdIn (state), kept);

    // The next start, here without the window as the service runs, begins where the window left off.
    auto service = startLive ({}, "live-service.txt");
    expectRoomPassesAt (*kept);

    // A second Gate Mic is refused at once, naming the one that runs, and makes no node.
    Program second (liveCommand (state, { "--editor" }), rig.file ("live-second.txt"));
    EXPECT_EQ (second.waitForExit (10.0), 6) << second.text();
    EXPECT_TRUE (second.text().contains ("already running")) << second.text();
    EXPECT_TRUE (second.text().contains ("pid " + juce::String (service->getPid()))) << second.text();
    auto gateMics = 0;
    const auto graph = rig.dump();
    for (int i = 0; i < graph.size(); ++i)
        gateMics += graph[i]["info"]["props"]["node.name"].toString() == "pallix-gate-mic" ? 1 : 0;
    EXPECT_EQ (gateMics, 1);

    service->signal (SIGINT);
    EXPECT_EQ (service->waitForExit (10.0), 0) << service->text();
    EXPECT_EQ (thresholdIn (state), kept);
}

// On a terminal the status line shows the levels beside the open window: live runs under
// script(1), which gives it a terminal and copies what it writes there to the file.
TEST_F (LiveEditor, TheStatusLineShowsLevelsBesideTheWindow)
{
    const auto speech = rig.file ("speech.wav");
    ASSERT_TRUE (live::writeWav (speech, live::speechOverRoomTone (20.0, 0.5, 19.5)));
    Program player ({ "pw-cat", "--playback", "--target", "test-mic", speech.getFullPathName().toStdString() },
                    rig.file ("player.txt"));
    juce::StringArray command;
    for (const auto& argument : liveCommand (state, { "--editor" }))
        command.add (juce::String (argument).quoted ('\''));
    Program live ({ "script", "-qfc", command.joinIntoString (" ").toStdString(), "/dev/null" }, rig.file ("live-tty.txt"));
    ASSERT_NE (findWindow(), 0ul) << live.text();

    // Levels of the speech, not a word in their place: the input's loudest peak is above -40 dBFS.
    const auto heard = Program::waitUntil (20.0, [&]
    {
        for (const auto& line : juce::StringArray::fromTokens (live.text(), "\r\n", {}))
            if (const auto at = line.indexOf ("in "); at >= 0 && line.contains ("dBFS   out "))
                if (const auto level = line.substring (at + 3).trim().upToFirstOccurrenceOf (" ", false, false);
                    level.containsOnly ("-.0123456789") && level.getFloatValue() > -40.0f)
                    return true;
        return false;
    });
    EXPECT_TRUE (heard) << live.text();
    live.signal (SIGINT);
    EXPECT_TRUE (live.waitForExit (10.0).has_value());
}
} // namespace
