/*
 * Checks the undoable commands that append, duplicate and set values on sequencer segments. Each
 * command is built through its create function, and the fixture usually hands it to an edit
 * history that performs it, checks the result and undoes it on one state tree. A refused append or
 * duplicate comes back as null, while the value commands are made even for a segment number out of
 * range and then leave the tree alone. Since a round trip ends undone, the next one in the same
 * test starts from the same tree.
 */
#include "UndoRoundTrip.h"
#include "edit/EditHistory.h"
#include "edit/SegmentAppendCommand.h"
#include "edit/SegmentDuplicateCommand.h"
#include "edit/SegmentLookup.h"
#include "edit/SegmentValueCommands.h"

#include "state/Identifiers.h"

#include <gtest/gtest.h>

using tulo::SegmentAppendCommand;
using tulo::SegmentDuplicateCommand;
using tulo::SequencerEvent;
namespace ids = tulo::ids;

namespace
{
// Starts with two filled segments: 0 with hits on pads 1 and 2, and 5 with one hit on pad 7. The
// tree is declared before the sequencer that is built on it and must stay so, because members are
// constructed in declaration order.
struct SegmentCommands : ::testing::Test
{
    SegmentCommands()
    {
        addHits (0, { { 1, 0 }, { 2, 480 } }); // 2 bars of 4/4
        addHits (5, { { 7, 240 } });
        // The hits above carry ids 1 to 3 set by hand, so the sequencer's own counter has to catch
        // up before commands draw fresh ids from it.
        sequencer.recomputeNextEventId();
    }

    void addHits (int segment, std::initializer_list<std::pair<int, int>> padsAndTicks)
    {
        for (const auto& [pad, tick] : padsAndTicks)
        {
            SequencerEvent e;
            e.eventPad = pad;
            e.tick = tick;
            e.eventId = nextId++;
            sequencer.getSegment (segment).addEvent (e);
        }
    }

    std::vector<SequencerEvent> events (int segment) { return tulo::copyEvents (sequencer.getSegment (segment)); }

    /** Performs through the history and checks that undo gives the tree back. */
    template <typename Command>
    void performThenUndo (std::unique_ptr<Command> command, const juce::String& label, const std::function<void()>& checkPerformed)
    {
        // Ends only this helper when the command was refused; the calling test is marked as failed
        // but runs on.
        ASSERT_NE (command, nullptr);
        int changes = 0;
        command->onChanged = [&]
        { ++changes; };
        tulo::test::expectUndoRoundTrip (history, root, std::move (command), -1, label, checkPerformed, &changes);
    }

    juce::ValueTree root { ids::projectState };
    tulo::SequencerModel sequencer { root };
    tulo::EditHistory history;
    int nextId = 1;
};
} // namespace

TEST_F (SegmentCommands, AppendIsRefusedPastNinetyNineBars)
{
    // With a source of 4 bars, 95 + 4 just reaches the limit of 99, while 96 + 4 = 100 is refused.
    sequencer.getSegment (5).setLengthBars (4);
    sequencer.getSegment (1).setLengthBars (95);
    sequencer.getSegment (2).setLengthBars (96);

    performThenUndo (SegmentAppendCommand::create (&sequencer, 5, 1), "Append Segment",
                     [&]
                     { EXPECT_EQ (sequencer.getSegment (1).getLengthBars(), 99); });

    EXPECT_EQ (SegmentAppendCommand::create (&sequencer, 5, 2), nullptr);
    EXPECT_EQ (SegmentAppendCommand::create (nullptr, 5, 1), nullptr);
    EXPECT_EQ (SegmentAppendCommand::create (&sequencer, 5, 100), nullptr);
    EXPECT_EQ (SegmentAppendCommand::create (&sequencer, -1, 1), nullptr);

    // A source without hits, existing or not, is refused and no segment appears for it.
    EXPECT_EQ (SegmentAppendCommand::create (&sequencer, 1, 0), nullptr);
    EXPECT_EQ (SegmentAppendCommand::create (&sequencer, 42, 0), nullptr);
    EXPECT_FALSE (sequencer.hasSegment (42));
}

