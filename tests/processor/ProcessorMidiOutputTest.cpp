/*
 * Checks the MIDI that leaves the processor: pad notes, clock, thru and button lights, and the
 * settings that choose the output and clock devices. For the plug-in, HostRun sends blocks through
 * processBlock and logs the events left in the buffer, with times that run on from block to block.
 * The standalone tests build their processor inside StandaloneScope and use fake devices. Two
 * tests leave HostRun's log aside, one to count allocations and one to drive the engine directly.
 */
#include "processor/ProcessorTestSupport.h"

#include "engine/sampling/FakeInputDevices.h"
#include "midi/MidiClockSender.h"
#include "midi/MidiClockTransportSource.h"
#include "midi/MidiFeedbackPort.h"
#include "midi/MidiOutputTestSupport.h"
#include "midi/MidiRouter.h"
#include "midi/OutputDeviceFollower.h"
#include "midi/PluginBufferMidiOutputPort.h"
#include "midi/StandaloneDeviceMidiOutputPort.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;
namespace ids = tulo::ids;

// The time counts host samples from the start of the run. The status byte keeps the channel in its
// low four bits, so 0x90 is a note-on on channel 1 and 0x99 one on channel 10. Data bytes that a
// short message lacks stay 0.
struct HostEvent
{
    long long time = 0;
    int status = 0;
    int data1 = 0;
    int data2 = 0;
};

/** Runs host blocks through the processor and keeps what comes out, in host samples. */
struct HostRun
{
    ProcessorFixture f;
    long long start = 0;
    std::vector<HostEvent> out;

    // One MidiBuffer carries the input in and the output back, as with a real host. Times are
    // taken relative to start, which moves on only after the events are logged: with blocks of
    // 512, position 20 of the second block becomes 532.
    void block (int n, std::vector<std::pair<int, juce::MidiMessage>> in = {})
    {
        juce::AudioBuffer<float> buffer (2, n);
        juce::MidiBuffer midi;
        for (const auto& [position, message] : in)
            midi.addEvent (message, position);
        f.p().processBlock (buffer, midi);
        for (const auto event : midi)
            out.push_back ({ start + event.samplePosition, event.data[0], event.numBytes > 1 ? event.data[1] : 0,
                             event.numBytes > 2 ? event.data[2] : 0 });
        start += n;
    }

    // Compares the whole status byte, so the same kind of message on another channel does not
    // match.
    std::vector<HostEvent> withStatus (int status) const
    {
        std::vector<HostEvent> found;
        for (const auto& e : out)
            if (e.status == status)
                found.push_back (e);
        return found;
    }
};

TEST (ProcessorMidiOutput, ThePluginSendsPadNotesIntoTheHostBufferAndCarriesLateOnesToTheNextBlock)
{
    for (const auto rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        HostRun run;
        // The plug-in writes to the host's buffer and has no device port; the standalone program
        // has it the other way round.
        EXPECT_NE (run.f.p().getPluginMidiOutputPort(), nullptr);
        EXPECT_EQ (run.f.p().getStandaloneMidiOutputPort(), nullptr);
        run.f.p().prepareToPlay (rate, 512);
        // The notes are delayed by the reported latency, so they line up with the audio once the
        // host compensates for it.
        const auto d = run.f.p().getLatencySamples();
        const auto engineRate = run.f.p().getEngineRate();
        const auto ratio = rate / engineRate;

        // Near the block's end: the note-off 1 ms later falls into the next block.
        const auto at = 500;
        run.block (512, { { at, juce::MidiMessage::noteOn (1, 37, 1.0f) } });
        run.block (512);

        // The position is rounded to an engine sample and then scaled back. At an engine rate of
        // 26040 and a host rate of 48000, 500 gives 271.25, rounded to 271, which returns as
        // 499.54 and so lands on 500.
        const auto offset = std::lround (at * engineRate / rate);
        const auto on = run.withStatus (0x90);
        const auto off = run.withStatus (0x80);
        ASSERT_EQ (on.size(), 1u);
        ASSERT_EQ (off.size(), 1u);
        EXPECT_EQ (on[0].data1, 37);
        EXPECT_EQ (on[0].data2, 127);
        EXPECT_EQ (on[0].time, d + std::lround (ratio * (double) offset));
        // The note-off is due past the first block of 512 and has to be kept for the second.
        EXPECT_GE (off[0].time, 512);
        // The 26 engine samples are about 1 ms at a rate near 26 kHz. One host sample is allowed
        // for rounding.
        EXPECT_NEAR ((double) off[0].time, d + ratio * (double) (offset + 26), 1.0);
    }
}

