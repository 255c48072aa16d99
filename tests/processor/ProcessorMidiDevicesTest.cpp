/*
 * Checks which MIDI reaches the pads: the host's buffer in the plug-in, the device slots in the
 * standalone program. The kind is fixed when the processor is constructed, so StandaloneScope has
 * to be declared ahead of PlayingProcessor. PlayingProcessor loads a flat sound on pad 0 and
 * renders blocks, and the peak level tells whether a note got through. One test counts allocations
 * instead, and the last one sends through a real virtual port where the system offers one.
 */
#include "midi/MidiDeviceManager.h"
#include "processor/ProcessorTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{
using namespace tulo::test;

// JUCE keeps this type in a per-thread value that the AudioProcessor constructor reads, so the
// scope must open first and on the same thread. The destructor puts Undefined back, or the next
// test's processor would be standalone too.
struct StandaloneScope
{
    StandaloneScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone); }
    ~StandaloneScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

/** A processor whose pad 0 (note 36) holds a flat sound, prepared and past its first tick. */
struct PlayingProcessor
{
    PlayingProcessor()
    {
        f.loadFlatSample (0);
        f.p().prepareToPlay (48000.0, blockSize);
        // Cleared ahead of the tick, so that no stock kit load is pending when housekeeping first
        // runs and pad 0 keeps its flat sound.
        f.p().clearStockKitLoadPending();
        f.p().runHousekeeping();
    }

    static juce::MidiMessage padNote()
    {
        auto message = juce::MidiMessage::noteOn (1, 36, 1.0f);
        // Seconds on the high resolution millisecond counter, the time base JUCE uses for messages
        // from a MIDI input.
        message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
        return message;
    }

    /** The loudest sample of a few blocks, the first with the given host MIDI. */
    float peakOfBlocks (juce::MidiBuffer hostMidi = {}, int blocks = 4)
    {
        float loudest = 0.0f;
        for (int i = 0; i < blocks; ++i)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            // A new AudioBuffer holds undefined samples, so it is cleared before its peak can mean
            // anything.
            buffer.clear();
            f.p().processBlock (buffer, hostMidi);
            // Without this the same buffer would strike the pad again in the next block.
            hostMidi.clear();
            loudest = std::max (loudest, peak (buffer, 0));
        }
        return loudest;
    }

    static constexpr int blockSize = 256;
    ProcessorFixture f;
};

juce::MidiBuffer hostNote()
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
    return midi;
}

TEST (ProcessorMidiDevices, ThePlugInOpensNoDeviceAndPlaysTheHostsNotes)
{
    PlayingProcessor playing;
    auto& p = playing.f.p();
    auto& devices = p.getMidiDeviceManager();
    EXPECT_EQ (p.getMidiInputDrain(), &devices) << "an offline render empties the slots";
    EXPECT_FALSE (devices.isFollowingDeviceList());

    // Starts at 1 because port 0 belongs to the host.
    for (int slot = 1; slot < tulo::MidiDeviceManager::numSlots; ++slot)
        EXPECT_FALSE (devices.hasOpenInput (slot)) << "slot " << slot;
    // Silence first, so the level measured on the next line can come from nothing but the host's
    // note.
    EXPECT_LT (playing.peakOfBlocks(), 1.0e-4f);
    EXPECT_GT (playing.peakOfBlocks (hostNote()), 0.1f);
}

TEST (ProcessorMidiDevices, TheStandalonePlaysItsDeviceSlotsAndNotItsWindowsMidi)
{
    StandaloneScope standalone;
    PlayingProcessor playing;
    auto& devices = playing.f.p().getMidiDeviceManager();
    EXPECT_TRUE (devices.isFollowingDeviceList()) << "opened at the first housekeeping tick";

    EXPECT_LT (playing.peakOfBlocks (hostNote()), 1.0e-4f) << "the window's MIDI would double the devices";

    // The note skips the device and enters slot 3 directly. Two blocks of 256 samples, about 10.7
    // ms at 48000, are enough for it to sound.
    devices.pushMessage (3, PlayingProcessor::padNote());
    EXPECT_GT (playing.peakOfBlocks ({}, 2), 0.1f) << "a device note sounds in the blocks that follow";
}

TEST (ProcessorMidiDevicesRealTime, TheStandalonesBlockDrainsEverySlotWithoutAllocating)
{
    StandaloneScope standalone;
    PlayingProcessor playing;
    auto& p = playing.f.p();
    auto& devices = p.getMidiDeviceManager();
    juce::AudioBuffer<float> buffer (2, PlayingProcessor::blockSize);
    juce::MidiBuffer hostMidi;
    p.processBlock (buffer, hostMidi); // the first block may settle lazily made state

    std::size_t allocations = 0;
    for (int block = 0; block < 20; ++block)
    {
        const auto stamp = juce::Time::getMillisecondCounterHiRes() * 0.001;
        // Fills each slot past port 0 with 18 note-on and note-off pairs: i = 0 and 1 give note
        // 36, i = 34 and 35 give note 53.
        for (int slot = 1; slot < tulo::MidiDeviceManager::numSlots; ++slot)
            for (int i = 0; i < 36; ++i)
            {
                auto message = i % 2 == 0 ? juce::MidiMessage::noteOn (1, 36 + i / 2, 0.8f) : juce::MidiMessage::noteOff (1, 36 + i / 2);
                message.setTimeStamp (stamp);
                devices.pushMessage (slot, message);
            }
        // Created after the pushes, so that only the block itself is measured.
        const AllocationCounter counter;
        p.processBlock (buffer, hostMidi);
        allocations += counter.allocations();
    }
    EXPECT_EQ (allocations, 0u);
}

// A virtual port of this process stands for a keyboard plugged into the standalone program.
TEST (ProcessorMidiDevices, AVirtualPortsNoteSoundsAPadInTheStandalone)
{
    // Only probes whether the sequencer can be opened. The descriptor is closed at once, and a
    // machine without one skips the test.
    const auto fd = ::open ("/dev/snd/seq", O_RDWR | O_NONBLOCK);
    if (fd < 0)
        GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq cannot be opened); TheStandalonePlaysItsDeviceSlotsAndNotItsWindowsMidi covers the path through pushMessage";
    ::close (fd);

    // The random number keeps the name apart from other ports, since the slot is looked up by this
    // name below. The port exists before the processor, so the first housekeeping tick can find
    // it.
    auto port = juce::MidiOutput::createNewDevice ("Tulo Test Pads " + juce::String (juce::Random::getSystemRandom().nextInt (1000000)));
    if (port == nullptr)
        GTEST_SKIP() << "the sequencer opened but made no virtual port";

    StandaloneScope standalone;
    PlayingProcessor playing;
    const auto& entries = playing.f.p().getMidiDeviceManager().getSlotEntries();
    ASSERT_TRUE (std::any_of (entries.begin(), entries.end(), [&] (const auto& e)
                              { return e.name == port->getName() && e.active; }));

    port->sendMessageNow (juce::MidiMessage::noteOn (1, 36, 1.0f));
    auto loudest = 0.0f;
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    // Delivery through the sequencer takes an unknown time, so one block is rendered about every 5
    // ms until the pad is heard or 2 seconds are over.
    while (loudest < 0.1f && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (5);
        loudest = playing.peakOfBlocks ({}, 1);
    }
    EXPECT_GT (loudest, 0.1f);
}
} // namespace
