/*
 * Checks the MIDI router from raw input bytes to ordered pad intents, and the mapping snapshots it
 * routes by. The fixture feeds host events and device ports into one process call per block and
 * records what reaches the thru and clock sinks. A table of cases covers routing, merging, held
 * notes and overflow; the later tests cover the tick stamp, resets and edits, binding keys and the
 * target index. Edits publish a new snapshot and retire the old one, which may be freed only after
 * a delay has passed and the block running at the swap has finished.
 */
#include "midi/MidiRouterTestSupport.h"

#include "engine/HighResolutionClock.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace tulo;
using namespace tulo::test;

// Event positions must stay below this, since run passes it to process as the block length.
constexpr int block = 128;

// A raw message for one input. Port 0 is the host buffer; any other number picks that port's
// pending buffer in the fake drain.
struct Event
{
    int port;
    std::vector<std::uint8_t> bytes;
    int position;
};

/** A router fed with host MIDI and a fake device drain, its sinks recorded. */
struct RouterFixture
{
    RouterFixture()
    {
        router.setInputDrain (&drain);
        router.setThruSink (&thru);
        router.setClockSink (&clock);
        router.prepare (26040.0, block);
        // Clears what the wiring above may have counted, so that a test sees only the resets it
        // causes itself.
        thru.resets = 0;
    }

    // Plays one block. Events may be listed in any order, because MidiBuffer sorts them by
    // position and puts equal positions in the order they were added. The clock is set to beat 0
    // each time, so successive blocks do not advance in musical time.
    MidiIntentList run (const std::vector<Event>& events)
    {
        juce::MidiBuffer host;
        for (const auto& e : events)
        {
            auto& target = e.port == 0 ? host : drain.pending[(size_t) e.port];
            target.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);
        }
        router.setClock ({ 0.0, 120.0, 26040.0, 960 });
        return router.process (host, block);
    }

    // Publishes a single route edit. Pad 255 stands for no pad. The helper returns void because
    // ASSERT_TRUE needs that; a failed assertion leaves the helper, not the calling test.
    void route (int port, int channel, RouteKind kind, std::uint8_t pad = 255, std::uint8_t thruBits = 0)
    {
        MappingChangeSet changes;
        changes.routeEdits.push_back ({ port, channel, static_cast<std::uint8_t> (kind), pad, thruBits });
        ASSERT_TRUE (router.applyMappingChanges (changes));
    }

    // Empties the queue and returns how many messages it held, so a second call counts only what
    // came in between.
    int bindingMessages()
    {
        std::array<BindingMessage, MidiRouter::bindingQueueSize> out;
        return router.popBindingMessages (out.data());
    }

    MidiRouter router;
    FakeMidiDrain drain;
    RecordingThruSink thru;
    RecordingClockSink clock;
};

// Channels count from 1 here and from 0 in the status byte: on (10, 36) starts with 0x99. The
// default velocity of 127 becomes 1.0 in an intent.
std::vector<std::uint8_t> on (int channel, int note, int velocity = 127)
{
    return { static_cast<std::uint8_t> (0x90 | (channel - 1)), static_cast<std::uint8_t> (note), static_cast<std::uint8_t> (velocity) };
}

// The release velocity of 64 is there to be ignored: the expected release intents carry 0.
std::vector<std::uint8_t> off (int channel, int note)
{
    return { static_cast<std::uint8_t> (0x80 | (channel - 1)), static_cast<std::uint8_t> (note), 64 };
}

// The intent of a message that plays nothing: pad -1 at the message's offset. Markers still take
// up room in the block's list.
MidiIntent marker (int offset) { return { offset, -1, 0.0f, false, -1 }; }

// One block of a case. The optional hook runs just before its events, for changes that must fall
// between two blocks.
struct Block
{
    std::function<void (RouterFixture&)> before;
    std::vector<Event> events;
};