TEST (ProcessorMidiOutput, TheSettingsReachThePortAndTheClock)
{
    HostRun run;
    run.f.p().prepareToPlay (48000.0, 512);
    auto& settings = run.f.p().getSettingsStore();

    settings.set (ids::midiTriggerMode, "absolute"); // the note 45 coming in plays pad 9
    // Pad 9 is the second pad of the second bank when banks hold eight pads, so bank-relative
    // output gives 36 + 1 = 37 instead of 45.
    settings.set (ids::midiOutputPadMapping, "bankRelative");
    run.block (512, { { 0, juce::MidiMessage::noteOn (1, 45, 1.0f) } });
    ASSERT_EQ (run.withStatus (0x90).size(), 1u);
    EXPECT_EQ (run.withStatus (0x90)[0].data1, 37);

    settings.set (ids::midiClockSendEnabled, true);
    EXPECT_TRUE (run.f.p().getMidiClockSender().isEnabled());
    run.f.engine().getInternalTransport().playing.store (true);
    // 40 blocks of 512 are 20480 samples. At 120 BPM a pulse falls every 1000 samples, which makes
    // about 20 of them, well over the 10 asked for below.
    for (int i = 0; i < 40; ++i)
        run.block (512);
    EXPECT_EQ (run.withStatus (0xfa).size(), 1u);
    const auto pulses = run.withStatus (0xf8);
    ASSERT_GT (pulses.size(), 10u);
    // MIDI clock runs at 24 pulses per quarter note, here converted to host samples.
    const auto spacing = 60.0 / run.f.p().getProjectBpm() / 24.0 * 48000.0;
    for (size_t i = 1; i < pulses.size(); ++i)
        EXPECT_NEAR ((double) (pulses[i].time - pulses[i - 1].time), spacing, 2.5) << "pulse " << i;

    // Released by the host: the clock stops and the Stop goes out with the next block.
    run.f.p().releaseResources();
    run.f.p().prepareToPlay (48000.0, 512);
    // Forgets all that came before the release, so the Stop found below must have come from the
    // new block.
    run.out.clear();
    run.block (512);
    ASSERT_FALSE (run.withStatus (0xfc).empty());
    // block() has already moved start on by 512, so this is the first sample of the block just
    // rendered.
    EXPECT_EQ (run.withStatus (0xfc)[0].time, run.start - 512);
}

TEST (ProcessorMidiOutput, AHostResetEndsHeldNotesWithAllNotesOff)
{
    HostRun run;
    run.f.p().prepareToPlay (48000.0, 512);
    // In this mode the note is still held when the reset comes. A default pad sends its note-off
    // after about 1 ms, as the first test shows.
    run.f.p().getPadManager().getPadParametersByIndex (0)->setTriggerMode (1);
    run.block (512, { { 0, juce::MidiMessage::noteOn (1, 36, 1.0f) } });
    run.out.clear();

    run.f.p().reset();
    run.block (512);
    // Exactly two events in this order: the held note's own note-off, then controller 123, All
    // Notes Off.
    ASSERT_EQ (run.out.size(), 2u);
    EXPECT_EQ (run.out[0].status, 0x80);
    EXPECT_EQ (run.out[0].data1, 36);
    EXPECT_EQ (run.out[1].status, 0xb0);
    EXPECT_EQ (run.out[1].data1, 123);
}

TEST (ProcessorMidiOutput, ABlockOfHitsAndClockThroughThePluginPortAllocatesNothing)
{
    HostRun run;
    run.f.p().prepareToPlay (48000.0, 256);
    run.f.p().getSettingsStore().set (ids::midiClockSendEnabled, true);
    run.f.engine().getInternalTransport().playing.store (true);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Reserved in advance, because the counted loop adds its notes to this buffer and growing it
    // there would count as an allocation.
    midi.ensureSize (8192);
    // Four uncounted blocks let state that is made on first use settle.
    for (int warm = 0; warm < 4; ++warm)
        run.f.p().processBlock (buffer, midi);

    AllocationCounter counter;
    for (int i = 0; i < 200; ++i)
    {
        // Removes the events but keeps the reserved memory.
        midi.clear();
        // Eight notes from 36 to 43, 30 samples apart. The last falls at 210, inside the block of
        // 256.
        for (int k = 0; k < 8; ++k)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + k, 1.0f), k * 30);
        run.f.p().processBlock (buffer, midi);
    }
    EXPECT_EQ (counter.allocations(), 0u);
}

/** Makes the next processor the standalone kind. */
struct StandaloneScope
{
    // The type is read while the processor is being constructed, so the scope may close as soon as
    // the fixture exists.
    StandaloneScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone); }
    ~StandaloneScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

