/*
 * Checks how the host tracks notes, replaces instruments and retires them, by calling it directly
 * and reading what the fake logged. Everything runs on the test's own thread, which plays both the
 * message thread and the audio thread. Span boundaries happen only when a test calls for them, and
 * a running render is imitated by setting the render counters. A fixture gives every test a
 * prepared host and access to the fake made last.
 */
#include "FakeHostedInstrument.h"

#include "engine/instrument/PadInstrumentHost.h"

#include <gtest/gtest.h>

namespace
{
using tulo::test::FakeHostedInstrument;
using Kind = FakeHostedInstrument::Kind;

// A clock reading ahead of the present, so that collectRetired can be tested without sleeping.
juce::int64 later() { return tulo::util::highResolutionTicks() + 5000; }

/** A host whose factory makes fakes and remembers the last one. */
struct InstrumentFixture
{
    InstrumentFixture()
    {
        // The lambda keeps the fixture's address, so a fixture must not be copied or moved once
        // built.
        host.setInstrumentFactory ([this]
                                   {
                                       auto made = std::make_unique<FakeHostedInstrument>();
                                       // A plain pointer taken before ownership passes to the
                                       // host; it dangles once the host destroys the fake.
                                       last = made.get();
                                       return made; });
        host.setRenderCounters (&counters);
        host.prepare (26040.0, 256);
    }

    // Returns the fake made last. When the host keeps an existing instrument the factory is not
    // called, so the result is that pad's instrument only if it was also the newest.
    FakeHostedInstrument& add (int pad, int uid = 7, int rootNote = -1)
    {
        host.rebuildPad (pad, tulo::test::makeInstrumentNode (uid, rootNote));
        return *last;
    }

    // Declared before the host, which holds a pointer to it, so it is destroyed after the host.
    tulo::RenderCounters counters;
    tulo::PadInstrumentHost host;
    FakeHostedInstrument* last = nullptr;
};
} // namespace

TEST (PadInstrumentHost, DoubleStrikeEndsTheFirstAndHoldsUntilTheSecondNoteOff)
{
    InstrumentFixture f;
    auto& synth = f.add (3);

    f.host.noteOn (3, 64, 100, 0, true);
    // Velocity 0 is struck on purpose: in MIDI a note-on with velocity 0 means note-off, so it
    // must not reach the plug-in unchanged.
    f.host.noteOn (3, 64, 0, 0, true);
    // An assertion that stops the test, because the lines below read events 0 to 2.
    ASSERT_EQ (synth.numEvents(), 3);
    EXPECT_EQ (synth.event (0).kind, Kind::noteOn);
    EXPECT_EQ (synth.event (1).kind, Kind::noteOff);
    EXPECT_EQ (synth.event (2).kind, Kind::noteOn);
    EXPECT_EQ (synth.event (2).velocity, 1) << "velocity 0 is sent as 1";

    f.host.noteOff (3, 64);
    // One note-off came from the second strike and one from this call. Two strikes need two
    // releases, so the note still counts as held although the last note is already forgotten.
    EXPECT_EQ (synth.countOf (Kind::noteOff), 2);
    EXPECT_TRUE (f.host.isNoteHeld (3, 64));
    EXPECT_EQ (f.host.getLastNote (3), -1);

    f.host.noteOff (3, 64);
    EXPECT_FALSE (f.host.isNoteHeld (3, 64));
    EXPECT_EQ (f.host.heldNoteCount (3), 0);
    f.host.noteOff (3, 64);
    EXPECT_EQ (synth.countOf (Kind::noteOff), 3) << "a note no longer held sends nothing";
}

TEST (PadInstrumentHost, TimedNoteOffsFireAtTheFirstSpanPastTheirLength)
{
    InstrumentFixture f;
    auto& synth = f.add (0);

    // The length of 26 goes to 10 and then to -6 over two spans of 16. The third call finds it run
    // out and sends the note-off.
    f.host.noteOn (0, 60, 100, 26, false);
    f.host.countDownScheduledOffs (16);
    f.host.countDownScheduledOffs (16);
    EXPECT_TRUE (f.host.isNoteHeld (0, 60)) << "26 − 32 reached 0 or less, it fires at the next boundary";
    f.host.countDownScheduledOffs (16);
    EXPECT_FALSE (f.host.isNoteHeld (0, 60));
    EXPECT_EQ (synth.countOf (Kind::noteOff, 60), 1);
}

