/*
 * Checks a port that queues messages in a ring, from which its drain thread sends them to a MIDI
 * device in batches, while immediate messages bypass the batches. The fake device's log records
 * both kinds and can hold the drain inside the device, so that a test decides what waits in the
 * ring. The port is prepared, opened and given a block before messages are queued. The last test
 * sends a pad note through the real ALSA sequencer and is skipped where that cannot be used.
 */
#include "midi/StandaloneDeviceMidiOutputPort.h"
#include "midi/MidiOutputTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{
using namespace tulo::test;
using Port = tulo::StandaloneDeviceMidiOutputPort;
using M = SentMessage;

struct StandaloneFixture
{
    PadsFixture pads;
    std::shared_ptr<FakeOutputLog> log = std::make_shared<FakeOutputLog>();
    Port port { pads.pads, fakeOpener (log) };

    StandaloneFixture() { port.prepare (26040.0, 512); }
    // Runs before the members are destroyed, so a drain thread still held in the device is let go
    // before the port is torn down, even when a failed ASSERT ends the test early.
    ~StandaloneFixture() { log->release(); }

    /** Opens the device and holds its drain thread inside the device with one batch. */
    void openHeld()
    {
        log->holdNextBatch();
        ASSERT_TRUE (port.openDevice ("Fake Out"));
        port.beginBlock (64);
        // This message only gives the drain something to get stuck on. Once it is held, the ring
        // is empty and whatever a test sends next stays there until release.
        ASSERT_TRUE (port.sendMessage (0, 0xfe, 0, 0, false));
        ASSERT_TRUE (log->waitUntilHeld());
    }
};

TEST (StandaloneDeviceMidiOutputPort, AClosedPortTakesNothing)
{
    StandaloneFixture f;
    EXPECT_FALSE (f.port.isOpen());
    EXPECT_FALSE (f.port.sendMessage (0, 0x90, 36, 100, false));
    EXPECT_FALSE (f.port.sendNow (0xb0, 1, 2));
    f.port.padNote ({ 0, 0, 1.0f, true, 0.0f });
    EXPECT_FALSE (f.port.openDevice ("missing"));
    EXPECT_FALSE (f.port.isOpen());
    EXPECT_EQ (f.port.getActiveCalls(), 0);
}

TEST (StandaloneDeviceMidiOutputPort, ADrainSendsOneBatchAMillisecondAheadWithTheMachinesOwnEventsFirst)
{
    StandaloneFixture f;
    f.openHeld();

    f.port.beginBlock (64);
    ASSERT_TRUE (f.port.sendMessage (10, 0x90, 50, 1, true));
    ASSERT_TRUE (f.port.sendMessage (10, 0x90, 36, 2, false));
    ASSERT_TRUE (f.port.sendMessage (5, 0x80, 37, 0, false));
    const auto before = juce::Time::getMillisecondCounterHiRes();
    f.log->release();
    ASSERT_TRUE (pumpUntilBatches (*f.log, 2));
    const auto after = juce::Time::getMillisecondCounterHiRes();

    const auto batches = f.log->batches();
    ASSERT_EQ (batches.size(), 2u);
    // Batch 0 is the message from openHeld. Offsets count from the earliest event, so 5 becomes 0
    // and 10 becomes 5, where the own note precedes the thru note that was sent before it.
    EXPECT_EQ (batches[1].messages, (std::vector<M> { { 0, 0x80, 37, 0 }, { 5, 0x90, 36, 2 }, { 5, 0x90, 50, 1 } }));
    // The drain reads the clock somewhere between before and after and adds one millisecond, so
    // both bounds move by 1.
    EXPECT_GE (batches[1].startMs, before + 1.0);
    EXPECT_LE (batches[1].startMs, after + 1.0);
    EXPECT_EQ (batches[1].sampleRate, 26040.0);
    EXPECT_EQ (f.port.getDeviceName(), "Fake Out");
}

TEST (StandaloneDeviceMidiOutputPort, AFullRingCountsOutboundQueueFullAndThruLeavesRoomForTheMachine)
{
    StandaloneFixture f;
    f.openHeld();

    for (int i = 0; i < Port::ringCapacity - Port::thruReserve; ++i)
        ASSERT_TRUE (f.port.sendMessage (0, 0xb0, 1, 1, false));
    EXPECT_FALSE (f.port.sendMessage (0, 0x90, 60, 100, true));
    EXPECT_EQ (f.port.getSkippedThru(), 1);
    EXPECT_TRUE (f.port.sendMessage (0, 0x80, 60, 0, true));

    // Starts one higher because the thru note-off above already took a place from the reserve; the
    // loop then fills the ring exactly.
    for (int i = Port::ringCapacity - Port::thruReserve + 1; i < Port::ringCapacity; ++i)
        ASSERT_TRUE (f.port.sendMessage (0, 0xb0, 1, 1, false));
    EXPECT_FALSE (f.port.sendMessage (0, 0x90, 36, 100, false));
    EXPECT_EQ (f.port.getDroppedOutput(), 1);
    f.log->release();
}