TEST (ProcessorMidiOutput, TheStandaloneOpensTheChosenDeviceAndFollowsAnExternalClockWhenAsked)
{
    std::unique_ptr<ProcessorFixture> f;
    {
        StandaloneScope scope;
        f = std::make_unique<ProcessorFixture>();
    }
    auto& p = f->p();
    auto* port = p.getStandaloneMidiOutputPort();
    ASSERT_NE (port, nullptr);
    EXPECT_EQ (p.getPluginMidiOutputPort(), nullptr);
    ASSERT_NE (p.getMidiClockFollower(), nullptr);

    auto log = std::make_shared<FakeOutputLog>();
    // Set before a device is named, so that the choice below goes to the fake opener and not to a
    // real port.
    port->setDeviceOpener (fakeOpener (log));
    auto& settings = p.getSettingsStore();
    // A setting takes effect within the call to set, which is why the port can be checked on the
    // very next line.
    settings.set (ids::midiOutputDevice, "Fake Out");
    EXPECT_TRUE (port->isOpen());
    EXPECT_EQ (port->getDeviceName(), "Fake Out");
    settings.set (ids::midiOutputDevice, "");
    EXPECT_FALSE (port->isOpen());

    EXPECT_FALSE (p.getMidiClockFollower()->isEnabled());
    // Changing the source switches the follower on and off, while the follower object itself
    // exists from the start.
    settings.set (ids::midiClockSyncSource, "external");
    EXPECT_TRUE (p.getMidiClockFollower()->isEnabled());
    EXPECT_TRUE (p.isFollowingExternalClock());
    settings.set (ids::midiClockSyncSource, "internal");
    EXPECT_FALSE (p.getMidiClockFollower()->isEnabled());
}
TEST (ProcessorMidiOutput, TheStandaloneFollowsItsWindowsOutputDeviceFromTheFirstHousekeepingTick)
{
    std::unique_ptr<ProcessorFixture> f;
    {
        StandaloneScope scope;
        f = std::make_unique<ProcessorFixture>();
    }
    std::atomic<FakeInputDevice*> current { nullptr };
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<FakeInputDeviceType> (
        std::vector<FakeInputSpec> { { "Built-in", 0, true, 48000.0, 2 }, { "Interface", 0, true, 48000.0, 2 } }, current));
    // No inputs, two outputs, no saved setup, and no falling back to a default device if opening
    // fails.
    manager.initialise (0, 2, nullptr, false);

    f->p().getSettingsStore().set (ids::selectedOutputDevice, "Interface");
    f->p().setAudioDeviceManagerProvider ([&manager]
                                          { return &manager; });
    // Neither the setting nor the provider creates the follower. It appears with the first
    // housekeeping tick, which also moves the manager to the chosen device.
    EXPECT_EQ (f->p().getOutputDeviceFollower(), nullptr);
    f->p().runHousekeeping();
    EXPECT_NE (f->p().getOutputDeviceFollower(), nullptr);
    EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, "Interface");
    // Locals are destroyed in reverse order, so without this line the manager would go first and
    // leave the processor behind it.
    f.reset(); // the follower goes with the processor, before the device manager
}
TEST (ProcessorMidiOutput, InThePluginABacklitPadButtonLeavesThePadsNoteToTheHost)
{
    HostRun run;
    auto& p = run.f.p();
    p.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (p.getMidiFeedbackPort().isBacklightMode()); // the machine's default
    // Pad 4 now sends note 40 on channel 10, the same note the button is bound to below, so light
    // and pad compete for one note.
    p.getPadManager().getPadParametersByIndex (4)->setPadMidiChannel (10);

    tulo::ControlDescriptor button;
    button.address = tulo::ControlAddress::makeNamed ("app", "testButton");
    button.kind = tulo::ControlKind::trigger;
    button.getValue = []
    { return 0.0f; };
    // The id follows from the address and can be asked for before the control is registered.
    const auto id = p.getControlRegistry().idForAddress (button.address);
    p.getControlRegistry().registerControl (button);
    tulo::MappingChangeSet set;
    set.bindingEdits.push_back ({ 1, static_cast<std::uint8_t> (tulo::MessageClass::note), 10, 40, { id, 5, 0, 0, 1 } });
    ASSERT_TRUE (p.getMidiRouter().applyMappingChanges (set));
    p.getMidiFeedbackPort().runPass();
    // Lit although the button's value is 0: in backlight mode being mapped is enough.
    EXPECT_EQ (p.getMidiFeedbackPort().getLitCount(), 1);

    run.block (512, { { 0, juce::MidiMessage::noteOn (1, 40, 1.0f) } }); // pad 4
    // The note came in on channel 1 and leaves on the pad's channel 10, hence 0x99. A single event
    // shows that the light neither swallowed nor doubled it.
    const auto on = run.withStatus (0x99);
    ASSERT_EQ (on.size(), 1u);
    EXPECT_EQ (on[0].data1, 40);
}

