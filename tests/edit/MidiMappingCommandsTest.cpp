/*
 * Drives the single-slot binding command and the whole-port mapping command straight against a
 * MidiRouter, calling perform and undo by hand instead of through an undo history. Results are
 * read back from the router's snapshot or from captured port states, the same kind of states the
 * port command takes as its before and after. The last test also processes audio blocks, because
 * the release of a held note shows in the router's output and not in its tables.
 */
#include "edit/MidiBindingCommand.h"
#include "edit/MidiDeviceMappingCommand.h"
#include "edit/MidiMappingEditor.h"

#include "midi/MappingChangeSet.h"
#include "midi/MidiRouterTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::test;

// Looks on channel 1 only. The snapshot takes class, channel, number and port in that order, while
// the commands and edits put the port first.
const BindingEntry& ccSlot (const MidiRouter& router, int port, int number)
{
    return router.snapshot().binding (MessageClass::controlChange, 1, number, port);
}

TEST (MidiBindingCommand, UndoToAnEmptyEntryClearsTheSlot)
{
    MidiRouter router;
    std::vector<int> changed;
    // Port 4, class 1 (control change), channel 1, number 20, then the old entry and the new one.
    // The empty old entry is what undo writes back.
    MidiBindingCommand command (&router, 4, 1, 1, 20, {}, { 7, 2, 1, BindingEntry::softTakeover, 1 });
    command.onPortChanged = [&changed] (int port)
    { changed.push_back (port); };

    ASSERT_TRUE (command.perform());
    EXPECT_EQ (ccSlot (router, 4, 20), (BindingEntry { 7, 2, 1, BindingEntry::softTakeover, 1 }));
    ASSERT_TRUE (command.undo());
    EXPECT_FALSE (ccSlot (router, 4, 20).isPresent());
    EXPECT_EQ (ccSlot (router, 4, 20), BindingEntry {}) << "an unbound slot is all zero";
    // One call from perform and one from undo, both naming the edited port.
    EXPECT_EQ (changed, (std::vector<int> { 4, 4 }));
    EXPECT_EQ (command.getSizeInUnits(), 112);

    // Router ports run from 0 to 7, so port 9 makes perform fail instead of writing anywhere.
    MidiBindingCommand outOfRange (&router, 9, 1, 1, 20, {}, { 7, 0, 0, 0, 1 });
    EXPECT_FALSE (outOfRange.perform());
    MidiBindingCommand noRouter (nullptr, 1, 1, 1, 20, {}, { 7, 0, 0, 0, 1 });
    EXPECT_FALSE (noRouter.perform());
}

TEST (MidiDeviceMappingCommand, UndoRestoresEveryRouteAndExactlyTheOldBindings)
{
    MidiRouter router;
    MappingChangeSet setup;
    // The three values differ in their cycles so that a mixed-up channel or field shows: channel
    // 10 gets kind 0, pad 10 and thru 2, channel 16 gets kind 1, pad 16 and thru 0.
    for (int channel = 1; channel <= 16; ++channel)
        setup.routeEdits.push_back ({ 3, channel, static_cast<std::uint8_t> (channel % 5), static_cast<std::uint8_t> (channel), static_cast<std::uint8_t> (channel % 8) });
    setup.bindingEdits.push_back ({ 3, 1, 1, 10, { 5, 0, 0, 0, 1 } });
    setup.bindingEdits.push_back ({ 3, 4, 2, 0, { 6, 1, 0, 0, 1 } });
    ASSERT_TRUE (router.applyMappingChanges (setup));
    auto before = captureMidiPortStates (router, { 3 });
    ASSERT_EQ (before.size(), 1u);
    ASSERT_EQ (before[0].bindings.size(), 2u);

    // What a load does: other routes, one binding gone, one added.
    MappingChangeSet load;
    // Resets take effect before the edits of the same change set, so port 3 ends with just the
    // routes and bindings listed below.
    load.routeResets = { 3 };
    load.bindingResets = { 3 };
    load.routeEdits.push_back ({ 3, 10, 1, 255, 1 });
    load.bindingEdits.push_back ({ 3, 1, 1, 10, { 5, 0, 0, 0, 1 } });
    load.bindingEdits.push_back ({ 3, 0, 1, 36, { 8, 4, 0, 0, 1 } });
    load.bindingEdits.push_back ({ 3, 1, 1, 11, { 9, 0, 0, 0, 1 } });
    ASSERT_TRUE (router.applyMappingChanges (load));
    auto after = captureMidiPortStates (router, { 3, 12 });
    ASSERT_EQ (after.size(), 1u) << "ports outside 0..7 are not captured";
    // One port state on either side at 80 units, with two bindings before and three after at 24
    // each: 128 + 160 + 120 = 408.
    const auto expectedUnits = 128 + 80 * 2 + 24 * (2 + 3);

    MidiDeviceMappingCommand command (&router, before, after);
    EXPECT_EQ (command.getSizeInUnits(), expectedUnits);
    // Undo comes first, without a perform, because the router already holds the after state from
    // the load.
    ASSERT_TRUE (command.undo());
    const auto restored = captureMidiPortStates (router, { 3 });
    for (int channel = 1; channel <= 16; ++channel)
    {
        const auto route = router.snapshot().route (3, channel);
        EXPECT_EQ (route.rawKind(), channel % 5);
        EXPECT_EQ (route.instrumentPad(), channel);
        EXPECT_EQ (route.thru(), channel % 8);
    }
    ASSERT_EQ (restored[0].bindings.size(), 2u);
    EXPECT_TRUE (ccSlot (router, 3, 10).isPresent());
    EXPECT_FALSE (ccSlot (router, 3, 11).isPresent());
    EXPECT_FALSE (router.snapshot().binding (MessageClass::note, 1, 36, 3).isPresent());
    EXPECT_EQ (router.snapshot().binding (MessageClass::pitchBend, 2, 0, 3), (BindingEntry { 6, 1, 0, 0, 1 }));

    ASSERT_TRUE (command.perform());
    EXPECT_EQ (captureMidiPortStates (router, { 3 })[0].bindings.size(), 3u);
    EXPECT_EQ (router.snapshot().route (3, 10).kind(), RouteKind::padTrigger);
    // The load reset the routes and edited channel 10 alone, so channel 1 is back at its default.
    EXPECT_EQ (router.snapshot().route (3, 1).bits, RouteEntry::defaultBits);

    MidiDeviceMappingCommand empty (&router, {}, {});
    EXPECT_FALSE (empty.perform());
}

