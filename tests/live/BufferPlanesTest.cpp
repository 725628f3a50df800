/*
 * Tests that `pallix::BufferPlanes::of` turns an input and an output `spa_buffer` into per-plane
 * sample pointers and frame counts without reading past any plane's `maxsize`, whatever offset and
 * size its chunk claims. `GuardedBuffer` backs each plane with memory that ends against an
 * inaccessible page, so an overread faults. The cases check the per-plane input lengths, the cycle
 * length the output allows, and planes missing a chunk or memory. The last test runs a
 * `ProcessingBridge` over the resulting planes to check that frames a plane lacks come out as
 * silence.
 */
#include "cli/live/BufferPlanes.h"
#include "cli/live/ProcessingBridge.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Two planes whose memory ends right before a page that may not be touched, so a read past
// maxsize stops the test instead of passing unseen.
class GuardedBuffer
{
public:
    // 4096 bytes, so 1024 float frames per plane.
    static constexpr uint32_t maxsize = 1024 * sizeof (float);

    GuardedBuffer()
    {
        const auto page = (size_t) sysconf (_SC_PAGESIZE);
        for (auto& plane : planes)
        {
            // Two pages are mapped and the second is made `PROT_NONE`; the plane's data starts
            // `maxsize` bytes before that page, so its last float is the last readable one.
            auto* memory = static_cast<char*> (mmap (nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
            mprotect (memory + page, page, PROT_NONE);
            plane.memory = memory;
            plane.data = memory + page - maxsize;
        }
        for (uint32_t c = 0; c < 2; ++c)
        {
            // Plane 0 holds 0.25 and plane 1 holds 0.75 throughout, so an output sample shows
            // which plane it came from.
            for (uint32_t i = 0; i < maxsize / sizeof (float); ++i)
                samples (c)[i] = 0.25f + 0.5f * (float) c;
            // By default the chunk covers the whole plane: offset 0, size `maxsize`, stride one
            // float.
            chunks[c] = { 0, maxsize, (int32_t) sizeof (float), 0 };
            datas[c].maxsize = maxsize;
            datas[c].data = planes[c].data;
            datas[c].chunk = &chunks[c];
        }
        buffer.n_datas = 2;
        buffer.datas = datas;
    }

    ~GuardedBuffer()
    {
        for (auto& plane : planes)
            munmap (plane.memory, 2 * (size_t) sysconf (_SC_PAGESIZE));
    }

    float* samples (uint32_t c) const { return static_cast<float*> (planes[c].data); }
    bool holds (uint32_t c, const float* start, int frames) const
    {
        // True only when the whole range [start, start + frames) lies inside the plane's 1024
        // floats.
        return start >= samples (c) && start + frames <= samples (c) + maxsize / sizeof (float);
    }

    spa_chunk chunks[2] {};
    spa_data datas[2] {};
    spa_buffer buffer {};

private:
    struct Plane
    {
        char* memory = nullptr;
        void* data = nullptr;
    } planes[2];
};
} // namespace

TEST (BufferPlanes, ReadsEveryPlaneWithinItsMemoryWhateverTheChunkSays)
{
    constexpr auto maxsize = GuardedBuffer::maxsize;
    constexpr int allFrames = (int) (maxsize / sizeof (float));
    struct Case
    {
        const char* name;
        uint32_t offset[2], size[2];
        bool noChunk, noData; // on the second plane
        int frames, secondFrames;
    };
    // The expected counts are the bytes left in the plane from the offset, capped by the size,
    // divided by four. For example, offset `maxsize - 40` leaves 40 bytes, which is 10 frames. The
    // cycle follows plane 0, and plane 1 never exceeds it: 400 bytes would give 100 frames but
    // yields 50.
    const Case cases[] = {
        { "whole planes", { 0, 0 }, { maxsize, maxsize }, false, false, allFrames, allFrames },
        { "sizes past maxsize", { 0, 0 }, { 4 * maxsize, ~0u }, false, false, allFrames, allFrames },
        { "offsets past maxsize", { maxsize + 4, ~0u }, { 64, 64 }, false, false, 0, 0 },
        { "offset and size ending past maxsize", { maxsize - 40, maxsize - 20 }, { 400, 400 }, false, false, 10, 5 },
        { "a shorter second plane", { 0, 0 }, { 400, 200 }, false, false, 100, 50 },
        { "a longer second plane", { 0, 0 }, { 200, 400 }, false, false, 50, 50 },
        { "no chunk on the second plane", { 0, 0 }, { 400, 400 }, true, false, 100, 0 },
        { "no memory on the second plane", { 0, 0 }, { 400, 400 }, false, true, 100, 0 },
    };

    for (const auto& c : cases)
    {
        GuardedBuffer in, out;
        for (uint32_t p = 0; p < 2; ++p)
            in.chunks[p] = { c.offset[p], c.size[p], (int32_t) sizeof (float), 0 };
        if (c.noChunk)
            in.datas[1].chunk = nullptr;
        if (c.noData)
            in.datas[1].data = nullptr;

        const auto planes = pallix::BufferPlanes::of (&in.buffer, &out.buffer);
        EXPECT_EQ (planes.frames, c.frames) << c.name;
        ASSERT_EQ (planes.inputChannels, 2) << c.name;
        EXPECT_EQ (planes.inputFrames[0], c.frames) << c.name;
        EXPECT_EQ (planes.inputFrames[1], c.secondFrames) << c.name;
        for (uint32_t p = 0; p < 2; ++p)
            if (planes.inputFrames[p] > 0)
                EXPECT_TRUE (in.holds (p, planes.input[p], planes.inputFrames[p])) << c.name << ", plane " << p;
        EXPECT_EQ (planes.outputChannels, 2) << c.name;
    }
}

TEST (BufferPlanes, ACycleIsNoLongerThanTheOutputCanTake)
{
    GuardedBuffer in, out;
    // Output plane 1 can take only 100 floats, so the cycle shrinks to 100 even though the input
    // holds 1024.
    out.datas[1].maxsize = 100 * sizeof (float);
    auto planes = pallix::BufferPlanes::of (&in.buffer, &out.buffer);
    EXPECT_EQ (planes.frames, 100);
    EXPECT_EQ (planes.inputFrames[0], 100);

    // No output taker: the input alone sets the length. No input: nothing to process.
    planes = pallix::BufferPlanes::of (&in.buffer, nullptr);
    EXPECT_EQ (planes.frames, 1024);
    EXPECT_EQ (planes.outputChannels, 0);
    planes = pallix::BufferPlanes::of (nullptr, &out.buffer);
    EXPECT_EQ (planes.frames, 0);
    EXPECT_EQ (planes.inputChannels, 0);
    // With no chunk on output plane 0, no output channels are reported.
    out.datas[0].chunk = nullptr;
    EXPECT_EQ (pallix::BufferPlanes::of (&in.buffer, &out.buffer).outputChannels, 0);
}

// What a plane does not hold reaches the gate as silence, never as the memory after it.
TEST (BufferPlanes, WhatAPlaneLacksIsSilenceThroughTheGate)
{
    gate::GateProcessor processor;
    for (const auto& [id, plain] : { std::pair { "lookahead", 0.0f }, std::pair { "mix", 0.0f } })
    {
        auto* parameter = processor.getParameterTree().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
    pallix::ProcessingBridge bridge (processor);
    ASSERT_TRUE (bridge.prepare (48000.0, 2));

    GuardedBuffer in, out;
    // 4096 − 800 leaves 800 bytes, which is 200 frames, even though the size claims 4000.
    in.chunks[0] = { GuardedBuffer::maxsize - 800, 4000, sizeof (float), 0 }; // 200 frames at the end
    // 200 bytes from the offset to the end, so 50 frames.
    in.chunks[1] = { GuardedBuffer::maxsize - 200, 200, sizeof (float), 0 };  // only 50
    for (uint32_t c = 0; c < 2; ++c)
        std::fill (out.samples (c), out.samples (c) + 1024, -1.0f);
    const auto planes = pallix::BufferPlanes::of (&in.buffer, &out.buffer);
    ASSERT_EQ (planes.frames, 200);
    bridge.process (planes.input, planes.inputChannels, planes.output, planes.outputChannels, planes.frames,
                    planes.inputFrames);

    // At mix 0 and no lookahead the gate hands its input back.
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_EQ (out.samples (0)[i], 0.25f) << i;
        // Past its 50 frames, plane 1 must read as zero rather than as memory near the guard page.
        ASSERT_EQ (out.samples (1)[i], i < 50 ? 0.75f : 0.0f) << i;
    }
}
