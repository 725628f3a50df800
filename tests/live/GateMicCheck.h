#pragma once

#include "live/LiveAudio.h"
#include "live/PipeWireRig.h"
#include "live/StallWatch.h"
#include "live/TestStream.h"

#include <gtest/gtest.h>

// Plays into the rig's microphone "test-mic" and records it and "Pallix Gate Mic" side by side,
// with the test's own streams on PipeWire's real-time data thread; then judges the Gate Mic
// against `pallix render` of what the microphone held, setting apart what the machine did.
class GateMicCheck
{
public:
    explicit GateMicCheck (PipeWireRig& pipeWireRig) : rig (pipeWireRig) {}

    // The microphone (what the Gate Mic is given) and what the Gate Mic sends.
    struct Recording
    {
        juce::AudioBuffer<float> microphone, gated;
    };

    // Records both until stopRecording(); returns once audio arrives.
    void startRecording()
    {
        microphoneRecorder = TestStream::record ("test-mic", true, 2, 60.0);
        gatedRecorder = TestStream::record ("pallix-gate-mic", false, 2, 60.0);
        EXPECT_TRUE (Program::waitUntil (10.0, [&] {
            return microphoneRecorder->frames() > 12000 && gatedRecorder->frames() > 12000;
        })) << "nothing to record";
    }

    Recording stopRecording()
    {
        juce::Thread::sleep (300); // the lookahead's tail and a few quanta
        return { microphoneRecorder->stop(), gatedRecorder->stop() };
    }

    // Plays into the microphone to the end.
    void play (const juce::AudioBuffer<float>& audio) { finishPlaying (*TestStream::play ("test-mic", audio)); }

    static void finishPlaying (const TestStream& player)
    {
        EXPECT_TRUE (Program::waitUntil (30.0, [&] { return player.finished(); })) << "played " << player.frames();
    }

    // What was played, from a tenth of a second of the silence before it to one after it; and
    // where in that the played audio begins, in seconds.
    static std::pair<juce::AudioBuffer<float>, double> playedPart (const juce::AudioBuffer<float>& recorded)
    {
        auto first = recorded.getNumSamples(), last = 0;
        for (int c = 0; c < recorded.getNumChannels(); ++c)
            for (int i = 0; i < recorded.getNumSamples(); ++i)
                if (recorded.getSample (c, i) != 0.0f)
                {
                    first = juce::jmin (first, i);
                    last = juce::jmax (last, i);
                }
        const auto margin = (int) (0.1 * live::rate);
        const auto start = juce::jmax (0, first - margin), end = juce::jmin (recorded.getNumSamples(), last + margin);
        juce::AudioBuffer<float> part (recorded.getNumChannels(), juce::jmax (0, end - start));
        for (int c = 0; c < recorded.getNumChannels(); ++c)
            part.copyFrom (c, 0, recorded, c, start, part.getNumSamples());
        return { part, (first - start) / live::rate };
    }

    // The Gate Mic sends the render of what it is given. It is judged against the render of the
    // microphone as recorded beside it: audio the player or the graph lost on the way to the
    // microphone is missing from both. A half second of the gated recording may still differ, or
    // the stream shift, where the machine stalled the real-time threads while the graph carried
    // it, and (`quantumChange`, seconds into what was played) where the quantum changed: PipeWire's
    // own streams shift the audio there, with or without our node (pw-loopback in its place does
    // the same). Anywhere else, a difference is the Gate Mic's.
    void expectGatedAsRendered (const juce::AudioBuffer<float>& played, const Recording& recording,
                                const std::vector<std::string>& options, juce::Range<double> quantumChange = {})
    {
        // The machine's part, reported only: how the microphone holds what was played.
        live::match ("microphone vs played", played, played, recording.microphone);

        const auto [microphone, leadIn] = playedPart (recording.microphone);
        const auto rendered = render (rig, writeInput ("microphone.wav", microphone), options);
        ASSERT_GT (rendered.getNumSamples(), 0);
        const auto gated = live::match ("live vs render", microphone, rendered, recording.gated);

        // Around the change, give or take the few quanta between handing audio to the graph and its playing.
        const auto changing = quantumChange.isEmpty() ? juce::Range<double>() : (quantumChange + leadIn).expanded (0.1);
        // From the cycle before the piece's first frame reached the recorder to the one after its last.
        const auto machineStalled = [&] (juce::Range<int> frames) {
            const auto from = gatedRecorder->timeOf (frames.getStart()), to = gatedRecorder->timeOf (frames.getEnd() - 1);
            return to > 0.0 && stalls.stalledDuring ({ from - 0.1, to + 0.1 });
        };
        auto shiftsAtTheChange = 0;
        for (const auto& piece : gated.differing)
        {
            const auto excused = changing.intersects ({ piece.at, piece.at + 0.5 }) || machineStalled (piece.recorded);
            std::printf ("  the half second at %.1f s differs %s\n", piece.at,
                         changing.intersects ({ piece.at, piece.at + 0.5 }) ? "where the quantum changed"
                         : excused ? "while the machine stalled" : "for no reason but the Gate Mic");
            EXPECT_TRUE (excused) << "live and render differ at " << piece.at << " s";
        }
        for (const auto& piece : gated.shifts)
            if (! changing.intersects ({ piece.at - 0.5, piece.at + 0.5 }) && ! machineStalled (piece.recorded))
                ADD_FAILURE() << "the live stream shifts at " << piece.at << " s";
            else if (! machineStalled (piece.recorded))
                ++shiftsAtTheChange;
        EXPECT_LE (shiftsAtTheChange, 1);
        std::printf ("the machine stalled real-time threads %d times in this test\n", stalls.stallCount());
    }

    // `pallix render` of `input` with `options`, in the rig's folder.
    static juce::AudioBuffer<float> render (PipeWireRig& rig, const juce::File& input, const std::vector<std::string>& options)
    {
        const auto output = rig.file ("rendered-" + input.getFileName());
        std::vector<std::string> command { PALLIX_CLI, "render", input.getFullPathName().toStdString(), "-o",
                                           output.getFullPathName().toStdString(), "--overwrite" };
        command.insert (command.end(), options.begin(), options.end());
        rig.run (command);
        return live::readWav (output);
    }

private:
    juce::File writeInput (const juce::String& name, const juce::AudioBuffer<float>& audio)
    {
        const auto file = rig.file (name);
        EXPECT_TRUE (live::writeWav (file, audio));
        return file;
    }

    PipeWireRig& rig;
    StallWatch stalls;
    std::unique_ptr<TestStream> microphoneRecorder, gatedRecorder;
};