TEST (MidiDeviceMappingCommand, SizeGrowsBy24PerBinding)
{
    MidiRouter router;
    MidiPortState state;
    state.port = 1;
    const auto base = MidiDeviceMappingCommand (&router, { state }, { state }).getSizeInUnits();
    EXPECT_EQ (base, 128 + 160);
    for (int n = 1; n <= 3; ++n)
    {
        state.bindings.push_back ({ 1, 1, 1, n, { 1, 0, 0, 0, 1 } });
        // With one state and an empty after list, n = 2 gives 128 + 80 + 48 = 256.
        EXPECT_EQ (MidiDeviceMappingCommand (&router, { state }, {}).getSizeInUnits(), 128 + 80 + 24 * n);
    }
}

TEST (MidiDeviceMappingCommand, HeldInstrumentNotesOfTheMappedPortsAreReleased)
{
    FakeMidiDrain drain;
    MidiRouter router;
    router.setInputDrain (&drain);
    router.prepare (26040.0, 128);
    MappingChangeSet route;
    route.routeEdits.push_back ({ 2, 1, static_cast<std::uint8_t> (RouteKind::instrument), 5, 0 });
    ASSERT_TRUE (router.applyMappingChanges (route));

    // Queues the bytes at sample 3 of the port's input, if there are any, and processes one block
    // of 128 samples.
    const auto block = [&] (int port, std::vector<std::uint8_t> bytes)
    {
        if (! bytes.empty())
            drain.pending[(size_t) port].addEvent (bytes.data(), (int) bytes.size(), 3);
        router.setClock ({ 0.0, 120.0, 26040.0, 960 });
        return router.process ({}, 128);
    };
    // A note-on for note 60 on channel 1, which the route above sends to pad 5 as an instrument
    // note.
    const auto played = block (2, { 0x90, 60, 100 });
    ASSERT_EQ (played.count, 1);
    ASSERT_TRUE (played.intents[0].noteOn);

    auto states = captureMidiPortStates (router, { 2 });
    std::vector<int> called;
    // Before and after are the same states, so the release expected below cannot come from a
    // changed route; applying the command to the port is enough.
    MidiDeviceMappingCommand command (&router, states, states);
    command.onPortChanged = [&called] (int port)
    { called.push_back (port); };
    ASSERT_TRUE (command.perform());
    EXPECT_EQ (called, (std::vector<int> { 2 }));

    const auto next = block (2, {});
    // No input was queued for this block. The note-off was left pending by perform and comes out
    // at the block's first sample.
    ASSERT_EQ (next.count, 1) << "the note held on the remapped port ends";
    EXPECT_EQ (next.intents[0].sampleOffset, 0);
    EXPECT_EQ (next.intents[0].pad, 5);
    EXPECT_FALSE (next.intents[0].noteOn);
    EXPECT_EQ (next.intents[0].note, 60);
    router.setInputDrain (nullptr);
}
} // namespace