TEST_F (SegmentCommands, AppendingASegmentToItselfDoublesItWithFreshIds)
{
    const auto earlier = events (0);
    const auto firstFreshId = sequencer.nextEventId;

    performThenUndo (SegmentAppendCommand::create (&sequencer, 0, 0), "Append Segment", [&]
                     {
                         const auto now = events (0);
                         ASSERT_EQ (now.size(), 4u);
                         EXPECT_EQ (now[0], earlier[0]);
                         EXPECT_EQ (now[1], earlier[1]);
                         for (std::size_t i = 0; i < 2; ++i)
                         {
                             EXPECT_EQ (now[2 + i].eventPad, earlier[i].eventPad);
                             // Two bars of 4/4 at 960 ppq are 7680 ticks, so the hits at 0 and 480
                             // are repeated at 7680 and 8160.
                             EXPECT_EQ (now[2 + i].tick, earlier[i].tick + 2 * 3840);
                             EXPECT_EQ (now[2 + i].eventId, firstFreshId + static_cast<int> (i));
                         }
                         EXPECT_EQ (sequencer.getSegment (0).getLengthBars(), 4); });

    // Undo doesn't hand the ids back, and the redo in the round trip doesn't draw new ones: the
    // counter is up by two, not four.
    EXPECT_EQ (sequencer.nextEventId, firstFreshId + 2);
    EXPECT_EQ (events (0), earlier); // undo kept the earlier ids
}

TEST_F (SegmentCommands, AppendedHitsStartWhereTheTargetEndsInItsOwnMeter)
{
    // Segment 8 keeps its default length of 2 bars. The offset has to come from its own 3/4 meter;
    // the source's 4/4 would put the hit at 240 + 7680 = 7920.
    sequencer.getSegment (8).setTimeSignature ("3/4");
    addHits (8, { { 3, 100 } });

    performThenUndo (SegmentAppendCommand::create (&sequencer, 5, 8), "Append Segment", [&]
                     {
                         const auto now = events (8);
                         ASSERT_EQ (now.size(), 2u);
                         EXPECT_EQ (now[1].tick, 240 + 5760); // 2 bars of 3/4 at 960 ppq
                         EXPECT_EQ (sequencer.getSegment (8).getLengthBars(), 4); });
}

TEST_F (SegmentCommands, AppendOffsetsThatPassTheTickRangeStopAtItsEnd)
{
    // A bar of this meter is 100,000,000 whole notes of 3840 ticks, far beyond an int even before
    // it is multiplied by 90 bars, so the tick must stop at the largest int instead of wrapping.
    // The lengths add up to 92 bars, so the append itself is allowed.
    sequencer.getSegment (9).setTimeSignature ("100000000/1");
    sequencer.getSegment (9).setLengthBars (90);

    performThenUndo (SegmentAppendCommand::create (&sequencer, 5, 9), "Append Segment",
                     [&]
                     { EXPECT_EQ (events (9).back().tick, std::numeric_limits<int>::max()); });
}

TEST_F (SegmentCommands, DuplicateCopiesOverTheTargetAndActivatesIt)
{
    auto& source = sequencer.getSegment (0);
    source.setTimeSignature ("7/8");
    source.setSwing (63.0);
    source.setQuantize (3);
    source.setLengthBars (6);
    // Segment 0 is made active first so that the switch to 5, and the return to 0 after undo, can
    // be seen.
    tulo::writeActiveSegment (sequencer, 0);
    const auto sourceHits = events (0);

    EXPECT_EQ (SegmentDuplicateCommand::create (&sequencer, 5, 5), nullptr);
    EXPECT_EQ (SegmentDuplicateCommand::create (nullptr, 0, 5), nullptr);
    EXPECT_EQ (SegmentDuplicateCommand::create (&sequencer, 0, 100), nullptr);

    performThenUndo (SegmentDuplicateCommand::create (&sequencer, 0, 5), "Duplicate Segment", [&]
                     {
                         const auto& target = sequencer.getSegment (5);
                         EXPECT_EQ (target.getTimeSignature(), "7/8");
                         EXPECT_EQ (target.getSwing(), 63.0);
                         EXPECT_EQ (target.getQuantize(), 3);
                         EXPECT_EQ (target.getLengthBars(), 6);
                         EXPECT_EQ (tulo::readActiveSegment (sequencer), 5);

                         const auto copies = events (5);
                         // The target's own hit on pad 7 must be gone: two copies, not three hits.
                         ASSERT_EQ (copies.size(), sourceHits.size());
                         for (std::size_t i = 0; i < copies.size(); ++i)
                         {
                             EXPECT_EQ (copies[i].tick, sourceHits[i].tick);
                             EXPECT_GT (copies[i].eventId, sourceHits.back().eventId);
                         }
                         EXPECT_EQ (events (0), sourceHits); });

    EXPECT_EQ (tulo::readActiveSegment (sequencer), 0);
}

