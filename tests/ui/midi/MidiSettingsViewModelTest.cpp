/*
 * Checks the MIDI settings view-model without any component: its labels, cached rows, edits,
 * warnings and output-device handling. The model reads slots and mappings from the processor,
 * keeps them as rows, and tells its listeners when they are renewed. Edits made through it go to
 * the mapping editor, so tests look for the result in the rows, the router snapshot, the undo list
 * and the device's file. Changes made directly in the router or device manager do not show until
 * refresh or refreshIfRoutingChanged is called, and several tests depend on that gap. The output
 * test uses a fake opener, while the last test uses real sequencer ports and skips itself where
 * there are none.
 */
#include "ui/midi/MidiSettingsViewModel.h"

#include "edit/MidiMappingEditor.h"
#include "midi/MidiOutputTestSupport.h"
#include "midi/MidiRouter.h"
#include "midi/StandaloneDeviceMidiOutputPort.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "support/AllocationCounter.h"
#include "ui/midi/MidiSettingsTestSupport.h"

#include <gtest/gtest.h>

#include <tuple>

namespace tulo::test
{
namespace
{
    using Model = MidiSettingsViewModel;

    // Counts the notifications it gets and can run a hook inside one, which lets a test change the
    // listener list in the middle of a pass.
    struct CountingListener : Model::Listener
    {
        void midiSettingsChanged() override
        {
            ++calls;
            // The call is counted before the hook runs, so the count is right even if the hook
            // changes who is listening.
            if (onCall)
                onCall();
        }
        int calls = 0;
        std::function<void()> onCall;
    };

    // Builds a row as the panel would hand it in; a pad of -1 means that the route has no target
    // pad.
    Model::RouteRow routeRow (int channel, RouteKind kind, int thru = 0, int pad = -1)
    {
        return { channel, static_cast<std::uint8_t> (kind), static_cast<std::uint8_t> (thru), pad };
    }

    /** Binds a message of the slot straight in the router, as learning elsewhere would. */
    void bindDirect (PluginProcessor& p, MessageClass cls, int channel, int number, int slot, ControlAddressId handle, std::uint8_t flags = 0)
    {
        // This goes past the mapping editor and the view-model, so the model's rows stay as they
        // were until it is refreshed. The new binding starts with mode and encoding 0.
        MappingChangeSet changes;
        changes.bindingEdits.push_back ({ slot, static_cast<std::uint8_t> (cls), channel, number, { handle, 0, 0, flags, 1 } });
        ASSERT_TRUE (p.getMidiRouter().applyMappingChanges (changes));
    }

