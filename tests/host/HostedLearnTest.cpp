#include "support/BareXServer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cstdlib>

// Learn chosen from the settings menu of the built VST3's editor, with real pointer and key
// events (xdotool) on the display, while the host plays speech over a room floor: it sets what
// `pallix analyze` suggests for the audio it heard, with one gesture per changed parameter, the
// editor's undo takes it back in one step, and a file too close to call changes nothing.
namespace
{
constexpr double rate = 48000.0;
constexpr int window = 480; // 10 ms: one block per window

juce::String vst3Bundle()
{
    return juce::File (PALLIX_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
}

juce::String runToEnd (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command))
        return "cannot start " + command[0];
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    return process.getExitCode() == 0 ? output : "failed: " + output;
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Pointer and keys as a user gives them, in the editor's design coordinates (it sits at 0, 0).
void clickAt (int x, int y)
{
    runToEnd ({ "xdotool", "mousemove", juce::String (x), juce::String (y), "click", "1" });
    pump (400);
}

void keys (const juce::StringArray& names)
{
    auto command = juce::StringArray { "xdotool", "key", "--delay", "150" };
    command.addArray (names);
    runToEnd (command);
    pump (400);
}

struct GestureCount : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { begun += starting ? 1 : 0; }
    int begun = 0;
};

float valueOf (juce::AudioProcessorParameter& parameter)
{
    return parameter.getCurrentValueAsText().getFloatValue();
}

struct HostedLearn : ::testing::Test
{
    static void SetUpTestSuite()
    {
        // The host's and the plug-in's windows come and go on a server without a window manager,
        // each side asking after windows the other has just destroyed; a host absorbs those errors.
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
            if (auto* setHandler = reinterpret_cast<xserver::ErrorHandler (*) (xserver::ErrorHandler)> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, xserver::ErrorEvent*) { return 0; });
        folder = new juce::TemporaryFile();
        folder->getFile().createDirectory();
        const auto made = runToEnd ({ PALLIX_CORPUS_PYTHON, PALLIX_CORPUS_SCRIPT, folder->getFile().getFullPathName(), "--only",
                                      "grid-white-55,grid-rumble-70,grid-hum-55,speech-hum-45" });
        ASSERT_FALSE (made.startsWith ("failed") || made.startsWith ("cannot")) << made;
    }

    static void TearDownTestSuite()
    {
        folder->getFile().deleteRecursively();
        delete folder;
    }

    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs a display for the pointer and keys";
        ASSERT_TRUE (windowManagerAtomsNamed);

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, vst3Bundle());
        ASSERT_EQ (found.size(), 1);
        juce::String error;
        instance = format.createInstanceFromDescription (*found[0], rate, window, error);
        ASSERT_NE (instance, nullptr) << error;
        instance->prepareToPlay (rate, window);
        learned.clear();
        for (auto& count : gestures)
            count.begun = 0;
        for (const auto* wanted : { "Threshold", "Hysteresis", "Range" })
            for (auto* parameter : instance->getParameters())
                if (parameter->getName (64) == wanted)
                    learned.push_back (parameter);
        ASSERT_EQ (learned.size(), 3u);
        for (size_t i = 0; i < learned.size(); ++i)
            learned[i]->addListener (&gestures[i]);

        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
        editor->toFront (true);
        pump (1500);
    }

    void TearDown() override
    {
        if (editor == nullptr)
            return;
        for (size_t i = 0; i < learned.size(); ++i)
            learned[i]->removeListener (&gestures[i]);
        editor->removeFromDesktop();
        instance->editorBeingDeleted (editor.get());
        editor.reset();
    }

    // The corpus file as 32-bit floats, through sox.
    static juce::MemoryBlock samplesOf (const juce::String& name)
    {
        const auto wav = folder->getFile().getChildFile (name + ".wav"), raw = folder->getFile().getChildFile (name + ".f32");
        runToEnd ({ "sox", wav.getFullPathName(), "-t", "f32", raw.getFullPathName() });
        juce::MemoryBlock data;
        raw.loadFileAsData (data);
        return data;
    }

    // The settings menu, then its last item, "Learn from input", by the keys.
    void chooseLearn (int scale = 1)
    {
        clickAt (793 * scale, 26 * scale);
        keys ({ "Up", "Return" });
    }

    // Plays windows [from, to) of the file (looped) a quarter second at a time, letting the editor
    // read each, until a learned parameter moves: the windows played by then, or -1.
    int playUntilLearned (const juce::MemoryBlock& samples, int from = 0, int to = 2100)
    {
        const auto* source = static_cast<const float*> (samples.getData());
        const auto length = (int) (samples.getSize() / sizeof (float));
        const auto channels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
        juce::AudioBuffer<float> block (channels, window);
        juce::MidiBuffer midi;
        std::vector<float> before;
        for (auto* parameter : learned)
            before.push_back (parameter->getValue());

        for (int played = from; played < to;)
        {
            for (int i = 0; i < 25; ++i, ++played)
            {
                block.clear();
                for (int c = 0; c < 2; ++c)
                    for (int s = 0; s < window; ++s)
                        block.setSample (c, s, source[(played * window + s) % length]);
                instance->processBlock (block, midi);
            }
            pump (150);
            for (size_t i = 0; i < learned.size(); ++i)
                if (learned[i]->getValue() != before[i])
                    return played;
        }
        return -1;
    }

    void shoot (const juce::File& file, int scale)
    {
        runToEnd ({ "xdotool", "mousemove", "1900", "1190" });
        pump (600);
        runToEnd ({ "import", "-window", "root", "-crop", juce::String (820 * scale) + "x" + juce::String (620 * scale) + "+0+0",
                    "+repage", file.getFullPathName() });
    }

    // `pallix analyze` of the first `windows` windows of the file, as JSON.
    static juce::var analyze (const juce::String& name, int windows)
    {
        const auto wav = folder->getFile().getChildFile (name + ".wav");
        const auto heard = folder->getFile().getChildFile (name + "-heard.wav");
        runToEnd ({ "sox", wav.getFullPathName(), heard.getFullPathName(), "trim", "0", juce::String (windows * window) + "s" });
        return juce::JSON::parse (runToEnd ({ PALLIX_BINARY, "analyze", "--json", heard.getFullPathName() }));
    }

    static juce::TemporaryFile* folder;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::vector<juce::AudioProcessorParameter*> learned;
    GestureCount gestures[3];
};

