/*
 * Stands in for what surrounds the router: a drain that feeds it queued device input, and two
 * sinks that record what it passes on. A test fills a slot of pending, lets a block run, then
 * reads the sinks' events and counters.
 */
#pragma once

#include "midi/MidiClockSink.h"
#include "midi/MidiInputDrain.h"
#include "midi/MidiRouter.h"
#include "midi/MidiThruSink.h"

#include <array>
#include <vector>

namespace tulo::test
{
/** Device input as the router sees it: what a test queues per slot arrives in the next block. */
struct FakeMidiDrain : MidiInputDrain
{
    FakeMidiDrain()
    {
        for (auto& buffer : pending)
            buffer.ensureSize (16384);
    }

    void discardPendingInput() override
    {
        for (auto& buffer : pending)
            buffer.clear();
    }

    void removeNextBlockOfMessages (int slot, juce::MidiBuffer& destination, int numSamples) override
    {
        auto& source = pending[(size_t) slot];
        destination.addEvents (source, 0, numSamples, 0);
        // The slot is emptied whole although only offsets 0 to numSamples - 1 were copied: in a
        // 64-sample block an event queued at 70 is discarded, not kept for the next block.
        source.clear();
    }

    void setSampleRate (double rate) override { lastRate = rate; }
    void closeAll() override { ++closes; }

    std::array<juce::MidiBuffer, 8> pending;
    double lastRate = 0.0;
    int closes = 0;
};

struct ThruEvent
{
    int offset;
    std::uint8_t status, data1, data2;
};

struct RecordingThruSink : MidiThruSink
{
    void handleThru (int offset, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override
    {
        // At capacity further events are ignored, so recording never reallocates during a block
        // and the list keeps the earliest events.
        if (events.size() < events.capacity())
            events.push_back ({ offset, status, data1, data2 });
    }
    void requestThruReset() override { ++resets; }

    RecordingThruSink() { events.reserve (1024); }
    std::vector<ThruEvent> events;
    std::atomic<int> resets { 0 };
};

struct RecordingClockSink : MidiClockSink
{
    void handleClockMessage (std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int offset) override
    {
        if (events.size() < events.capacity())
            events.push_back ({ offset, status, data1, data2 });
    }

    RecordingClockSink() { events.reserve (1024); }
    std::vector<ThruEvent> events;
};
} // namespace tulo::test
