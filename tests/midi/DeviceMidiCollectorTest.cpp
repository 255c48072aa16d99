/*
 * Tests the collector that takes timestamped MIDI from a device thread and hands it out in blocks,
 * each message at a sample position worked out from its time. Most tests use a fixed clock: they
 * push with chosen stamps, drain at a chosen time and compare notes and positions. Others check
 * that bytes survive the wrap of the ring, that a full ring refuses, and that the drain does not
 * allocate. The last one runs a real sending thread against the drain, and a separate test holds
 * the buffer appender to the result of `addEvent`.
 */
#include "midi/DeviceMidiCollector.h"
#include "midi/MidiBufferAppender.h"
#include "midi/MidiInputDrain.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
constexpr double startMs = 1.0e6;

/** A collector at 1 kHz, so a millisecond is a sample, with its block clock at `startMs`. */
struct Collector
{
    // The drain after the reset is there for its time alone: the next drain counts its interval
    // from it.
    Collector()
    {
        collector.reset (1000.0);
        drain (1, startMs);
    }

    void pushNoteAt (int note, double ms)
    {
        const auto message = juce::MidiMessage::noteOn (1, note, 0.5f);
        // Stamps go to `push` in seconds, while the tests and the drain work in milliseconds. A
        // failed assertion here leaves this helper but not the calling test.
        ASSERT_TRUE (collector.push (message.getRawData(), message.getRawDataSize(), ms * 0.001));
    }

    juce::MidiBuffer drain (int numSamples, double nowMs)
    {
        juce::MidiBuffer block;
        collector.removeNextBlockOfMessages (block, numSamples, nowMs);
        return block;
    }

    tulo::DeviceMidiCollector collector;
};

std::vector<std::pair<int, int>> notesAndPositions (const juce::MidiBuffer& block)
{
    std::vector<std::pair<int, int>> out;
    for (const auto metadata : block)
        out.emplace_back (metadata.getMessage().getNoteNumber(), metadata.samplePosition);
    return out;
}
} // namespace

TEST (DeviceMidiCollector, PlacesMessagesAsTheFrameworkCollectorDoes)
{
    struct Case
    {
        const char* what;
        int numSamples;
        double elapsedMs;
        std::vector<double> stampsMs;
        std::vector<std::pair<int, int>> expected;
    };
    // At one sample per millisecond, 10 ms in a block of 64 start at 64 - 10 = 54, so 2.5 lands on
    // 56. The squeeze matches whole-number scaling in 1024ths: 4 * 1024 / 10 = 409, and 5 * 409 /
    // 1024 gives 1, where exact arithmetic would give 2. In the block of 1, 100 - 32 = 68 is the
    // cut, so 50.5 is dropped and 80.5 kept.
    const Case cases[] = {
        // 10 ms passed, the block is 64 long: spacing kept, set towards its end.
        { "shorter than the block", 64, 10.0, { 2.5, 5.5 }, { { 60, 56 }, { 61, 59 } } },
        // 10 ms into a block of 4: squeezed by 4/10.
        { "longer than the block", 4, 10.0, { 2.5, 5.5, 9.5 }, { { 60, 0 }, { 61, 1 }, { 62, 3 } } },
        // 100 ms into a block of 1: only the last 32 ms count; older messages are dropped.
        { "past 32 blocks", 1, 100.0, { 50.5, 80.5 }, { { 61, 0 } } },
        // Stamped long before the last drain, or after now: held at the block's edges.
        { "outside the interval", 16, 8.0, { -19.5, 30.5 }, { { 60, 0 }, { 61, 15 } } },
    };
    // Stamps fall mid-sample: positions are truncated, as the framework's are.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Collector f;
        for (size_t i = 0; i < c.stampsMs.size(); ++i)
            f.pushNoteAt (60 + static_cast<int> (i), startMs + c.stampsMs[i]);
        EXPECT_EQ (notesAndPositions (f.drain (c.numSamples, startMs + c.elapsedMs)), c.expected);
        EXPECT_TRUE (f.drain (c.numSamples, startMs + 2.0 * c.elapsedMs).isEmpty()) << "each message comes out once";
    }
}

TEST (DeviceMidiCollector, MessagesOutOfOrderComeOutInTimeOrder)
{
    Collector f;
    f.pushNoteAt (60, startMs + 7.0);
    f.pushNoteAt (61, startMs + 2.0);
    f.pushNoteAt (62, startMs + 9.0);
    // Ten samples for ten milliseconds need no shift or scaling, so positions equal the stamps and
    // the order depends on time, not on arrival.
    const auto out = notesAndPositions (f.drain (10, startMs + 10.0));
    EXPECT_EQ (out, (std::vector<std::pair<int, int>> { { 61, 2 }, { 60, 7 }, { 62, 9 } }));
}

TEST (DeviceMidiCollector, RecordsWrappingRoundTheRingKeepTheirBytes)
{
    Collector f;
    double now = startMs;
    // Dumps of awkward lengths, so that records straddle the ring's end again and again.
    for (int round = 0; round < 200; ++round)
    {
        // Lengths run from 5 up to at most 3004 bytes and shift by 37 each round, so the records
        // meet the end of the ring at different places.
        std::vector<juce::uint8> dump (static_cast<size_t> (5 + (round * 37) % 3000));
        dump.front() = 0xf0;
        dump.back() = 0xf7;
        // The pattern moves on with the round, so bytes left over from an earlier record would
        // fail the comparison. The mask keeps them below 0x80, as data inside a system exclusive
        // message must be.
        for (size_t i = 1; i + 1 < dump.size(); ++i)
            dump[i] = static_cast<juce::uint8> ((i + (size_t) round) & 0x7f);
        ASSERT_TRUE (f.collector.push (dump.data(), static_cast<int> (dump.size()), (now + 0.5) * 0.001));
        now += 1.0;
        const auto block = f.drain (8, now);
        ASSERT_EQ (block.getNumEvents(), 1);
        const auto metadata = *block.begin();
        ASSERT_EQ (metadata.numBytes, static_cast<int> (dump.size())) << "round " << round;
        EXPECT_EQ (std::memcmp (metadata.data, dump.data(), dump.size()), 0) << "round " << round;
    }
}