TEST (PadInstrumentHost, The65thScheduledNoteOffEndsItsNoteAtOnce)
{
    InstrumentFixture f;
    auto& synth = f.add (0);

    // Notes 0 to 63 take all 64 places for scheduled note-offs. Note 100 then finds none free, and
    // ending it at once keeps it from hanging; the other 64 stay held.
    for (int note = 0; note < 64; ++note)
        f.host.noteOn (0, note, 100, 1000, false);
    EXPECT_EQ (synth.countOf (Kind::noteOff), 0);

    f.host.noteOn (0, 100, 100, 1000, false);
    EXPECT_EQ (synth.countOf (Kind::noteOff, 100), 1);
    EXPECT_FALSE (f.host.isNoteHeld (0, 100));
    EXPECT_EQ (f.host.heldNoteCount (0), 64);
}

TEST (PadInstrumentHost, NotesStruckWhileLoadingAreNotTracked)
{
    InstrumentFixture f;
    auto& synth = f.add (2);
    synth.ready = false;

    f.host.noteOn (2, 60, 100, 0, true);
    EXPECT_EQ (synth.countOf (Kind::noteOn), 1) << "the plug-in still hears it";
    EXPECT_FALSE (f.host.isNoteHeld (2, 60));
    EXPECT_EQ (f.host.getLastNote (2), -1);

    // The strike was not recorded, so there is no held note to release and the fake gets no
    // note-off.
    f.host.noteOff (2, 60);
    EXPECT_EQ (synth.countOf (Kind::noteOff), 0);
}

TEST (PadInstrumentHost, RootNoteIsClampedDefaultedAndKeptAfterRemoval)
{
    InstrumentFixture f;
    const struct
    {
        int stored;
        int expected;
    } cases[] { { 200, 127 }, { -1, 60 }, { 36, 36 } };

    for (const auto& c : cases)
    {
        // Adding the stored value gives uids 209, 8 and 45, so each case builds a new instrument
        // instead of reusing the last. The case of -1 writes no root note, which gives the default
        // 60.
        f.add (4, 9 + c.stored, c.stored);
        EXPECT_EQ (f.host.getRootNote (4), c.expected) << c.stored;
    }

    // A node of another type removes the instrument. The expected 36 is left from the last case,
    // so the order of the cases matters.
    f.host.rebuildPad (4, juce::ValueTree ("somethingElse"));
    EXPECT_FALSE (f.host.hasInstrument (4));
    EXPECT_EQ (f.host.getRootNote (4), 36);
}

TEST (PadInstrumentHost, TheSameDescriptionKeepsItsInstanceAndReloadsItsState)
{
    InstrumentFixture f;
    auto& first = f.add (1, 42);
    f.add (1, 42);
    EXPECT_EQ (f.host.liveInstrument (1), &first);
    EXPECT_EQ (first.loads, 2);

    f.add (1, 43);
    // The first fake is retired but still alive, so the new one cannot have been given its address
    // and comparing pointers is sound.
    EXPECT_NE (f.host.liveInstrument (1), &first);
    EXPECT_EQ (f.host.numRetired(), 1);
}

TEST (PadInstrumentHost, AReusedInstrumentTheAudioThreadCanReachIsNotPreparedAgainByARebuild)
{
    InstrumentFixture f;
    juce::StringArray blacklist;
    // Set before the first add, since the check below expects a new instrument to have it already.
    f.host.setHostingContext ({ nullptr, nullptr, &blacklist, nullptr });

    auto& ready = f.add (1, 42);
    EXPECT_EQ (ready.prepares, 1);
    EXPECT_EQ (ready.context.blacklist, &blacklist) << "a new instrument gets the hosting context";
    f.add (1, 42);
    EXPECT_EQ (ready.prepares, 1) << "a ready instrument is prepared only while the engine is stopped";
    f.host.prepare (26040.0, 128);
    EXPECT_EQ (ready.prepares, 2);

    auto& loading = f.add (2, 43);
    // The fake starts ready and was prepared once when added; clearing the flag before the second
    // add is what makes the count reach 2.
    loading.ready = false;
    f.add (2, 43);
    EXPECT_EQ (loading.prepares, 2) << "one the audio thread cannot reach yet is prepared on reuse";

    juce::StringArray other;
    f.host.setHostingContext ({ nullptr, nullptr, &other, nullptr });
    EXPECT_EQ (ready.context.blacklist, &other) << "a changed context reaches present instruments";
}