juce::TemporaryFile* HostedLearn::folder = nullptr;
} // namespace

TEST_F (HostedLearn, SetsAnalyzesSuggestionOverEachFloorAsOneUndoStep)
{
    for (const auto* name : { "grid-white-55", "grid-rumble-70", "grid-hum-55" })
    {
        SCOPED_TRACE (name);
        if (juce::String (name) != "grid-white-55")
        {
            TearDown();
            SetUp();
        }
        const auto samples = samplesOf (name);
        ASSERT_GT (samples.getSize(), 0u);
        std::vector<float> before;
        for (auto* parameter : learned)
            before.push_back (parameter->getValue());

        chooseLearn();
        const auto heard = playUntilLearned (samples);
        ASSERT_GT (heard, 0) << "Learn set nothing";

        const auto report = analyze (name, heard);
        const auto& suggestion = report[0]["suggestion"];
        ASSERT_TRUE (suggestion.isObject()) << juce::JSON::toString (report);
        EXPECT_NEAR (valueOf (*learned[0]), (double) suggestion["threshold"], 0.5);
        EXPECT_NEAR (valueOf (*learned[1]), (double) suggestion["hysteresis"], 0.5);
        EXPECT_NEAR (valueOf (*learned[2]), (double) suggestion["range"], 0.5);
        for (size_t i = 0; i < learned.size(); ++i)
            EXPECT_EQ (gestures[i].begun, learned[i]->getValue() != before[i] ? 1 : 0) << learned[i]->getName (64);

        // The editor's undo button, once.
        clickAt (610, 26);
        for (size_t i = 0; i < learned.size(); ++i)
            EXPECT_EQ (learned[i]->getValue(), before[i]) << learned[i]->getName (64);
    }
}

TEST_F (HostedLearn, AFileTooCloseToCallChangesNothing)
{
    const auto report = analyze ("speech-hum-45", 1100);
    ASSERT_TRUE (report[0]["suggestion"].isVoid()) << juce::JSON::toString (report);

    std::vector<float> before;
    for (auto* parameter : instance->getParameters())
        before.push_back (parameter->getValue());
    chooseLearn();
    EXPECT_EQ (playUntilLearned (samplesOf ("speech-hum-45")), -1);
    for (int i = 0; i < instance->getParameters().size(); ++i)
        EXPECT_EQ (instance->getParameters()[i]->getValue(), before[(size_t) i]) << instance->getParameters()[i]->getName (64);
    for (const auto& count : gestures)
        EXPECT_EQ (count.begun, 0);
}

// With PALLIX_LEARN_SHOTS naming a folder: the editor listening, then showing its result, at 1x
// and 2x, for the README.
TEST_F (HostedLearn, ScreenshotsWhileListeningAndOfTheResult)
{
    const auto shots = juce::SystemStats::getEnvironmentVariable ("PALLIX_LEARN_SHOTS", {});
    if (shots.isEmpty())
        GTEST_SKIP() << "PALLIX_LEARN_SHOTS names no folder";
    const auto samples = samplesOf ("grid-hum-55");
    for (const auto scale : { 1, 2 })
    {
        if (scale == 2)
        {
            TearDown();
            SetUp();
            editor->setSize (820 * scale, 620 * scale);
            pump (1500);
        }
        chooseLearn (scale);
        EXPECT_EQ (playUntilLearned (samples, 0, 250), -1);
        shoot (juce::File (shots).getChildFile ("learn-listening-" + juce::String (scale) + "x.png"), scale);
        EXPECT_GT (playUntilLearned (samples, 250), 0);
        shoot (juce::File (shots).getChildFile ("learn-result-" + juce::String (scale) + "x.png"), scale);
    }
}