TEST (DeviceMidiCollector, AFullRingRefusesAndTheDrainAllocatesNothing)
{
    Collector f;
    std::vector<juce::uint8> dump (tulo::MidiInputDrain::maxMessageBytes, 0x10);
    dump.front() = 0xf0;
    dump.back() = 0xf7;
    int accepted = 0;
    // The stamps do not matter here; the loop ends when the ring has no room for another record of
    // the largest size.
    while (f.collector.push (dump.data(), static_cast<int> (dump.size()), startMs * 0.001))
        ++accepted;
    EXPECT_GE (accepted, 6);
    // The accepted bytes stay below the capacity, since a stored record can take more room than
    // its message, as `storedSize` allows for.
    EXPECT_LT (accepted * static_cast<int> (dump.size()), tulo::DeviceMidiCollector::capacityBytes);
    std::vector<juce::uint8> tooLong (tulo::MidiInputDrain::maxMessageBytes + 1, 0x10);
    EXPECT_FALSE (f.collector.push (tooLong.data(), static_cast<int> (tooLong.size()), startMs * 0.001));

    juce::MidiBuffer block;
    // The buffer gets its full room beforehand, counted with `storedSize`, so that its own growth
    // is not charged to the drain.
    block.ensureSize (static_cast<size_t> (accepted * tulo::MidiInputDrain::storedSize (static_cast<int> (dump.size()))));
    {
        // The counter lives in a scope of its own, which confines it to the drain.
        tulo::test::AllocationCounter counter;
        f.collector.removeNextBlockOfMessages (block, 128, startMs + 3.0);
        EXPECT_EQ (counter.allocations(), 0u);
    }
    EXPECT_EQ (block.getNumEvents(), accepted);
    EXPECT_TRUE (f.collector.push (dump.data(), static_cast<int> (dump.size()), startMs * 0.001)) << "room again after the drain";
}

TEST (MidiBufferAppender, GivesWhatAddEventGivesInAnyOrder)
{
    // The list has ties and steps backwards (2 after 9, 0 after 11). At equal positions `addEvent`
    // puts the later event behind the earlier one, and the appender must do the same.
    const int positions[] = { 0, 0, 3, 3, 9, 2, 9, 11, 0, 11 };
    juce::MidiBuffer appended, added;
    // Both buffers start with one event, so the appender also has to work with content it did not
    // write.
    appended.addEvent (juce::MidiMessage::noteOn (2, 1, 0.5f), 5);
    added.addEvent (juce::MidiMessage::noteOn (2, 1, 0.5f), 5);
    tulo::MidiBufferAppender appender (appended);
    for (int i = 0; i < (int) std::size (positions); ++i)
    {
        const auto message = juce::MidiMessage::noteOn (1, 40 + i, 0.5f);
        ASSERT_TRUE (appender.add (message.getRawData(), message.getRawDataSize(), positions[i]));
        added.addEvent (message, positions[i]);
    }
    ASSERT_EQ (appended.data.size(), added.data.size());
    EXPECT_EQ (std::memcmp (appended.data.begin(), added.data.begin(), (size_t) added.data.size()), 0);
}

TEST (DeviceMidiCollectorConcurrency, EveryMessageArrivesOnceAndInOrderWhileTheDeviceSends)
{
    tulo::DeviceMidiCollector collector;
    collector.reset (48000.0);
    constexpr int total = 20000;
    std::atomic<bool> done { false };

    // Each message carries its count: channel, controller number and value, seven bits each.
    std::thread device ([&]
                        {
        // The count goes up only after a successful push, so a full ring delays the sender but
        // loses nothing. For example, 19999 travels as channel 2, controller 28, value 31, since
        // 16384 + 28 * 128 + 31 = 19999.
        for (int i = 0; i < total;)
        {
            const auto message = juce::MidiMessage::controllerEvent (1 + (i >> 14), (i >> 7) & 0x7f, i & 0x7f);
            if (collector.push (message.getRawData(), message.getRawDataSize(), juce::Time::getMillisecondCounterHiRes() * 0.001))
                ++i;
            else
                std::this_thread::yield();
        }
        done.store (true); });

    juce::MidiBuffer block;
    block.ensureSize (tulo::DeviceMidiCollector::capacityBytes);
    int next = 0;
    int outOfOrder = 0;
    for (bool last = false; ! last;)
    {
        // The flag must be read before the drain. If it is already set, the sender has pushed its
        // last message, and this final drain collects the rest; read afterwards, it could end the
        // loop with messages still in the ring.
        last = done.load();
        block.clear();
        collector.removeNextBlockOfMessages (block, 64);
        for (const auto metadata : block)
        {
            const auto m = metadata.getMessage();
            const auto count = ((m.getChannel() - 1) << 14) | (m.getControllerNumber() << 7) | m.getControllerValue();
            if (count != next)
                ++outOfOrder;
            // Counts arrivals even when one is out of place, so the final total shows a lost or
            // doubled message separately from the order check.
            ++next;
        }
        std::this_thread::sleep_for (std::chrono::microseconds (100));
    }
    device.join();
    EXPECT_EQ (outOfOrder, 0);
    EXPECT_EQ (next, total);
}