// A scenario of one or more blocks, of which only the last has its intents compared. An empty
// lastBlock switches that comparison off, so it cannot be used to say that no intents are
// expected.
struct RoutingCase
{
    RoutingCase (const char* n, std::function<void (RouterFixture&)> s, std::vector<Block> b, std::vector<MidiIntent> last,
                 int messages = -1, std::function<void (RouterFixture&, const MidiIntentList&)> extra = {})
        : name (n), setup (std::move (s)), blocks (std::move (b)), lastBlock (std::move (last)), bindingMessages (messages), check (std::move (extra))
    {
    }

    const char* name;
    std::function<void (RouterFixture&)> setup;
    std::vector<Block> blocks;
    std::vector<MidiIntent> lastBlock; // the intents of the last block, in order
    int bindingMessages = -1; // queued over all blocks; -1: not checked
    std::function<void (RouterFixture&, const MidiIntentList&)> check;
};
} // namespace

TEST (MidiRouter, RoutesEveryMessageByItsPortAndChannel)
{
    // The loop calls setup without testing it for empty, so cases that need none pass this
    // instead.
    const auto noop = [] (RouterFixture&) {};
    std::vector<MidiIntent> thirtyTwoTriggers;

    // The merge case shows the tie rule. At offset 2 the host's note 36 precedes notes 37 and 38
    // of port 3, though the host event was added between them. At offset 7 the order is host, port
    // 2, then both events of port 5. In the expected intents the last field is -1 for a pad hit
    // and the played note for an instrument route, which lets the release name the same note.
    const std::vector<RoutingCase> cases {
        { "note 36 on any port and channel plays pad 0 and reaches the bindings", noop, { { {}, { { 0, on (1, 36, 127), 0 }, { 3, on (10, 36, 127), 5 }, { 7, on (16, 36, 127), 9 } } } }, { { 0, 0, 1.0f, true, -1 }, { 5, 0, 1.0f, true, -1 }, { 9, 0, 1.0f, true, -1 } }, 3 },
        { "sources merge by position, a tie going to the lower port and each port keeping its own order",
          noop,
          { { {}, { { 3, on (1, 37), 2 }, { 0, on (1, 36), 2 }, { 3, on (1, 38), 2 }, { 1, on (1, 39), 0 }, { 1, on (1, 40), 5 }, { 0, on (1, 41), 5 }, { 2, on (1, 42), 1 }, { 2, on (1, 43), 7 }, { 5, on (1, 44), 7 }, { 0, on (1, 45), 7 }, { 5, on (1, 46), 7 } } } },
          { { 0, 3, 1.0f, true, -1 }, { 1, 6, 1.0f, true, -1 }, { 2, 0, 1.0f, true, -1 }, { 2, 1, 1.0f, true, -1 }, { 2, 2, 1.0f, true, -1 }, { 5, 5, 1.0f, true, -1 }, { 5, 4, 1.0f, true, -1 }, { 7, 9, 1.0f, true, -1 }, { 7, 7, 1.0f, true, -1 }, { 7, 8, 1.0f, true, -1 }, { 7, 10, 1.0f, true, -1 } } },
        { "notes 35 and 68 play nothing and leave markers", noop, { { {}, { { 0, on (1, 35), 2 }, { 0, on (1, 68), 4 } } } }, { marker (2), marker (4) }, 2 },
        { "bank-relative bank 2 plays pads 16 to 23 from notes 36 to 43",
          [] (RouterFixture& f)
          { f.router.setPadMapping (MidiRouter::PadMappingMode::bankRelative, 2); },
          { { {}, { { 0, on (1, 36), 0 }, { 0, on (1, 43), 1 }, { 0, on (1, 44), 2 } } } },
          { { 0, 16, 1.0f, true, -1 }, { 1, 23, 1.0f, true, -1 }, marker (2) } },
        { "a note with a note binding plays nothing, and its note-off releases nothing",
          [] (RouterFixture& f)
          { f.router.setBinding (MessageClass::note, 1, 40, { 9, 4, 0, 0, 1 }, 0); },
          { { {}, { { 0, on (1, 40), 0 } } }, { {}, { { 0, off (1, 40), 3 } } } },
          { marker (3) },
          2 },
        { "a note-on of velocity 0 releases the pad",
          noop,
          { { {}, { { 0, on (1, 36, 100), 0 } } }, { {}, { { 0, on (1, 36, 0), 6 } } } },
          { { 6, 0, 0.0f, false, -1 } } },
        { "an instrument route plays the pad's instrument and its note-off releases it",
          [] (RouterFixture& f)
          { f.route (0, 2, RouteKind::instrument, 5); },
          { { {}, { { 0, on (2, 60, 127), 1 } } }, { {}, { { 0, off (2, 60), 2 } } } },
          { { 2, 5, 0.0f, false, 60 } },
          0 },
        { "an instrument route without a pad consumes its notes",
          [] (RouterFixture& f)
          { f.route (0, 1, RouteKind::instrument, 255); },
          { { {}, { { 0, on (1, 60), 0 } } }, { {}, { { 0, off (1, 60), 0 } } } },
          { marker (0) } },
        { "after a slot change held instrument notes end at offset 0 and held pads are forgotten",
          [] (RouterFixture& f)
          { f.route (2, 1, RouteKind::instrument, 5); },
          { { {}, { { 2, on (1, 60), 4 }, { 2, on (2, 36), 10 } } },
            { [] (RouterFixture& f)
              { f.router.handleSlotChanged (2); },
              {} } },
          { { 0, 5, 0.0f, false, 60 } },
          -1,
          [] (RouterFixture& f, const MidiIntentList&)
          {
              // Counts the reset caused by the slot change alone, since the loop cleared the one
              // caused by the route edit in setup.
              EXPECT_EQ (f.thru.resets.load(), 1);
              // The forgotten pad's note-off finds its entry free and releases by mapping.
              const auto list = f.run ({ { 2, off (2, 36), 0 } });
              ASSERT_EQ (list.count, 1);
              EXPECT_EQ (list.intents[0].pad, 0);
          } },
        { "the host goes before port 3 at the same offset", noop, { { {}, { { 3, on (1, 38), 7 }, { 0, on (1, 37), 7 }, { 3, on (1, 39), 2 } } } }, { { 2, 3, 1.0f, true, -1 }, { 7, 1, 1.0f, true, -1 }, { 7, 2, 1.0f, true, -1 } } },
        { "active sensing reaches the clock sink and is never echoed",
          [] (RouterFixture& f)
          { f.route (0, 1, RouteKind::padTriggerAndControls, 255, 7); },
          { { {}, { { 0, { 0xFE }, 3 } } } },
          { marker (3) },
          0,
          [] (RouterFixture& f, const MidiIntentList&)
          {
              // The route has thru bits set, yet the sensing byte must go to the clock sink and
              // nowhere else.
              EXPECT_TRUE (f.thru.events.empty());
              ASSERT_EQ (f.clock.events.size(), 1u);
              EXPECT_EQ (f.clock.events[0].status, 0xFE);
              EXPECT_EQ (f.clock.events[0].offset, 3);
          } },
        { "song position is echoed under the realtime bit only",
          [] (RouterFixture& f)
          {
              f.route (0, 1, RouteKind::padTriggerAndControls, 255, ThruMask::realtime);
              f.route (1, 1, RouteKind::padTriggerAndControls, 255, ThruMask::notes | ThruMask::controllers);
          },
          { { {}, { { 0, { 0xF2, 0x10, 0x02 }, 1 }, { 1, { 0xF2, 0x11, 0x03 }, 2 } } } },
          { marker (1), marker (2) },
          0,
          [] (RouterFixture& f, const MidiIntentList&)
          {
              // Only the host's route has the realtime bit, so its message is the single echo.
              // Both messages still reach the clock sink, because the thru bits do not govern it.
              ASSERT_EQ (f.thru.events.size(), 1u);
              EXPECT_EQ (f.thru.events[0].status, 0xF2);
              EXPECT_EQ (f.thru.events[0].data1, 0x10);
              EXPECT_EQ (f.thru.events[0].data2, 0x02);
              EXPECT_EQ (f.clock.events.size(), 2u);
          } },
        { "the 513th intent of a block is dropped and counted", noop, { { {}, []
                                                                          {
                                                                              std::vector<Event> events;
                                                                              // Note 35 plays no pad, but each event still leaves
                                                                              // a marker and a binding message. 513 of them
                                                                              // therefore overrun both the intent list and the
                                                                              // binding queue by exactly one.
                                                                              for (int i = 0; i < 513; ++i)
                                                                                  events.push_back ({ 0, on (1, 35), i % block });
                                                                              return events;
                                                                          }() } },
          {},
          -1,
          [] (RouterFixture& f, const MidiIntentList& list)
          {
              EXPECT_EQ (list.count, MidiRouter::maxIntents);
              EXPECT_EQ (list.dropped, 1);
              EXPECT_EQ (f.router.getIntentOverflows(), 1);
              EXPECT_EQ (f.router.getBindingOverflows(), 1);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a new router, so held notes, routes and overflow counts cannot leak into
        // the next.
        RouterFixture f;
        c.setup (f);
        // A route edit asks the thru sink for a reset. Without this line such a setup would add to
        // the count the checks read.
        f.thru.resets = 0;
        MidiIntentList list;
        for (const auto& b : c.blocks)
        {
            if (b.before)
                b.before (f);
            list = f.run (b.events);
        }

        if (! c.lastBlock.empty())
        {
            // A fatal check, because the loop below indexes both lists by the same count.
            ASSERT_EQ (list.count, (int) c.lastBlock.size());
            for (int i = 0; i < list.count; ++i)
            {
                const auto& got = list.intents[i];
                const auto& want = c.lastBlock[(size_t) i];
                EXPECT_EQ (got.sampleOffset, want.sampleOffset) << i;
                EXPECT_EQ (got.pad, want.pad) << i;
                EXPECT_FLOAT_EQ (got.velocity, want.velocity) << i;
                EXPECT_EQ (got.noteOn, want.noteOn) << i;
                EXPECT_EQ (got.note, want.note) << i;
            }
        }
        // Counted before the extra check runs, since that check may play another block and queue
        // more messages.
        if (c.bindingMessages >= 0)
        {
            EXPECT_EQ (f.bindingMessages(), c.bindingMessages);
        }
        if (c.check)
            c.check (f, list);
    }
}

TEST (MidiRouter, BindingMessagesCarryTheirMusicalTick)
{
    struct Case
    {
        double ppq, bpm, rate;
        int offset;
        std::int64_t tick;
    };
    // The tick is the block's beat times 960 plus the offset's share. At 120 bpm, 100 samples of
    // 26040 Hz are 7.37 ticks, so beat 2 gives 1920 + 7 = 1927. At 90 bpm half a second is 0.75
    // beats, so 0.25 gives 240 + 720 = 960. A tempo or rate of 0 adds nothing, and the block
    // start's tick is used.
    for (const auto& c : { Case { 2.0, 120.0, 26040.0, 100, 1927 }, Case { 2.0, 120.0, 26040.0, 0, 1920 },
                           Case { 2.0, 0.0, 26040.0, 100, 1920 }, Case { 0.25, 90.0, 48000.0, 24000, 960 },
                           Case { 1.0, 120.0, 0.0, 50, 960 } })
    {
        MidiRouter router;
        router.setClock ({ c.ppq, c.bpm, c.rate, 960 });
        juce::MidiBuffer host;
        host.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), c.offset);
        // The block is this long so that offset 24000 lies inside it.
        router.process (host, 32768);

        std::array<BindingMessage, 4> out;
        ASSERT_EQ (router.popBindingMessages (out.data(), 4), 1);
        EXPECT_EQ (out[0].tick, c.tick) << c.ppq << " " << c.offset;
        EXPECT_EQ (out[0].status, 0xB0);
        EXPECT_EQ (out[0].data1, 7);
        EXPECT_EQ (out[0].data2, 100);
    }
}