    // The filter cutoff of pad 0, a control the registry knows, so a binding to it has a name to
    // show.
    const ControlAddress cutoff = ControlAddress::makeNamed (controlIds::padId (0), ids::filterCutoff.toString());
} // namespace

TEST (MidiSettingsViewModel, LabelsNameKindsClassesAndSources)
{
    EXPECT_EQ (routeKindLabel (0), "Off");
    EXPECT_EQ (routeKindLabel (4), "Pads + Controls");
    // A kind past the known ones reads as "Off", while an unknown message class reads as
    // "Unknown".
    EXPECT_EQ (routeKindLabel (7), "Off");
    EXPECT_EQ (messageClassLabel (4), "Pitch Bend");
    EXPECT_EQ (messageClassLabel (9), "Unknown");
    EXPECT_EQ (bindingSourceLabel (0, 10, 36), "Ch 10 Note 36");
    EXPECT_EQ (bindingSourceLabel (1, 1, 7), "Ch 1 CC 7");
    // Program change and pitch bend have a single source per channel, so their labels leave the
    // number out.
    EXPECT_EQ (bindingSourceLabel (2, 5, 0), "Ch 5 Program");
    EXPECT_EQ (bindingSourceLabel (4, 2, 0), "Ch 2 Pitch Bend");
}

TEST (MidiSettingsViewModel, DeviceRowsFollowTheSlotListAndTheRefreshPoll)
{
    MidiSettingsFixture f ({ { "keys", "Test Keys" } });
    const auto& rows = f.model->getDevices();
    // The host row is there besides the one device plugged, and it comes first as slot 0.
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_TRUE (rows[0].isHost);
    EXPECT_EQ (rows[0].name, "Host");
    EXPECT_EQ (rows[1].name, "Test Keys");
    EXPECT_EQ (rows[1].slot, 1);
    EXPECT_TRUE (rows[1].connected);

    CountingListener ear;
    f.model->addListener (&ear);
    {
        // The counter's own block keeps the count to the poll alone. The poll runs on a timer, so
        // the usual case of no change must cost no memory.
        const AllocationCounter counter;
        f.model->refreshIfRoutingChanged();
        EXPECT_EQ (counter.allocations(), 0u) << "the timers' poll allocates nothing while nothing changed";
    }
    EXPECT_EQ (ear.calls, 0) << "nothing changed";

    f.devices.unplug ("keys");
    f.p().getMidiDeviceManager().syncDevices();
    // The poll notices the manager's change by itself and notifies once; the row remains, now
    // marked as not connected.
    f.model->refreshIfRoutingChanged();
    EXPECT_EQ (ear.calls, 1);
    ASSERT_EQ (f.model->getDevices().size(), 2u);
    EXPECT_FALSE (f.model->getDevices()[1].connected) << "an unplugged device keeps its row";

    // Bound behind the model's back: the rows stay empty until the next poll compares the routing
    // and renews them.
    bindDirect (f.p(), MessageClass::controlChange, 1, 74, 1, f.p().getControlRegistry().idForAddress (cutoff));
    EXPECT_TRUE (f.model->bindingRows (1).empty()) << "rows are cached";
    f.model->refreshIfRoutingChanged();
    EXPECT_EQ (ear.calls, 2);
    EXPECT_EQ (f.model->bindingRows (1).size(), 1u);
    // The listener lives on this test's stack, so it is taken off before it goes out of scope.
    f.model->removeListener (&ear);
}

TEST (MidiSettingsViewModel, AListenerRemovedInAPassIsNotCalled)
{
    MidiSettingsFixture f ({});
    CountingListener first, second;
    // The first listener removes the second while the pass is still under way, so a pass over a
    // plain copy of the list would wrongly call the second one.
    first.onCall = [&]
    { f.model->removeListener (&second); };
    f.model->addListener (&first);
    // Adding the same listener twice must not double its calls, hence the count of 1 below.
    f.model->addListener (&first);
    f.model->addListener (&second);
    f.model->refresh();
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 0);
    f.model->removeListener (&first);
}

TEST (MidiSettingsViewModel, RouteEditsCheckSlotChannelKindAndPadInThatOrder)
{
    MidiSettingsFixture f ({ { "keys", "Test Keys" } });
    auto& m = *f.model;
    struct Case
    {
        ActionResult result;
        const char* message;
    };
    // Kept in a variable because the table below stores a raw pointer into its text, which must
    // stay alive through the loop.
    const auto thruText = Model::thruUnavailableReason (7);
    EXPECT_TRUE (thruText.startsWith ("MIDI Thru is not available on this slot."));
    // Slot 6 is the last one with thru. Slot 7 is a valid slot for everything else, and -1 stands
    // for no slot.
    EXPECT_TRUE (Model::thruUnavailableReason (6).isEmpty());
    EXPECT_FALSE (Model::isThruAvailable (7));
    EXPECT_FALSE (Model::isThruAvailable (-1));

    // The edits run while the list is being built, and the loop only checks their answers. Some
    // break two rules at once to fix the order of the checks: slot 7 with channel 99 gets the thru
    // answer, not the channel one. Slot 8 does not exist, so even channel 1 is refused there.
    for (const auto& c : { Case { m.setRouteThru (7, 99, 1), thruText.toRawUTF8() }, // before the channel
                           Case { m.setRouteKind (1, 0, 1), "Channel 0 is not a MIDI channel." },
                           Case { m.setRouteKind (1, 17, 1), "Channel 17 is not a MIDI channel." },
                           Case { m.setRouteKind (8, 1, 1), "Channel 1 is not a MIDI channel." },
                           Case { m.setRouteThru (1, 17, 1), "Channel 17 is not a MIDI channel." },
                           Case { m.setRouteTargetPad (1, 1, 3), "The target pad only applies to an Instrument route." },
                           Case { m.applyRouteEdit (1, {}), "Nothing to change." },
                           Case { m.applyRouteEdit (1, { routeRow (1, RouteKind::padTrigger), routeRow (0, RouteKind::off) }),
                                  "Channel 0 is not a MIDI channel." },
                           Case { m.applyRouteEdit (9, { routeRow (1, RouteKind::padTrigger) }), "Nothing changed." } })
    {
        // The edit holding channels 1 and 0 fails as a whole. Its valid first row must not be
        // applied, which the empty undo list and the unchanged kind 4 below confirm.
        EXPECT_FALSE (c.result.ok) << c.message;
        EXPECT_EQ (c.result.message, c.message);
    }
    EXPECT_TRUE (f.undoNames().isEmpty()) << "no failed edit changed anything";
    EXPECT_EQ (m.routeRows (1)[0].kind, 4);
    EXPECT_TRUE (m.routeRows (8).empty());
    EXPECT_TRUE (m.routeRows (-1).empty());

    // A target pad is accepted only on an Instrument route, so channel 2 is made one first.
    ASSERT_TRUE (m.setRouteKind (1, 2, 2).ok);
    // The values are the pad asked for, the byte the router stores and the pad the row shows. "No
    // pad" is -1 in the model but 255 in the router, and has to come back as -1.
    for (const auto& [pad, stored, shown] : { std::tuple { 5, 5, 5 }, std::tuple { -1, 255, -1 } })
    {
        const auto set = m.setRouteTargetPad (1, 2, pad);
        EXPECT_TRUE (set.ok) << pad;
        EXPECT_EQ (set.message, "Channel 2 set to Instrument.");
        EXPECT_EQ (f.p().getMidiRouter().snapshot().route (1, 2).instrumentPad(), stored);
        EXPECT_EQ (m.routeRows (1)[1].targetPad, shown);
    }
    // Pads count from zero, so 32 would be a thirty-third pad.
    const auto tooFar = m.setRouteTargetPad (1, 2, 32);
    EXPECT_FALSE (tooFar.ok);
    EXPECT_EQ (tooFar.message, "Pad 32 is not a pad.");
}

