// The LV2 inside PipeWire, without our own client: the shipped filter-chain example making
// "Pallix Gate Mic", and jalv, Debian's reference host, under pw-jack with a control set from
// its console. Each case runs on the rig's private session, with LV2_PATH at the built bundle.
#include "live/GateMicSession.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
const std::string uri = "https://ferrin.engineering/plugins/pallix-gate";

class Lv2InPipeWire : public GateMicSession
{
protected:
    void SetUp() override
    {
        setenv ("LV2_PATH", juce::File (PALLIX_LV2_BINARY).getParentDirectory().getParentDirectory().getFullPathName().toRawUTF8(), 1);
        GateMicSession::SetUp();
    }

    void link (const std::string& from, const std::string& to)
    {
        rig.run ({ "pw-link", from, to });
    }
};

// A filter-chain process of its own, reading the example from its drop-in folder as PipeWire
// reads a user's, next to the few modules such a process needs.
std::unique_ptr<Program> startFilterChain (PipeWireRig& rig, const juce::String& example)
{
    const auto folder = juce::File (juce::String (std::getenv ("XDG_CONFIG_HOME"))).getChildFile ("pipewire");
    folder.getChildFile ("filter-chain.conf.d").createDirectory();
    folder.getChildFile ("filter-chain.conf")
        .replaceWithText ("context.spa-libs = {\n    audio.convert.* = audioconvert/libspa-audioconvert\n"
                          "    support.* = support/libspa-support\n}\n"
                          "context.modules = [\n    { name = libpipewire-module-rt flags = [ ifexists nofail ] }\n"
                          "    { name = libpipewire-module-protocol-native }\n"
                          "    { name = libpipewire-module-client-node }\n    { name = libpipewire-module-adapter }\n]\n");
    folder.getChildFile ("filter-chain.conf.d/pallix-gate-mic.conf").replaceWithText (example);
    return std::make_unique<Program> (std::vector<std::string> { "pipewire", "-c", "filter-chain.conf" },
                                      rig.file ("filter-chain.log"));
}
} // namespace

// The package's example, pointed at the test microphone and given the test's controls, gates
// speech over room tone as `pallix render` does with the same settings, and its process lives on.
TEST_F (Lv2InPipeWire, FilterChainGateMicCarriesTheSameAudioAsTheRenderer)
{
    const auto shipped = juce::File (PALLIX_PACKAGING "/pallix-gate-mic.conf").loadFileAsString();
    const auto controls = shipped.fromFirstOccurrenceOf ("control = {", true, false).upToFirstOccurrenceOf ("}", true, false);
    const auto example = shipped
                             .replace ("#target.object = \"alsa_input.usb-mic\"",
                                       "target.object = \"test-mic\"\n                stream.capture.sink = true")
                             .replace (controls, "control = { \"threshold\" = -45.0 \"range\" = 30.0 \"style\" = 1 "
                                                 "\"ratio\" = 4.0 \"release\" = 200.0 }");
    ASSERT_TRUE (controls.isNotEmpty() && example.contains ("\"test-mic\"") && example.contains ("-45.0"));

    // Long cycles (85 ms): a machine busy with builds then drops none, and a dropped cycle would
    // shift the whole recording.
    rig.run ({ "pw-metadata", "-n", "settings", "0", "clock.force-quantum", "4096" });
    auto chain = startFilterChain (rig, example);
    ASSERT_TRUE (Program::waitUntil (10.0, [&] { return rig.nodeId ("pallix-gate-mic").has_value(); })) << chain->text();

    const auto input = live::speechOverRoomTone (4.0, 0.5, 3.5);
    const auto file = writeInput ("speech.wav", input);
    startRecording();
    play (file);
    const auto recorded = stopRecording();
    expectSameAsRender (input,
                        render (file, { "--preset", "Init", "--set", "threshold=-45", "--set", "range=30", "--set",
                                        "style=Smooth", "--set", "ratio=4", "--set", "release=200" }),
                        recorded);
    EXPECT_FALSE (chain->waitForExit (0.5).has_value()) << "the filter-chain process ended: " << chain->text();
}

// jalv runs the plug-in as a JACK client of the private PipeWire; a control set from its console
// is reported back and the audio follows: the tone passes, then the gate shuts on it.
TEST_F (Lv2InPipeWire, JalvSetsAControlFromItsConsoleAndTheAudioFollows)
{
    ASSERT_TRUE (rig.createMicrophone ("test-out"));
    const auto console = rig.file ("jalv-console");
    ASSERT_EQ (mkfifo (console.getFullPathName().toRawUTF8(), 0600), 0);
    // Line-buffered, so what jalv reports reaches its log while it runs.
    Program jalv ({ "sh", "-c", "exec stdbuf -oL pw-jack jalv -n pallix-jalv -c threshold=-60 " + uri + " < \"$0\"",
                    console.getFullPathName().toStdString() },
                  rig.file ("jalv.txt"));
    const auto commands = ::open (console.getFullPathName().toRawUTF8(), O_WRONLY);
    ASSERT_GE (commands, 0);
    const auto type = [&] (const std::string& line) { return ::write (commands, line.data(), line.size()) == (ssize_t) line.size(); };

    ASSERT_TRUE (Program::waitUntil (15.0, [&] { return rig.run ({ "pw-link", "-o" }).contains ("pallix-jalv:audio_out_2"); }))
        << jalv.text();
    link ("test-mic:monitor_FL", "pallix-jalv:audio_in_1");
    link ("test-mic:monitor_FR", "pallix-jalv:audio_in_2");
    link ("pallix-jalv:audio_out_1", "test-out:playback_FL");
    link ("pallix-jalv:audio_out_2", "test-out:playback_FR");

    // A steady tone at -30 dBFS: open under threshold -60, 40 dB down under -20.
    const auto tone = writeInput ("tone.wav", [] {
        juce::AudioBuffer<float> audio (2, (int) (6.0 * live::rate));
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                audio.setSample (c, i, 0.0316f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / live::rate));
        return audio;
    }());
    startRecording ("test-out");
    Program player ({ "pw-cat", "--playback", "--target", "test-mic", tone.getFullPathName().toStdString() }, rig.file ("pw-cat.txt"));
    juce::Thread::sleep (2500);
    ASSERT_TRUE (type ("threshold = -20\n"));
    juce::Thread::sleep (200);
    ASSERT_TRUE (type ("controls\n"));
    EXPECT_TRUE (jalv.waitForText ("threshold = -20.000000", 5.0)) << jalv.text();
    EXPECT_TRUE (player.waitForExit (15.0).has_value());
    const auto recorded = stopRecording();
    ::close (commands);

    // Quarter seconds of the recording: the tone at full level, then at the range's depth.
    const auto window = (int) (live::rate / 4);
    int open = 0, shutAfterOpen = 0;
    for (int start = 0; start + window <= recorded.getNumSamples(); start += window)
    {
        const auto level = live::rmsDb (recorded.getReadPointer (0) + start, window);
        if (level > -35.0)
        {
            ++open;
            shutAfterOpen = 0;
        }
        else if (open > 0 && level > -80.0 && level < -66.0)
            ++shutAfterOpen;
    }
    EXPECT_GE (open, 6) << "the tone passed before the control moved";
    EXPECT_GE (shutAfterOpen, 6) << "and was gated 40 dB down after it";
}