// Unlike a slot change, which ends held instrument notes at offset 0, a reset drops them without
// any intent. The empty block after the request is where it takes effect; the later note-off then
// finds no held note and leaves only a marker. Closing all inputs does the same and also closes
// the drain.
TEST (MidiRouter, ResetRequestsForgetHeldNotesInTheNextBlockWithoutIntents)
{
    RouterFixture f;
    f.route (0, 1, RouteKind::instrument, 3);
    f.run ({ { 0, on (1, 60), 0 } });

    f.router.resetHeldNotes();
    EXPECT_EQ (f.run ({}).count, 0) << "a reset sends nothing";
    EXPECT_EQ (f.run ({ { 0, off (1, 60), 0 } }).intents[0].pad, -1) << "the note-off finds nothing held";

    f.run ({ { 0, on (1, 61), 0 } });
    f.router.closeAllInputs();
    EXPECT_EQ (f.drain.closes, 1);
    EXPECT_EQ (f.run ({}).count, 0);
    EXPECT_EQ (f.run ({ { 0, off (1, 61), 0 } }).intents[0].pad, -1);
}

// Banks run from 0 to 3. A refused call changes nothing, not even the mode: absolute was asked for
// twice, yet bank-relative stays.
TEST (MidiRouter, PadMappingRefusesABankOutsideTheFour)
{
    MidiRouter router;
    EXPECT_TRUE (router.setPadMapping (MidiRouter::PadMappingMode::bankRelative, 3));
    EXPECT_FALSE (router.setPadMapping (MidiRouter::PadMappingMode::absolute, 4));
    EXPECT_FALSE (router.setPadMapping (MidiRouter::PadMappingMode::absolute, -1));
    EXPECT_EQ (router.getPadMappingMode(), MidiRouter::PadMappingMode::bankRelative);
    EXPECT_EQ (router.getActiveBank(), 3);
}