TEST (MidiSettingsViewModel, RouteEditsAreOneUndoStepAndSaveTheDevicesFile)
{
    MidiSettingsFixture f ({ { "keys", "Test Keys" } });
    auto& m = *f.model;

    // The values it already has: still a step, and the "set to" answer.
    const auto same = m.setRouteKind (1, 1, 4);
    // Channel 1 already has kind 4, the default. A route edit with equal values still succeeds and
    // is recorded, unlike a binding edit, which answers "Nothing changed."
    EXPECT_TRUE (same.ok);
    EXPECT_EQ (same.message, "Channel 1 set to Pads + Controls.");
    EXPECT_EQ (f.undoNames(), juce::StringArray (MidiMappingEditor::routingName));
    EXPECT_EQ (m.mappingSource ("Test Keys"), Model::MappingSource::saved) << "the edit wrote the device's file";

    ASSERT_TRUE (m.setRouteKind (1, 3, 1).ok);
    // 1 | 8 is 9, and keeping just the low three bits leaves 1.
    const auto thruOnly = m.setRouteThru (1, 3, 1 | 8);
    EXPECT_EQ (thruOnly.message, "Channel 3 set to Pads.");
    EXPECT_EQ (m.routeRows (1)[2].thru, 1) << "the mask keeps its three bits";

    // Two rows in one call make one edit with a shared message; channels 4 and 5 land in row
    // indexes 3 and 4.
    const auto two = m.applyRouteEdit (1, { routeRow (4, RouteKind::controlBindings, 2), routeRow (5, RouteKind::off) });
    EXPECT_TRUE (two.ok);
    EXPECT_EQ (two.message, "Updated 2 channels.");
    // The four steps are the unchanged kind, the new kind on channel 3, its thru, and the pair of
    // channels.
    EXPECT_EQ (f.undoNames().size(), 4);
    EXPECT_EQ (m.routeRows (1)[3].kind, 3);
    EXPECT_EQ (m.routeRows (1)[3].thru, 2);
    EXPECT_EQ (m.routeRows (1)[4].kind, 0);

    // No refresh is called afterwards: the model's rows have to follow an undo by themselves.
    ASSERT_TRUE (f.p().getEditHistory().undo());
    EXPECT_EQ (m.routeRows (1)[3].kind, 4) << "one undo takes both channels back";
    EXPECT_EQ (m.routeRows (1)[4].kind, 4);
}