TEST (StandaloneDeviceMidiOutputPort, ClosingAfterAHitOnAReservedNoteDoesNotWait)
{
    StandaloneFixture f;
    ASSERT_TRUE (f.port.openDevice ("Fake Out"));
    f.port.reserveNote (1, 36);
    f.port.beginBlock (64);
    f.port.padNote ({ 0, 0, 1.0f, true, 0.0f });
    // The count has to be back at 0 on the path a reserved note takes too; the time limit below
    // catches a close that waits.
    EXPECT_EQ (f.port.getActiveCalls(), 0);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    f.port.closeDevice();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 200.0);
    EXPECT_FALSE (f.port.isOpen());
}

TEST (StandaloneDeviceMidiOutputPort, ClosingEndsTheHeldNotesOnTheDeviceAtOnce)
{
    StandaloneFixture f;
    f.pads.pad (0).setTriggerMode (1);
    ASSERT_TRUE (f.port.openDevice ("Fake Out"));
    f.port.beginBlock (64);
    f.port.padNote ({ 0, 0, 1.0f, true, 0.0f });
    // A program change has one data byte, so the 99 is not sent: the log shows 0 in its place and
    // a length of 2.
    EXPECT_TRUE (f.port.sendNow (0xc0, 5, 99));
    EXPECT_TRUE (f.port.sendDirect (0xfc, 0, 0));
    f.port.closeDevice();

    EXPECT_EQ (f.log->immediate(), (std::vector<M> { { -1, 0xc0, 5, 0 }, { -1, 0xfc, 0, 0 }, { -1, 0x80, 36, 0 }, { -1, 0xb0, 123, 0 } }));
    EXPECT_EQ (f.log->immediateSizes, (std::vector<int> { 2, 1, 3, 3 })); // each at its standard length
}

/** Why the platform's sequencer cannot be used here, or empty when it can. */
juce::String sequencerUnavailableReason()
{
    // Asking for both reading and writing also rules out a node that exists but that this user may
    // not use.
    const auto fd = ::open ("/dev/snd/seq", O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return "no ALSA sequencer (/dev/snd/seq cannot be opened); the fake device's cases cover the port";
    ::close (fd);
    return {};
}

struct Collector : juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        const juce::ScopedLock held (lock);
        received.push_back (message);
    }
    // Messages arrive on a MIDI thread while the test polls, so both sides take this lock around
    // received.
    juce::CriticalSection lock;
    std::vector<juce::MidiMessage> received;
};

TEST (StandaloneDeviceMidiOutputPort, AVirtualInputOfTheSequencerReceivesAPadNote)
{
    if (const auto reason = sequencerUnavailableReason(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    Collector collector;
    // The random suffix keeps the lookup below from matching an input of another run on the same
    // machine.
    const juce::String name = "Tulo Test Input " + juce::String (juce::Random::getSystemRandom().nextInt (1000000));
    auto input = juce::MidiInput::createNewDevice (name, &collector);
    if (input == nullptr)
        GTEST_SKIP() << "the sequencer opened but made no virtual input";
    input->start();

    juce::String identifier;
    // A virtual input is a destination for others, so it is listed among the outputs. The listed
    // name may have text around the given one, hence contains instead of equality.
    for (const auto& info : juce::MidiOutput::getAvailableDevices())
        if (info.name.contains (name))
            identifier = info.identifier;
    ASSERT_TRUE (identifier.isNotEmpty());

    PadsFixture pads;
    // With no opener passed, the port goes to the platform's devices instead of the fake.
    Port port { pads.pads };
    port.prepare (26040.0, 512);
    ASSERT_TRUE (port.openDevice (identifier));
    port.beginBlock (64);
    port.padNote ({ 0, 0, 1.0f, true, 0.0f });

    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    auto got = false;
    while (! got && juce::Time::getMillisecondCounter() < deadline)
    {
        // Sleeps before taking the lock, so the callback can append between polls; the test gives
        // up after two seconds.
        juce::Thread::sleep (5);
        const juce::ScopedLock held (collector.lock);
        for (const auto& message : collector.received)
            got = got || (message.isNoteOn() && message.getNoteNumber() == 36);
    }
    EXPECT_TRUE (got);
    port.closeDevice();
    input->stop();
}
} // namespace