//==============================================================================
TEST (MidiRouterChangeSet, AnInvalidBindingEditDoesNotStopAValidRouteEdit)
{
    RouterFixture f;
    MappingChangeSet changes;
    // Message class 7 does not exist, as classes end at 4. The edit is skipped and makes the whole
    // call return false, but the route edit beside it is still published.
    changes.bindingEdits.push_back ({ 0, 7, 1, 10, { 5, 0, 0, 0, 1 } });
    changes.routeEdits.push_back ({ 0, 1, static_cast<std::uint8_t> (RouteKind::off), 255, 0 });

    EXPECT_FALSE (f.router.applyMappingChanges (changes));
    EXPECT_EQ (f.router.snapshot().route (0, 1).kind(), RouteKind::off);
    EXPECT_EQ (f.thru.resets.load(), 1);
    EXPECT_EQ (f.run ({ { 0, on (1, 36), 0 } }).intents[0].pad, -1) << "the audio thread reads the new route";

    // A change set that applies nothing must not publish, or each refused edit would retire a
    // snapshot for no reason.
    const auto retiredBefore = f.router.getRetiredCount();
    EXPECT_FALSE (f.router.setBinding (MessageClass::controlChange, 17, 1, { 5, 0, 0, 0, 1 }, 0));
    EXPECT_EQ (f.router.getRetiredCount(), retiredBefore) << "nothing applied, nothing published";
    EXPECT_EQ (f.thru.resets.load(), 1) << "binding edits leave thru alone";
}