TEST_F (SegmentCommands, ValueCommandsClampAndUndo)
{
    using namespace tulo;
    const auto& segment = sequencer.getSegment (5);
    const auto length = [&]
    { return segment.getLengthBars(); };
    const auto swing = [&]
    { return segment.getSwing(); };
    const auto quantize = [&]
    { return segment.getQuantize(); };
    const auto meter = [&]
    { return segment.getTimeSignature(); };

    // Lengths are held to 1..99, swing to 0..100 and quantize to 0..9, and a value past each end
    // is tried.
    performThenUndo (SegmentLengthCommand::create (&sequencer, 5, 0), "Set Segment Length", [&]
                     { EXPECT_EQ (length(), 1); });
    performThenUndo (SegmentLengthCommand::create (&sequencer, 5, 150), "Set Segment Length", [&]
                     { EXPECT_EQ (length(), 99); });
    performThenUndo (SegmentSwingCommand::create (&sequencer, 5, -5.0), "Set Swing", [&]
                     { EXPECT_EQ (swing(), 0.0); });
    performThenUndo (SegmentSwingCommand::create (&sequencer, 5, 140.0), "Set Swing", [&]
                     { EXPECT_EQ (swing(), 100.0); });
    performThenUndo (SegmentQuantizeCommand::create (&sequencer, 5, 12), "Set Quantize", [&]
                     { EXPECT_EQ (quantize(), 9); });
    performThenUndo (SegmentQuantizeCommand::create (&sequencer, 5, -2), "Set Quantize", [&]
                     { EXPECT_EQ (quantize(), 0); });
    performThenUndo (SegmentTimeSignatureCommand::create (&sequencer, 5, "12/8"), "Set Time Signature", [&]
                     { EXPECT_EQ (meter(), "12/8"); });
    // Unlike the numbers, the meter's text isn't checked: even one without a lower figure is
    // stored as given.
    performThenUndo (SegmentTimeSignatureCommand::create (&sequencer, 5, "x/"), "Set Time Signature", [&]
                     { EXPECT_EQ (meter(), "x/"); });
}

TEST_F (SegmentCommands, ValueCommandsWithoutASegmentOnlyReportTheChange)
{
    using namespace tulo;
    // Copied before the commands are made, so creating them may not touch the tree either.
    const auto before = root.createCopy();

    std::vector<std::unique_ptr<juce::UndoableAction>> commands;
    int changes = 0;
    // Takes the command by its own type, since juce::UndoableAction has no onChanged that could be
    // set once it is stored by its base.
    auto counted = [&] (auto command)
    {
        command->onChanged = [&]
        { ++changes; };
        commands.emplace_back (std::move (command));
    };

    for (const auto segment : { 100, -1 })
    {
        counted (SegmentQuantizeCommand::create (&sequencer, segment, 3));
        counted (SegmentTimeSignatureCommand::create (&sequencer, segment, "3/4"));
        counted (SegmentLengthCommand::create (&sequencer, segment, 8));
        counted (SegmentSwingCommand::create (&sequencer, segment, 60.0));
    }
    counted (SegmentQuantizeCommand::create (nullptr, 0, 3));
    counted (SegmentTimeSignatureCommand::create (nullptr, 0, "3/4"));
    counted (SegmentLengthCommand::create (nullptr, 0, 8));
    counted (SegmentSwingCommand::create (nullptr, 0, 60.0));

    for (auto& command : commands)
    {
        EXPECT_TRUE (command->perform());
        EXPECT_TRUE (command->undo());
    }

    // Two segment numbers times four kinds, plus four without a sequencer, make 12 commands. Each
    // reports once for perform and once for undo, so 24 changes are expected.
    EXPECT_EQ (changes, 2 * static_cast<int> (commands.size()));
    EXPECT_TRUE (root.isEquivalentTo (before)) << root.toXmlString();
}
