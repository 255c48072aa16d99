/*
 * Carries MIDI from the audio thread to a hardware output: sendMessage stamps each event and
 * pushes it into a ring, and the drain thread pops what has gathered, orders it into one batch and
 * passes it to the device. Sends from the message thread bypass the ring. One lock covers the
 * device, the batch, the scratch array and the ring's reading side; sendMessage does not take it.
 * openDevice starts the drain thread once the device is in place, and closeDevice stops the thread
 * before it lets the device go.
 */
#include "midi/StandaloneDeviceMidiOutputPort.h"

namespace tulo
{
class StandaloneDeviceMidiOutputPort::DrainThread final : public juce::Thread
{
public:
    explicit DrainThread (StandaloneDeviceMidiOutputPort& p) : juce::Thread ("Tulo MIDI out"), port (p) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            port.drainOnce();
            wait (1);
        }
    }

private:
    StandaloneDeviceMidiOutputPort& port;
};

StandaloneDeviceMidiOutputPort::StandaloneDeviceMidiOutputPort (IPadManager& pads, MidiOutputDevice::Opener deviceOpener)
    : MidiOutputPort (pads), opener (std::move (deviceOpener))
{
    batch.ensureSize (8192);
}

// Closing here, before the base destructor runs, keeps this class's overrides and members usable
// while held notes are released.
StandaloneDeviceMidiOutputPort::~StandaloneDeviceMidiOutputPort() { closeDevice(); }

bool StandaloneDeviceMidiOutputPort::sendMessage (int offset, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, bool isThru)
{
    if (! isOpen())
        return false;
    // With 896 or more events queued, 128 places or fewer are free and thru is refused, except for
    // note-offs, whose loss would leave a note sounding.
    if (isThru && ! isThruNoteOff (status, data2) && ringCapacity - ring.getNumReady() <= thruReserve)
    {
        countSkippedThru();
        return false;
    }
    // The stamp is a sample position on a 32-bit count that wraps; a negative offset counts as 0.
    const OutputEvent event { runningCount + static_cast<std::uint32_t> (juce::jmax (0, offset)), status, data1, data2,
                              static_cast<std::uint8_t> (isThru ? 1 : 0) };
    if (ring.push (event))
        return true;
    countDropped();
    return false;
}

namespace
{
    /** The message at its status byte's standard length: a Stop is one byte on the wire. */
    juce::MidiMessage messageOf (std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
    {
        const juce::uint8 bytes[] = { status, data1, data2 };
        return juce::MidiMessage (bytes, juce::jlimit (1, 3, juce::MidiMessage::getMessageLengthFromFirstByte (status)));
    }
} // namespace

bool StandaloneDeviceMidiOutputPort::sendDirect (std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    // Unlike sendNow this does not ask the open flag, so it still reaches the device after
    // closeDevice has cleared the flag but before it resets the device.
    sendMessageNow (messageOf (status, data1, data2));
    return true;
}

bool StandaloneDeviceMidiOutputPort::sendNow (std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    if (! isOpen())
        return false;
    sendMessageNow (messageOf (status, data1, data2));
    return true;
}

void StandaloneDeviceMidiOutputPort::sendMessageNow (const juce::MidiMessage& message)
{
    const juce::ScopedLock guard (lock);
    if (device != nullptr)
        device->sendMessageNow (message);
}

void StandaloneDeviceMidiOutputPort::sendBlockNow (const juce::MidiBuffer& messages)
{
    // Under the lock, held by the drain.
    if (device != nullptr)
        device->sendBlockNow (messages, juce::Time::getMillisecondCounterHiRes() + 1.0, drainRate);
}

void StandaloneDeviceMidiOutputPort::prepare (double rate, int maxBlock)
{
    MidiOutputPort::prepare (rate, maxBlock);
    const juce::ScopedLock guard (lock);
    drainRate = getSampleRate();
    batch.clear();
    // The constructor already reserved 8192 bytes, so this grows the batch just for blocks above
    // 1024 samples.
    batch.ensureSize ((size_t) juce::jmax (1024, 8 * maxBlock));
}

void StandaloneDeviceMidiOutputPort::reset()
{
    MidiOutputPort::reset();
    dropQueued();
}

void StandaloneDeviceMidiOutputPort::dropQueued()
{
    const juce::ScopedLock guard (lock);
    // The drain thread pops too; the lock makes the two take turns, as the ring allows one
    // consumer at a time.
    while (ring.pop (taken.data(), ringCapacity) > 0)
    {
    }
}

void StandaloneDeviceMidiOutputPort::drainOnce()
{
    const juce::ScopedLock guard (lock);
    const auto count = ring.pop (taken.data(), ringCapacity);

    // Stamps 0xFFFFFFF0 and 0x00000010 lie 32 apart across the wrap, so the first becomes the base
    // and they land at 0 and 32.
    auto base = count > 0 ? taken[0].time : 0u;
    for (int i = 1; i < count; ++i)
        // Times wrap with the running count: the earliest is the one furthest behind.
        if (static_cast<std::int32_t> (taken[(size_t) i].time - base) < 0)
            base = taken[(size_t) i].time;

    batch.clear();
    // Two passes put the port's own events in first; at an equal position the buffer keeps
    // insertion order, so thru follows them.
    for (const std::uint8_t thru : { std::uint8_t { 0 }, std::uint8_t { 1 } })
        for (int i = 0; i < count; ++i)
        {
            const auto& event = taken[(size_t) i];
            if (event.isThru != thru)
                continue;
            const juce::uint8 bytes[] = { event.status, event.data1, event.data2 };
            const auto size = juce::jlimit (1, 3, juce::MidiMessage::getMessageLengthFromFirstByte (event.status));
            batch.addEvent (bytes, size, juce::jmax (0, static_cast<std::int32_t> (event.time - base)));
        }

    if (! batch.isEmpty())
        sendBlockNow (batch);
}

bool StandaloneDeviceMidiOutputPort::openDevice (const juce::String& newIdentifier)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (isOpen() && newIdentifier == identifier)
        return true;

    // The old device goes first, so a failed open leaves the port closed.
    closeDevice();
    auto opened = opener != nullptr ? opener (newIdentifier) : nullptr;
    if (opened == nullptr)
        return false;

    {
        const juce::ScopedLock guard (lock);
        device = std::move (opened);
    }
    identifier = newIdentifier;
    open.store (true);
    drainThread = std::make_unique<DrainThread> (*this);
    drainThread->startThread();
    return true;
}

void StandaloneDeviceMidiOutputPort::closeDevice()
{
    JUCE_ASSERT_MESSAGE_THREAD
    open.store (false);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (activeCalls.load() != 0 && juce::Time::getMillisecondCounterHiRes() - start < 250.0)
        juce::Thread::sleep (0);

    // Must come before the device is reset, or the note-offs would have nowhere to go.
    releaseHeldNotes();

    if (drainThread != nullptr)
    {
        drainThread->stopThread (500);
        drainThread.reset();
    }
    {
        const juce::ScopedLock guard (lock);
        device.reset();
    }
    identifier = {};
    // Events left over must not reach the next device opened.
    dropQueued();
}

juce::String StandaloneDeviceMidiOutputPort::getDeviceName() const
{
    const juce::ScopedLock guard (lock);
    return device != nullptr ? device->getName() : juce::String();
}
} // namespace tulo