TEST (MidiSettingsViewModel, SlotSevenKeepsItsThruBitsWhateverTheEditSays)
{
    MidiSettingsFixture f ({});
    // Uses the editor because the view-model refuses to set thru on slot 7. The fields are slot 7,
    // channel 1, kind 1, no target pad, and thru bits 5.
    ASSERT_TRUE (f.p().getMidiMappingEditor().setRoute (7, { { 7, 1, 1, 255, 5 } }));
    // The row asks for thru 0, and the stored 5 must survive while the kind and pad are taken.
    // Otherwise changing a kind on this slot would erase bits the user has no means of setting
    // again here.
    const auto edited = f.model->applyRouteEdit (7, { routeRow (1, RouteKind::instrument, 0, 4) });
    EXPECT_TRUE (edited.ok);
    EXPECT_EQ (edited.message, "Channel 1 set to Instrument.");
    const auto row = f.model->routeRows (7)[0];
    EXPECT_EQ (row.thru, 5);
    EXPECT_EQ (row.kind, 2);
    EXPECT_EQ (row.targetPad, 4);
}

TEST (MidiSettingsViewModel, BindingRowsNameTheirSourceAndTargetAndEditsKeepTheLsbHalf)
{
    MidiSettingsFixture f ({ { "keys", "Test Keys" } });
    auto& registry = f.p().getControlRegistry();
    const auto handle = registry.idForAddress (cutoff);
    // Marked as the low half of a 14-bit pair, a flag that later edits of the same binding have to
    // carry along.
    bindDirect (f.p(), MessageClass::note, 10, 36, 1, handle, BindingEntry::isLsbHalf);
    bindDirect (f.p(), MessageClass::programChange, 5, 0, 1, handle);
    bindDirect (f.p(), MessageClass::controlChange, 1, 7, 1, 999999); // past the registry's table
    // The three bindings went directly into the router, so the rows must be renewed before they
    // are read.
    f.model->refresh();

    // A copy, not a reference: rows[0] and rows[2] are handed back to the model below, after edits
    // have rebuilt its own rows.
    const auto rows = f.model->bindingRows (1);
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].sourceLabel, "Ch 10 Note 36");
    EXPECT_EQ (rows[0].classLabel, "Note");
    EXPECT_TRUE (rows[0].targetFound);
    EXPECT_EQ (rows[0].targetLabel, registry.findControl (cutoff)->name);
    EXPECT_TRUE (rows[0].isLsbHalf);
    EXPECT_EQ (rows[1].sourceLabel, "Ch 1 CC 7") << "ordered by class, then channel and number";
    // A handle the registry does not know still gives a row, with a placeholder name, so the user
    // can see the binding and remove it.
    EXPECT_EQ (rows[1].targetLabel, "(unassigned target)");
    EXPECT_FALSE (rows[1].targetFound);
    EXPECT_EQ (rows[2].sourceLabel, "Ch 5 Program");
    EXPECT_EQ (rows[2].number, 0);
    EXPECT_TRUE (rows[2].singleValueClass);
    // Slot 0 exists but has no bindings, and slot 8 does not exist; both give an empty list and
    // not an error.
    EXPECT_TRUE (f.model->bindingRows (0).empty());
    EXPECT_TRUE (f.model->bindingRows (8).empty());

    // Mode 0, encoding 0 and both switches off are what the binding already has, so the edit is
    // refused.
    const auto unchanged = f.model->updateBinding (rows[0], 0, 0, false, false);
    EXPECT_FALSE (unchanged.ok);
    EXPECT_EQ (unchanged.message, "Nothing changed.");

    // The arguments are mode 2, encoding 1, invert on and pickup on.
    const auto updated = f.model->updateBinding (rows[0], 2, 1, true, true);
    EXPECT_TRUE (updated.ok);
    EXPECT_EQ (updated.message, "Updated Ch 10 Note 36.");
    const auto& entry = f.p().getMidiRouter().snapshot().binding (MessageClass::note, 10, 36, 1);
    // updateBinding has no argument for the low-half flag, so it must be merged from the stored
    // entry. Writing just the two switches would break up the 14-bit pair.
    EXPECT_EQ (entry.flags, BindingEntry::invert | BindingEntry::isLsbHalf | BindingEntry::softTakeover);
    EXPECT_EQ (entry.mode, 2);
    EXPECT_EQ (entry.encoding, 1);
    EXPECT_TRUE (f.model->bindingRows (1)[0].invert) << "an edit refreshes the rows";
    EXPECT_EQ (f.undoNames()[0], MidiMappingEditor::editBindingName);

    const auto removed = f.model->removeBinding (rows[2]);
    EXPECT_EQ (removed.message, "Removed Ch 5 Program.");
    EXPECT_EQ (f.model->bindingRows (1).size(), 2u);
    // The same row a second time now points at an empty place, which must be reported as a failure
    // and not as another removal.
    const auto again = f.model->removeBinding (rows[2]);
    EXPECT_FALSE (again.ok);
    EXPECT_EQ (again.message, "That binding could not be removed.");
}