TEST (ProcessorMidiOutput, TheLightValueFollowsTheOpenDeviceAndTheColourSetting)
{
    std::unique_ptr<ProcessorFixture> f;
    {
        StandaloneScope scope;
        f = std::make_unique<ProcessorFixture>();
    }
    auto& p = f->p();
    auto log = std::make_shared<FakeOutputLog>();
    p.getStandaloneMidiOutputPort()->setDeviceOpener (fakeOpener (log));
    auto& settings = p.getSettingsStore();

    EXPECT_EQ (p.getMidiFeedbackPort().getLightValue(), 127);
    // The colour alone changes nothing. It counts once the open device is one with coloured
    // lights, where yellow gives 13 and red gives 5; other devices, or none, get 127.
    settings.set (ids::apcLedColor, "yellow");
    EXPECT_EQ (p.getMidiFeedbackPort().getLightValue(), 127);
    settings.set (ids::midiOutputDevice, "APC mini mk2");
    EXPECT_EQ (p.getMidiFeedbackPort().getLightValue(), 13);
    settings.set (ids::apcLedColor, "red");
    EXPECT_EQ (p.getMidiFeedbackPort().getLightValue(), 5);
    settings.set (ids::midiOutputDevice, "");
    EXPECT_EQ (p.getMidiFeedbackPort().getLightValue(), 127);

    settings.set (ids::midiBacklightMappedButtons, false);
    EXPECT_FALSE (p.getMidiFeedbackPort().isBacklightMode());
}
/** A playing transport that counts how often the engine moves it on. */
struct CountingTransport final : tulo::TransportSource
{
    // Reports a transport that plays at 120 BPM in 4/4 and stays at position 0, however often it
    // is advanced.
    tulo::TransportSnapshot snapshot() const override { return { true, 0.0, 120.0, 4, 4 }; }
    void advance (int, double) override { ++advances; }
    double shiftPosition (double) override { return 0.0; }
    int advances = 0;
};

TEST (ProcessorMidiOutput, TheEngineMovesAnExternalClockOnOncePerBlock)
{
    ProcessorFixture f;
    f.p().prepareToPlay (26040.0, 128);
    CountingTransport clock;
    // The engine is handed the address of a local that dies before the fixture, so it must be
    // taken back at the end.
    f.engine().setMidiClockTransport (&clock);
    f.engine().useMidiClockTransport();

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    // Calls the engine directly, so each turn is exactly one engine block and ten turns must give
    // ten advances.
    for (int i = 0; i < 10; ++i)
        f.engine().renderBlock (buffer, midi);
    EXPECT_EQ (clock.advances, 10);

    // Switches to the internal transport first, so the engine is not left using a clock that is
    // then taken away.
    f.engine().useInternalTransport();
    f.engine().setMidiClockTransport (nullptr);
}
TEST (ProcessorMidiOutput, FromThreeHundredEightyFourQueuedEventsThruNoteOnsAreSkippedAndNoteOffsKept)
{
    HostRun run;
    auto& p = run.f.p();
    p.prepareToPlay (48000.0, 512);
    tulo::MappingChangeSet set;
    // Routes channel 2 of the host's port and lets its notes pass through, which is why the output
    // below has status 0x91 and 0x81.
    set.routeEdits.push_back ({ 0, 2, static_cast<std::uint8_t> (tulo::RouteKind::controlBindings), 255, tulo::ThruMask::notes });
    ASSERT_TRUE (p.getMidiRouter().applyMappingChanges (set));

    std::vector<std::pair<int, juce::MidiMessage>> in;
    // 400 note-ons at positions 0 to 399, with i % 128 keeping the note numbers valid. The 20
    // note-offs come after them, when the limit has already been reached.
    for (int i = 0; i < 400; ++i)
        in.push_back ({ i, juce::MidiMessage::noteOn (2, i % 128, 0.5f) });
    for (int i = 0; i < 20; ++i)
        in.push_back ({ 450, juce::MidiMessage::noteOff (2, i) });
    run.block (512, in);

    // 384 note-ons pass and 400 - 384 = 16 are skipped. The note-offs still go out, 404 events in
    // all, so no sounding note is left hanging.
    EXPECT_EQ (run.withStatus (0x91).size(), 384u);
    EXPECT_EQ (run.withStatus (0x81).size(), 20u);
    EXPECT_EQ (p.getMidiOutputPort().getSkippedThru(), 16);
    // Skipped thru notes have a counter of their own and do not count as dropped output.
    EXPECT_EQ (p.getMidiOutputPort().getDroppedOutput(), 0);
}
} // namespace