TEST (MidiRouterChangeSet, ResetsAndEditsApplyInTheirOrder)
{
    MidiRouter router;
    MappingChangeSet changes;
    // Port 9 and channel 40 are clamped to port 7 and channel 16. Port 7 is also reset in this
    // set, yet the edit survives, because resets are applied before edits whatever order they were
    // added in. Channel 1 of the same port shows that the reset did happen.
    changes.routeEdits.push_back ({ 9, 40, static_cast<std::uint8_t> (RouteKind::instrument), 7, ThruMask::notes });
    changes.bindingEdits.push_back ({ 2, 1, 3, 20, { 11, 0, 0, 0, 1 } });
    changes.routeResets.push_back (7);
    changes.bindingResets.push_back (2);
    changes.routeResets.push_back (8);
    EXPECT_FALSE (router.applyMappingChanges (changes)) << "port 8 is no port";

    const auto route = router.snapshot().route (7, 16);
    EXPECT_EQ (route.kind(), RouteKind::instrument) << "a route edit clamps its port and channel";
    EXPECT_EQ (route.instrumentPad(), 7);
    EXPECT_EQ (route.thru(), ThruMask::notes);
    EXPECT_EQ (router.snapshot().route (7, 1).bits, RouteEntry::defaultBits);
    EXPECT_EQ (router.snapshot().binding (MessageClass::controlChange, 3, 20, 2).handle, 11u) << "edits follow resets";
}