TEST (MidiSettingsViewModel, WarningsCountUnusableDevicesAndUnitsSharingAName)
{
    // Seven hardware slots: the eighth device finds none.
    MidiSettingsFixture f ({ { "d1", "Pads A" }, { "d2", "Twin" }, { "d3", "Twin" }, { "d4", "Pads D" }, { "d5", "Pads E" }, { "d6", "Pads F" }, { "d7", "Pads G" }, { "d8", "Pads H" } });
    // Eight devices less seven hardware slots leaves one, which also selects the singular wording
    // of the warning.
    EXPECT_EQ (f.model->unusableDeviceCount(), 1);
    EXPECT_EQ (f.model->unusableDevicesWarning(), "1 MIDI device could not be used: this app supports 7 hardware controllers at once. Unplug one to make room.");
    // d2 and d3 differ in identifier but share a name. Mappings are kept by name, so the two
    // cannot have separate ones.
    EXPECT_EQ (f.model->duplicateDeviceWarning(),
               "Two or more units named \"Twin\" are connected (2 of them). They share ONE saved mapping and will drive the same controls "
               "together. Set each unit to a different MIDI channel to tell them apart.");

    MidiSettingsFixture plain ({ { "d1", "Pads A" } });
    EXPECT_TRUE (plain.model->unusableDevicesWarning().isEmpty());
    EXPECT_TRUE (plain.model->duplicateDeviceWarning().isEmpty());
}

TEST (MidiSettingsViewModel, ThePluginBuildNotesItsHostAndRefusesEveryOutputOperation)
{
    // The fixture makes the plugin kind unless told otherwise, so there is no output port to open
    // or close.
    MidiSettingsFixture plugin ({});
    auto& m = *plugin.model;
    EXPECT_TRUE (m.isPluginBuild());
    EXPECT_EQ (m.outputHostNote(), "Your host carries MIDI out of this plugin. Pick a MIDI output device in the standalone app.");
    EXPECT_EQ (m.hostInputNote(), "Plugin build: your host forwards MIDI to this plugin, so \"Host\" is the only input listed. Connect "
                                  "hardware controllers directly in the standalone app.");
    EXPECT_TRUE (m.availableOutputs().empty());
    // Both operations fail with the note that explains where MIDI output is chosen, so the user
    // gets a reason rather than a bare refusal.
    for (const auto& result : { m.setOutputDevice ("Fake Out"), m.closeOutput() })
    {
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, m.outputHostNote());
    }
    EXPECT_TRUE (m.currentOutputId().isEmpty());

    // The standalone kind has an output port and no host, so both notes must be empty.
    MidiSettingsFixture standalone ({}, true);
    EXPECT_TRUE (standalone.model->hasOutputPort());
    EXPECT_TRUE (standalone.model->outputHostNote().isEmpty());
    EXPECT_TRUE (standalone.model->hostInputNote().isEmpty());
}