TEST (PadInstrumentHost, RemovalFlushesOnlyOnceTheAudioThreadLetGoAndNeverDestroysAtOnce)
{
    InstrumentFixture f;
    // With both render counters at 0 no render is under way, so the host may render the fake
    // itself. That one render takes the panic and logs it.
    auto& idle = f.add (0);
    f.host.noteOn (0, 60, 100, 0, true);

    // Taken with the idle fake alive. The busy one raises the count by one and the collection
    // destroys both, which ends at one below this value.
    const auto aliveBefore = FakeHostedInstrument::alive().load();
    f.host.removeInstrument (0);
    EXPECT_EQ (f.host.liveInstrument (0), nullptr);
    EXPECT_EQ (idle.messageThreadRenders, 1) << "no render running: the note-offs are flushed here";
    EXPECT_EQ (idle.countOf (Kind::panic), 1);
    EXPECT_EQ (FakeHostedInstrument::alive().load(), aliveBefore) << "retired, not destroyed";

    auto& busy = f.add (1);
    // One render started and none finished looks like an audio thread still at work, so the
    // removal waits out its limit and skips the flush.
    f.counters.rendersStarted = 1; // a render that will not finish while we wait
    const auto startedAt = juce::Time::getMillisecondCounter();
    f.host.removeInstrument (1);
    // Five milliseconds of slack allow for the coarse millisecond counter.
    EXPECT_GE (juce::Time::getMillisecondCounter() - startedAt, (juce::uint32) tulo::PadInstrumentHost::withdrawWaitMs - 5);
    EXPECT_EQ (busy.renders, 0) << "the audio thread may still be rendering it";

    EXPECT_EQ (f.host.collectRetired (later()), 1) << "the first goes; the second waits for the render";
    f.counters.rendersFinished = 1;
    EXPECT_EQ (f.host.collectRetired (later()), 1);
    EXPECT_EQ (FakeHostedInstrument::alive().load(), aliveBefore - 1) << "both destroyed by the collection";
}

TEST (PadInstrumentHost, RemovedPadsForgetTheirNotesAtTheNextSpan)
{
    InstrumentFixture f;
    f.add (5);
    f.host.noteOn (5, 70, 100, 500, true);
    f.host.removeInstrument (5);
    EXPECT_TRUE (f.host.isNoteHeld (5, 70)) << "note state belongs to the audio thread";

    // Stands for the audio thread reaching its next span, where it clears the notes of changed
    // pads.
    f.host.applyChangedPads();
    EXPECT_FALSE (f.host.isNoteHeld (5, 70));
    EXPECT_EQ (f.host.getLastNote (5), -1);
}

TEST (PadInstrumentHost, ChokeSilencesActivePadsOnTheChannelButTheSparedOne)
{
    InstrumentFixture f;
    auto& a = f.add (0);
    auto& b = f.add (1);
    auto& c = f.add (2);
    // The channel is the part above 256: 769 puts pads 0 and 1 on channel 3, and 1025 puts pad 2
    // on channel 4.
    f.host.setPadRouting (0, 3 * 256 + 1);
    f.host.setPadRouting (1, 3 * 256 + 1);
    f.host.setPadRouting (2, 4 * 256 + 1);
    for (int pad = 0; pad < 3; ++pad)
        f.host.noteOn (pad, 60, 100, 0, true);

    // Chokes channel 3 but spares pad 1. No render follows, so the request on pad 0 stays visible
    // in its flag, while the host forgets that pad's held notes at once.
    f.host.chokeChannel (3, 1);
    EXPECT_TRUE (a.panicRequested.load());
    EXPECT_FALSE (b.panicRequested.load());
    EXPECT_FALSE (c.panicRequested.load());
    EXPECT_EQ (f.host.heldNoteCount (0), 0);
    EXPECT_EQ (f.host.heldNoteCount (1), 1);
}