// The expected keys follow port * 10240 + class * 2048 + (channel - 1) * 128 + number, where the
// number counts only for classes 0 and 1. Port 7, class 1, channel 16, number 127 gives 71680 +
// 2048 + 1920 + 127 = 75775. Inputs out of range are clamped to the nearest bound, so class 9
// becomes 4 and lands on 8192.
TEST (MidiRouterChangeSet, BindingKeysAtTheirBounds)
{
    struct Case
    {
        int cls, channel, number, port, key;
    };
    for (const auto& c : { Case { 0, 1, 0, 0, 0 }, Case { 1, 16, 127, 7, 75775 }, Case { 4, 16, 127, 7, 81792 },
                           Case { 0, 0, -5, -1, 0 }, Case { 0, 17, 200, 9, 73727 }, Case { 9, 1, 50, 0, 8192 },
                           Case { 2, 1, 99, 0, 4096 }, Case { 3, 2, 5, 1, 10240 + 6144 + 128 } })
        EXPECT_EQ (bindingKey (static_cast<MessageClass> (c.cls), c.channel, c.number, c.port), c.key)
            << c.cls << " " << c.channel << " " << c.number << " " << c.port;

    // The address check refuses what bindingKey would clamp, so a bad edit cannot silently land on
    // a neighbouring binding.
    EXPECT_TRUE (MidiRouter::isValidBindingAddress (4, 16, 500, 7)) << "pitch bend ignores the number";
    EXPECT_FALSE (MidiRouter::isValidBindingAddress (1, 16, 128, 7));
    EXPECT_FALSE (MidiRouter::isValidBindingAddress (0, 0, 1, 0));
    EXPECT_FALSE (MidiRouter::isValidBindingAddress (5, 1, 1, 0));
}

// The index lists the addresses bound to a handle by ascending key: port, then class, channel and
// number. The edits are added in another order so that the sorting shows; their keys come out as
// 572, 2175, 8192 and 32906. Handle 8 has a list of its own, and clearing its one binding must
// empty that list too.
TEST (MidiRouterChangeSet, TheTargetIndexListsBindingsInWalkOrder)
{
    MidiRouter router;
    const BindingEntry entry { 7, 0, 0, 0, 1 };
    MappingChangeSet changes;
    changes.bindingEdits.push_back ({ 3, 1, 2, 10, entry });
    changes.bindingEdits.push_back ({ 0, 4, 1, 0, entry });
    changes.bindingEdits.push_back ({ 0, 0, 5, 60, entry });
    changes.bindingEdits.push_back ({ 0, 1, 1, 127, entry });
    changes.bindingEdits.push_back ({ 0, 1, 1, 3, { 8, 0, 0, 0, 1 } });
    ASSERT_TRUE (router.applyMappingChanges (changes));

    ASSERT_TRUE (router.snapshot().indexed);
    const std::vector<BindingAddress> expected { { 0, 0, 5, 60 }, { 0, 1, 1, 127 }, { 0, 4, 1, 0 }, { 3, 1, 2, 10 } };
    EXPECT_EQ (router.snapshot().addressesOf (7), expected);
    EXPECT_EQ (router.snapshot().addressesOf (8).size(), 1u);
    EXPECT_TRUE (router.snapshot().addressesOf (9).empty());

    ASSERT_TRUE (router.clearBinding (MessageClass::controlChange, 1, 3, 0));
    EXPECT_TRUE (router.snapshot().addressesOf (8).empty());
}