TEST (MidiSettingsViewModel, TheOutputWarnsOfAFeedbackLoopClosesAndForgetsAFailedDevice)
{
    MidiSettingsFixture f ({ { "loop", "Loop Keys" } }, true);
    auto& m = *f.model;
    auto* port = f.p().getStandaloneMidiOutputPort();
    ASSERT_NE (port, nullptr);
    auto log = std::make_shared<FakeOutputLog>();
    // Set before the first setOutputDevice, so that no real device is ever opened.
    port->setDeviceOpener (fakeOpener (log));
    CountingListener ear;
    m.addListener (&ear);
    // Reads the settings file again on each call, so the checks see what reached the disk and not
    // just the value in memory.
    const auto stored = [&f]
    { return f.home().settingsFile().loadFileAsString(); };

    // This name is plugged as an input too. The output opens all the same, and the warning takes
    // the place of the usual "set to" message.
    const auto loop = m.setOutputDevice ("Loop Keys");
    EXPECT_TRUE (loop.ok);
    EXPECT_EQ (loop.message, "\"Loop Keys\" is also open as a MIDI INPUT. Anything this app sends will come straight back in and can "
                             "retrigger pads in a loop. Use a different output, or turn that input's routing Off.");
    EXPECT_TRUE (Model::feedbackLoopWarningFor ("Host", { "Loop Keys" }).isEmpty());
    EXPECT_EQ (Model::feedbackLoopWarningFor ("Loop Keys", { "Loop Keys" }), loop.message);
    EXPECT_TRUE (Model::feedbackLoopWarningFor ("loop keys", { "Loop Keys" }).isEmpty()) << "names compare case-sensitively";

    const auto plain = m.setOutputDevice ("Fake Out");
    EXPECT_EQ (plain.message, "MIDI output set to \"Fake Out\".");
    EXPECT_TRUE (m.isOutputOpen());
    EXPECT_EQ (m.currentOutputName(), "Fake Out");
    EXPECT_TRUE (stored().contains ("Fake Out"));
    // One notification for each of the two outputs set so far.
    EXPECT_EQ (ear.calls, 2);

    // Opening closes the old device first: a failure must not leave the setting naming it.
    const auto failed = m.setOutputDevice ("missing");
    EXPECT_FALSE (failed.ok);
    EXPECT_EQ (failed.message, "Could not open that MIDI output device.");
    EXPECT_FALSE (m.isOutputOpen());
    EXPECT_FALSE (stored().contains ("Fake Out")) << "the next start would open a device shown as closed";
    EXPECT_TRUE (f.p().getSettingsStore().get (ids::midiOutputDevice).toString().isEmpty());
    // A failed open notifies as well, because it closed the previous device and the view must stop
    // showing it.
    EXPECT_EQ (ear.calls, 3);

    ASSERT_TRUE (m.setOutputDevice ("Fake Out").ok);
    // An empty identifier means no output: it closes the port, counts as a success and clears the
    // stored choice.
    const auto closed = m.setOutputDevice ({});
    EXPECT_TRUE (closed.ok);
    EXPECT_EQ (closed.message, "MIDI output closed.");
    EXPECT_FALSE (port->isOpen());
    EXPECT_FALSE (stored().contains ("Fake Out"));
    // An identifier that is not in the output list is shown as it is, so a device that has gone
    // still has some name.
    EXPECT_EQ (m.outputNameForId ("Unlisted"), "Unlisted");
    EXPECT_TRUE (m.outputNameForId ({}).isEmpty());
    m.removeListener (&ear);
}

// Virtual ports of this process stand for an instrument wired both ways.
TEST (MidiSettingsViewModel, RealPortsListAsRowsAndOutputsAndWarnOfTheLoop)
{
    if (const auto reason = alsaSequencerUnavailableReason(); reason.isNotEmpty())
        GTEST_SKIP() << reason;
    // The random part keeps the name from matching a port that another process on the same
    // sequencer has open.
    const auto name = "Tulo Loop " + juce::String (juce::Random::getSystemRandom().nextInt (1000000));
    auto asInput = juce::MidiOutput::createNewDevice (name); // others read it: an input to us
    auto asOutput = juce::MidiInput::createNewDevice (name, nullptr); // others write it: an output to us
    if (asInput == nullptr || asOutput == nullptr)
        GTEST_SKIP() << "the sequencer opened but made no virtual port";

    std::unique_ptr<ProcessorFixture> f;
    {
        StandaloneProcessorScope scope;
        f = std::make_unique<ProcessorFixture>();
    }
    f->p().getMidiDeviceManager().syncDevices();
    // Declared after the processor, so it is destroyed before it.
    Model m (f->p());
    const auto& rows = m.getDevices();
    // Asking for slot 1 or higher rules out the host row.
    ASSERT_TRUE (std::any_of (rows.begin(), rows.end(), [&] (const Model::DeviceRow& row)
                              { return row.name == name && row.connected && row.slot >= 1; }));

    // Real outputs are opened by an identifier that the system gives out, so it is looked up from
    // the name first.
    juce::String identifier;
    for (const auto& [id, outputName] : m.availableOutputs())
        if (outputName == name)
            identifier = id;
    ASSERT_TRUE (identifier.isNotEmpty());
    EXPECT_EQ (m.outputNameForId (identifier), name);
    const auto opened = m.setOutputDevice (identifier);
    EXPECT_TRUE (opened.ok);
    // The input and the output are matched by name, which works here because both virtual ports
    // were made with the same one.
    EXPECT_TRUE (opened.message.contains ("is also open as a MIDI INPUT"));
    EXPECT_TRUE (m.closeOutput().ok);
}
} // namespace tulo::test
