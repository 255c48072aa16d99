/*
 * Follows MIDI maps through a whole processor: learning a controller, saving the map under its
 * device's name, loading it in a later run, and assigning host macros. DeviceRun connects a fake
 * device before the first housekeeping tick. Its play() then carries a message through the device,
 * two audio blocks and the binding engine's timer callback, after which cutoff() shows the effect.
 * The macro tests need no device and use the fixture alone.
 */
#include "edit/MidiAssignController.h"
#include "edit/MidiMappingEditor.h"
#include "midi/BindingEngine.h"
#include "midi/ControlRegistry.h"
#include "midi/FakeMidiDeviceBackend.h"
#include "midi/MidiDeviceManager.h"
#include "midi/MidiMappingStore.h"
#include "processor/ProcessorTestSupport.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::test;

/** One run of the program with a scripted device "Test Keys" on slot 1. This machine has no
    ALSA sequencer to offer a virtual port, so the fake backend stands in for the hardware. */
struct DeviceRun
{
    DeviceRun (PluginProcessor& processor, FakeMidiDevices& devicesToUse) : p (processor), devices (devicesToUse)
    {
        // The fake backend must be in place before syncDevices, which fills the slots from
        // whatever backend is set.
        p.useMidiDeviceBackend (std::make_unique<FakeMidiDeviceBackend> (devices));
        p.getMidiDeviceManager().syncDevices();
        p.prepareToPlay (48000.0, blockSize);
        p.clearStockKitLoadPending();
        p.runHousekeeping();
    }

    // Uses the processor, which therefore has to outlive the run.
    ~DeviceRun() { p.releaseResources(); }

    /** The controller message arrives from the device, then the bindings' tick handles it. */
    void play (const juce::MidiMessage& message)
    {
        auto stamped = message;
        stamped.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
        // A failed ASSERT returns from play() alone, and the calling test carries on with its next
        // line.
        ASSERT_TRUE (devices.play ("keys", stamped));
        for (int i = 0; i < 2; ++i)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer none;
            p.processBlock (buffer, none);
        }
        // Called by hand, so that the result is there when play() returns and no timer has to be
        // waited for.
        p.getBindingEngine().timerCallback();
    }

    float cutoff()
    {
        const auto* control = p.getControlRegistry().findControl (target);
        // The fallback of -1 lies outside the cutoff's range, so a missing control fails the range
        // checks instead of passing as a low value.
        return control != nullptr ? control->getValue() : -1.0f;
    }

    static constexpr int blockSize = 256;
    const ControlAddress target = ControlAddress::makeNamed (controlIds::padId (0), ids::filterCutoff.toString());
    // Both references belong to the test, which must keep them alive for as long as the run.
    PluginProcessor& p;
    FakeMidiDevices& devices;
};

// Collects the result texts in order of arrival, so a test can compare the whole list and notice
// an extra message as well as a missing one.
struct ResultEar : MidiAssignController::Listener
{
    void midiAssignResult (const juce::String& text, bool) override { texts.add (text); }
    juce::StringArray texts;
};

TEST (ProcessorMidiMaps, ALearntControllerIsSavedAndMovesTheCutoffInTheNextRun)
{
    FakeMidiDevices devices;
    devices.plug ("keys", "Test Keys");
    ProcessorFixture f;
    ResultEar ear;
    {
        // The inner block ends this run, and with it the use of the first processor, before that
        // processor is replaced below.
        DeviceRun first (f.p(), devices);
        auto& assign = f.p().getMidiAssign();
        assign.addListener (&ear);
        // The order matters: assign mode on, then the target, then the controller that is to be
        // bound to it.
        assign.setAssignMode (true);
        ASSERT_TRUE (assign.selectTarget (first.target));
        first.play (juce::MidiMessage::controllerEvent (1, 74, 64));
        // The ear is declared after the fixture and so is destroyed before it. It must not stay
        // registered.
        assign.removeListener (&ear);
        EXPECT_EQ (ear.texts, juce::StringArray ("Pad 1 Filter Cutoff <- CC 74 (Test Keys)"));
        // JUCE lists the step that would be undone next at index 0.
        EXPECT_EQ (f.p().getEditHistory().getUndoManager().getUndoDescriptions()[0], "Learn MIDI Mapping");
    }
    const auto saved = f.p().getMidiMappingStore().loadForDevice ("Test Keys");
    ASSERT_TRUE (saved.has_value()) << "the learn was saved at once";
    ASSERT_EQ (saved->bindings.size(), 1u);
    EXPECT_EQ (saved->bindings[0].number, 74);
    EXPECT_TRUE (f.p().getMidiMappingStore().mapsFolder().isAChildOf (f.home.getFolder()));

    // The old processor goes first. Assigning the new one directly would construct it while the
    // old one was still alive over the same home folder.
    f.processor.reset();
    f.processor = std::make_unique<PluginProcessor>();
    DeviceRun second (f.p(), devices);
    // The new processor starts without the binding, so the movement below must come from the map
    // loaded on the next line.
    EXPECT_FALSE (second.p.getMidiRouter().snapshot().binding (MessageClass::controlChange, 1, 74, 1).isPresent());
    ASSERT_TRUE (f.p().getMidiMappingEditor().loadMapForDevice ("Test Keys"));
    second.play (juce::MidiMessage::controllerEvent (1, 74, 0));
    const auto low = second.cutoff();
    second.play (juce::MidiMessage::controllerEvent (1, 74, 127));
    const auto high = second.cutoff();
    // The controller's ends reach the ends of the cutoff's range: 0 gives about 20 and 127 about
    // 26041.
    EXPECT_NEAR (low, 20.0f, 1.0f);
    EXPECT_NEAR (high, 26041.0f, 1.0f);
}