// The handle fills the low 32 bits and each later field takes the next byte up. The invert flag,
// 4, therefore shows as the 04 just below the top byte.
TEST (MidiRouterChangeSet, BindingEntriesKeepTheirBytes)
{
    const BindingEntry entry { 0x01020304u, 1, 2, BindingEntry::invert, 1 };
    EXPECT_EQ (entry.toBits(), 0x0104020101020304ull);
    EXPECT_EQ (BindingEntry::fromBits (entry.toBits()), entry);

    struct Case
    {
        ControlKind kind;
        BindingMode mode;
    };
    // The last case casts a number that names no kind and must fall back to absolute7Bit.
    for (const auto& c : { Case { ControlKind::trigger, BindingMode::trigger }, Case { ControlKind::momentary, BindingMode::momentary },
                           Case { ControlKind::toggle, BindingMode::toggle }, Case { ControlKind::continuous, BindingMode::absolute7Bit },
                           Case { static_cast<ControlKind> (9), BindingMode::absolute7Bit } })
    {
        ControlDescriptor descriptor;
        descriptor.kind = c.kind;
        const auto made = descriptor.defaultBindingEntry (42);
        EXPECT_EQ (made, (BindingEntry { 42, static_cast<std::uint8_t> (c.mode), 0, 0, 1 })) << (int) c.kind;
    }
}

//==============================================================================
TEST (MidiRouterRetiredSnapshots, AreKeptForTheDelayEvenWithAnIdleEngine)
{
    RenderCounters epoch;
    MidiRouter router;
    router.setRenderEpoch (&epoch);
    router.collectRetiredSnapshots (1.0e18); // the constructor retires nothing, but be sure

    // The swap happens at some moment between these two readings. Counting the delay from the
    // first, less 1 ms, is surely too early, and counting it from the second is surely late
    // enough, so the test does not depend on how long the swap takes.
    const auto before = static_cast<double> (util::highResolutionTicks());
    ASSERT_TRUE (router.setBinding (MessageClass::note, 1, 1, { 1, 0, 0, 0, 1 }, 0));
    const auto after = static_cast<double> (util::highResolutionTicks());

    EXPECT_TRUE (router.collectRetiredSnapshots (before + MidiRouter::retireDelayMs - 1.0).empty());
    EXPECT_EQ (router.getRetiredCount(), 1);
    EXPECT_EQ (router.collectRetiredSnapshots (after + MidiRouter::retireDelayMs).size(), 1u);
    EXPECT_EQ (router.getRetiredCount(), 0);
}

TEST (MidiRouterRetiredSnapshots, AreKeptUntilTheBlockRunningAtTheSwapHasFinished)
{
    RenderCounters epoch;
    MidiRouter router;
    router.setRenderEpoch (&epoch);
    epoch.rendersStarted = 5;
    epoch.rendersFinished = 4; // one block in flight

    ASSERT_TRUE (router.setBinding (MessageClass::note, 1, 1, { 1, 0, 0, 0, 1 }, 0));
    // Far past the delay, so that the unfinished block is the only thing that can still hold the
    // snapshot.
    const auto late = static_cast<double> (util::highResolutionTicks()) + 10.0 * MidiRouter::retireDelayMs;
    EXPECT_TRUE (router.collectRetiredSnapshots (late).empty());

    epoch.rendersStarted = 6; // a block that started after the swap holds nothing
    EXPECT_TRUE (router.collectRetiredSnapshots (late).empty());
    // The fifth block, the one running at the swap, has now finished. The sixth is still in flight
    // but cannot have seen the old snapshot, so it does not hold it back.
    epoch.rendersFinished = 5;
    EXPECT_EQ (router.collectRetiredSnapshots (late).size(), 1u);
}
