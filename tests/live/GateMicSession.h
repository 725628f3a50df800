#pragma once

#include "live/GateMicCheck.h"

#include <gtest/gtest.h>

// A private PipeWire session whose null sink "test-mic" stands in for the microphone: pw-cat
// plays into it, pw-record records "Pallix Gate Mic", and the recording is compared with
// `pallix render` of the same file and settings.
class GateMicSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (rig.start()) << "PipeWire or WirePlumber did not start";
        ASSERT_TRUE (rig.createMicrophone ("test-mic"));
    }

    // Records "Pallix Gate Mic" (or the monitor of the sink `fromSink`) until stopRecording();
    // returns once audio arrives.
    void startRecording (const std::string& fromSink = {})
    {
        recording = rig.file ("recorded.wav");
        std::vector<std::string> command { "pw-record", "--format", "f32", "--rate", "48000", "--channels", "2" };
        if (fromSink.empty())
            command.insert (command.end(), { "--target", "pallix-gate-mic" });
        else
            command.insert (command.end(), { "--target", fromSink, "-P", "{ stream.capture.sink = true }" });
        command.push_back (recording.getFullPathName().toStdString());
        recorder = std::make_unique<Program> (command, rig.file ("pw-record.txt"));
        EXPECT_TRUE (Program::waitUntil (10.0, [&] { return recording.getSize() > 48000; })) << recorder->text();
    }

    juce::AudioBuffer<float> stopRecording()
    {
        juce::Thread::sleep (300); // the lookahead's tail and a few quanta
        recorder->signal (SIGINT);
        EXPECT_TRUE (recorder->waitForExit (10.0).has_value());
        return live::readWav (recording);
    }

    juce::File writeInput (const juce::String& name, const juce::AudioBuffer<float>& audio)
    {
        const auto file = rig.file (name);
        EXPECT_TRUE (live::writeWav (file, audio));
        return file;
    }

    void play (const juce::File& file)
    {
        rig.run ({ "pw-cat", "--playback", "--target", "test-mic", file.getFullPathName().toStdString() });
    }

    juce::AudioBuffer<float> render (const juce::File& input, const std::vector<std::string>& options)
    {
        return GateMicCheck::render (rig, input, options);
    }

    // The recording holds the render of `input` (from `searchFrom` on): in every half second the
    // same gate decisions and a difference far below the signal, at one alignment throughout.
    // With `glitches`, that many half seconds may miss it, and the stream may shift once.
    void expectSameAsRender (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& rendered,
                             const juce::AudioBuffer<float>& recorded, int searchFrom = 0, int glitches = 0)
    {
        ASSERT_GT (rendered.getNumSamples(), 0);
        const auto found = live::match ("live vs render", input, rendered, recorded, searchFrom);
        EXPECT_LE ((int) found.differing.size(), glitches);
        EXPECT_LE ((int) found.shifts.size(), glitches > 0 ? 1 : 0);
    }

    PipeWireRig rig;
    juce::File recording;
    std::unique_ptr<Program> recorder;
};