TEST (ProcessorMidiMaps, OnlyDevicePortsAreSavedAndPortsAreLabelledByTheirDevice)
{
    FakeMidiDevices devices;
    devices.plug ("keys", "Test Keys");
    ProcessorFixture f;
    DeviceRun run (f.p(), devices);
    auto& assign = f.p().getMidiAssign();
    // Port 0 is the host, port 1 takes the name of the plugged device, and a slot with no device
    // falls back to its number.
    EXPECT_EQ (assign.portLabel (0), "Host");
    EXPECT_EQ (assign.portLabel (1), "Test Keys");
    EXPECT_EQ (assign.portLabel (4), "Slot 4");

    auto& editor = f.p().getMidiMappingEditor();
    // The same route is set on port 0 and then on port 1. Only the second edit makes the maps
    // folder appear.
    ASSERT_TRUE (editor.setRoute (0, { { 0, 2, 1, 255, 0 } }));
    EXPECT_FALSE (f.p().getMidiMappingStore().mapsFolder().exists()) << "the host's port is never saved";
    ASSERT_TRUE (editor.setRoute (1, { { 0, 2, 1, 255, 0 } }));
    const auto saved = f.p().getMidiMappingStore().loadForDevice ("Test Keys");
    ASSERT_TRUE (saved.has_value());
    EXPECT_EQ (saved->routes.size(), 1u);
}

TEST (ProcessorMidiMaps, AnEditOnASecondUnitOfADeviceIsSavedFromThatUnit)
{
    FakeMidiDevices devices;
    devices.plug ("keys", "Twin Keys");
    devices.plug ("keys-2", "Twin Keys");
    ProcessorFixture f;
    DeviceRun run (f.p(), devices);
    auto& store = f.p().getMidiMappingStore();
    // Two units with one name occupy two ports but share one saved map, so the store has to know
    // which port to save from.
    ASSERT_EQ (store.portsForDevice ("Twin Keys"), (std::vector<int> { 1, 2 }));

    // Only port 2 gets a route, for channel 5. Had port 1 been saved, the list of routes would be
    // empty.
    ASSERT_TRUE (f.p().getMidiMappingEditor().setRoute (2, { { 0, 5, static_cast<std::uint8_t> (RouteKind::off), 255, 0 } }));
    const auto saved = store.loadForDevice ("Twin Keys");
    ASSERT_TRUE (saved.has_value());
    ASSERT_EQ (saved->routes.size(), 1u) << "the port that changed is the one saved";
    EXPECT_EQ (saved->routes[0].channel, 5);
}

TEST (ProcessorMidiMaps, RestoringHostStateDropsAWaitingMacro)
{
    ProcessorFixture f;
    // Captured before the macro assignment begins. Slot 7 is then waiting, and restoring takes it
    // back to 0, which means none.
    const auto state = capture (f.p());
    auto& assign = f.p().getMidiAssign();
    assign.beginMacroAssign (7);
    ASSERT_EQ (assign.getMacroSlot(), 7);
    f.p().setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (assign.getMacroSlot(), 0);
    EXPECT_FALSE (assign.isAssignMode());
}

TEST (ProcessorMidiMaps, AMacroTapMapsTheHostMacroAsOneStep)
{
    ProcessorFixture f;
    auto& assign = f.p().getMidiAssign();
    // Answers in place of the real pointer, so that the close does not depend on the mouse of the
    // machine running the test.
    assign.setPointerHeldTest ([]
                               { return false; });
    assign.beginMacroAssign (3);
    ASSERT_TRUE (assign.selectTarget (ControlAddress::makeNamed (controlIds::padId (0), ids::filterCutoff.toString())));
    EXPECT_TRUE (assign.isClosing());
    EXPECT_EQ (f.p().getEditHistory().getUndoManager().getUndoDescriptions()[0], "Map Macro");
    // The delayed close must run before the test ends, or its timer outlives the program.
    EXPECT_TRUE (pumpUntil ([&assign]
                            { return ! assign.isClosing(); },
                            3000));
}
} // namespace
