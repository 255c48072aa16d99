/*
 * Checks the command that edits the hits of one segment, in kinds that range from adding a hit to
 * deleting notes. Factory functions build a command from given hits, and the fixture runs it
 * through an edit history forwards and back, comparing the state tree. Hits are told apart by
 * event id, so many checks look at ids and their stored order. Commands with nothing to edit still
 * succeed and report a change. The label and the affected pad can be read from a command before it
 * is performed.
 */
#include "edit/SequenceEditCommand.h"
#include "UndoRoundTrip.h"
#include "edit/EditHistory.h"

#include "state/Identifiers.h"

#include <gtest/gtest.h>

using tulo::SequenceEditCommand;
using tulo::SequencerEvent;
using Kind = SequenceEditCommand::Kind;
using Hits = SequenceEditCommand::Hits;
namespace ids = tulo::ids;

namespace
{
// Leaves the base pitch empty unless one is given, which sets apart the hits that transposing must
// skip. Fields not set here keep their defaults, such as a velocity of 1.0.
SequencerEvent hit (int pad, int tick, int id, std::optional<float> basePitch = {})
{
    SequencerEvent e;
    e.eventPad = pad;
    e.tick = tick;
    e.eventId = id;
    e.capturedBasePitch = basePitch;
    return e;
}

// The hits in segment 3 lie 240 ticks apart, from 0 to 720. The tree comes before the sequencer
// because the sequencer's initialiser uses it and members are constructed in declaration order.
struct SequenceEdit : ::testing::Test
{
    SequenceEdit()
    {
        // Segment 3: pads 1, 2, 1, 2 at ticks 0..3 with ids 10..13.
        for (int i = 0; i < 4; ++i)
            segment().addEvent (hit (1 + i % 2, i * 240, 10 + i));
    }

    tulo::SegmentModel& segment (int index = 3) { return sequencer.getSegment (index); }

    // Lists ids in stored order, which isn't tick order: a hit added at tick 480 comes after the
    // one at 720.
    std::vector<int> idsInOrder (int index = 3)
    {
        std::vector<int> result;
        for (int i = 0; i < segment (index).getNumEvents(); ++i)
            result.push_back (segment (index).getEvent (i).eventId);
        return result;
    }

    /** Performs, undoes, redoes and undoes through the history, counting change calls and
        checking that each undo gives back the tree. */
    void performAndUndo (std::unique_ptr<SequenceEditCommand> command, const std::function<void()>& checkPerformed)
    {
        ASSERT_NE (command, nullptr);
        int changes = 0;
        command->onChanged = [&]
        { ++changes; };
        // Worked out before the call below, because the order in which arguments are evaluated
        // isn't fixed and the move could empty command first.
        const auto label = SequenceEditCommand::labelFor (command->getKind());
        tulo::test::expectUndoRoundTrip (history, root, std::move (command), 0, label, checkPerformed, &changes);
    }

    juce::ValueTree root { ids::projectState };
    tulo::SequencerModel sequencer { root };
    tulo::EditHistory history;
};
} // namespace

TEST (SequenceEditLabels, EachKindNamesItsStep)
{
    // Indexed by the number of the kind, so the names must follow the order of the kinds; 3 and 4
    // share one.
    const char* expected[] = { "Add Hit", "Delete Hit", "Move Hit", "Set Velocity", "Set Velocity", "Clear Pad Row", "Nudge Hit",
                               "Set Gate Length", "Set Pitch", "Clear Segment", "Draw Notes", "Erase", "Trim Event Start", "Delete Notes" };

    for (int kind = 0; kind < 14; ++kind)
        EXPECT_EQ (SequenceEditCommand::labelFor (kind), expected[kind]) << kind;

    EXPECT_EQ (SequenceEditCommand::labelFor (14), "Edit");
    EXPECT_EQ (SequenceEditCommand::labelFor (-1), "Edit");
}

TEST_F (SequenceEdit, UndoOfAnAddRemovesOnlyThatHit)
{
    // Same pad and tick as the hit to be added but another id, so an undo that searched by
    // position instead of id could take out the wrong one.
    segment().addEvent (hit (5, 480, 20));
    auto added = hit (5, 480, 21);

    performAndUndo (SequenceEditCommand::createAddHit (&sequencer, 3, added),
                    [&]
                    { EXPECT_EQ (idsInOrder(), (std::vector<int> { 10, 11, 12, 13, 20, 21 })); });
}

TEST_F (SequenceEdit, RemovalsAreUndoneInPlace)
{
    // Undo has to put the hit back at index 1, not at the end, for the tree to be the same as
    // before.
    performAndUndo (SequenceEditCommand::createDeleteHit (&sequencer, 3, segment().getEvent (1)),
                    [&]
                    { EXPECT_EQ (idsInOrder(), (std::vector<int> { 10, 12, 13 })); });

    // A pad row interleaved with another pad's hits.
    performAndUndo (SequenceEditCommand::createClearPadRow (&sequencer, 3, { segment().getEvent (0), segment().getEvent (2) }),
                    [&]
                    { EXPECT_EQ (idsInOrder(), (std::vector<int> { 11, 13 })); });

    // Passed with the later hit first, so undo can't rely on the list being in stored order.
    performAndUndo (SequenceEditCommand::createErase (&sequencer, 3, { segment().getEvent (3), segment().getEvent (1) }),
                    [&]
                    { EXPECT_EQ (idsInOrder(), (std::vector<int> { 10, 12 })); });

    Hits all;
    for (int i = 0; i < segment().getNumEvents(); ++i)
        all.push_back (segment().getEvent (i));

    performAndUndo (SequenceEditCommand::createClearSegment (&sequencer, 3, all), [&]
                    { EXPECT_EQ (segment().getNumEvents(), 0); });
}

TEST_F (SequenceEdit, SingleHitKindsRewriteTheHitAndUndoBringsItBack)
{
    for (const auto kind : { Kind::moveHit, Kind::setVelocity, Kind::nudgeHit, Kind::setGateLength, Kind::setPitch, Kind::trimEventStart })
    {
        const auto oldHit = segment().getEvent (2);
        auto newHit = oldHit;
        // These five fields change whatever the kind, showing that a single edit writes the whole
        // hit and not just the field its kind names.
        newHit.tick += 17;
        newHit.velocity = 0.25f;
        newHit.gateLength = 90;
        newHit.pitchOffset = -3.0f;
        newHit.startOverride = 0.125f;

        performAndUndo (SequenceEditCommand::createSingle (kind, &sequencer, 3, oldHit, newHit),
                        [&]
                        { EXPECT_EQ (segment().getEventById (12), newHit) << SequenceEditCommand::labelFor (kind); });
    }
}

TEST_F (SequenceEdit, ListEditsUpdateWhateverTheKind)
{
    Hits before { segment().getEvent (0), segment().getEvent (3) };
    Hits after = before;
    for (auto& h : after)
        h.velocity = 0.5f;

    performAndUndo (SequenceEditCommand::createVelocityEdit (&sequencer, 3, before, after), [&]
                    {
                        EXPECT_EQ (segment().getEventById (10)->velocity, 0.5f);
                        EXPECT_EQ (segment().getEventById (13)->velocity, 0.5f);
                        EXPECT_EQ (segment().getEventById (11)->velocity, 1.0f); });

    // Kind 13 deletes notes, but its list form rewrites them.
    for (auto& h : after)
        h.tick += 960;

    // The undo above restored the tree, so before still matches it. The hits in after keep their
    // 0.5 velocity and move 960 ticks later: 0 becomes 960 and 720 becomes 1680.
    performAndUndo (SequenceEditCommand::createWithLists (Kind::deleteNotes, &sequencer, 3, before, after), [&]
                    {
                        EXPECT_EQ (segment().getNumEvents(), 4);
                        EXPECT_EQ (segment().getEventById (10)->tick, 960);
                        EXPECT_EQ (segment().getEventById (13)->tick, 720 + 960); });
}

TEST_F (SequenceEdit, DrawnNotesAreAddedAndUndoneTogether)
{
    performAndUndo (SequenceEditCommand::createDrawNotes (&sequencer, 3, { hit (6, 0, 30), hit (6, 240, 31) }),
                    [&]
                    { EXPECT_EQ (idsInOrder(), (std::vector<int> { 10, 11, 12, 13, 30, 31 })); });
}

TEST_F (SequenceEdit, EditsWithNothingToDoStillReportAChange)
{
    // An empty clear, a missing sequencer and segment numbers outside 0..99.
    std::vector<std::unique_ptr<SequenceEditCommand>> commands;
    commands.push_back (SequenceEditCommand::createClearSegment (&sequencer, 3, {}));
    commands.push_back (SequenceEditCommand::createAddHit (nullptr, 3, hit (1, 0, 40)));
    commands.push_back (SequenceEditCommand::createAddHit (&sequencer, 100, hit (1, 0, 41)));
    commands.push_back (SequenceEditCommand::createDrawNotes (&sequencer, -1, { hit (1, 0, 42) }));
    commands.push_back (SequenceEditCommand::createSingle (Kind::moveHit, &sequencer, 250, hit (1, 0, 10), hit (1, 5, 10)));

    const auto before = root.createCopy();

    for (auto& command : commands)
    {
        int changes = 0;
        command->onChanged = [&]
        { ++changes; };
        EXPECT_TRUE (command->perform());
        EXPECT_TRUE (command->undo());
        EXPECT_TRUE (command->perform());
        // One call each for perform, undo and the second perform: a change is reported even though
        // the tree stays the same.
        EXPECT_EQ (changes, 3);
        EXPECT_TRUE (root.isEquivalentTo (before)) << "segment " << command->getSegment();
    }
}

TEST_F (SequenceEdit, TransposeShiftsOnlyCapturedBasePitchesOfThePad)
{
    segment (7).addEvent (hit (4, 0, 50, 12.0f));
    segment (7).addEvent (hit (4, 240, 51)); // no captured pitch
    segment (7).addEvent (hit (2, 480, 52, 12.0f)); // another pad
    segment (9).addEvent (hit (4, 0, 60, -1.5f));

    EXPECT_TRUE (SequenceEditCommand::transposePadNotes (&sequencer, 4, 0.0f).empty());
    EXPECT_TRUE (SequenceEditCommand::transposePadNotes (nullptr, 4, 2.0f).empty());

    // One command for each segment that has something to shift, in segment order. Segment 3 has no
    // hits on pad 4 and gets none.
    auto commands = SequenceEditCommand::transposePadNotes (&sequencer, 4, 2.0f);
    ASSERT_EQ (commands.size(), 2u);
    EXPECT_EQ (commands[0]->getSegment(), 7);
    EXPECT_EQ (commands[1]->getSegment(), 9);
    EXPECT_EQ (commands[0]->affectedPad(), 4);
    EXPECT_EQ (SequenceEditCommand::labelFor (commands[0]->getKind()), "Set Pitch");
    EXPECT_EQ (segment (7).getEventById (50)->capturedBasePitch, 12.0f); // nothing applied yet

    const auto before = root.createCopy();
    // The transaction joins both commands into one step, which is why the single undo below
    // restores segments 7 and 9 together.
    history.beginTransaction ("Transpose");
    for (auto& command : commands)
        ASSERT_TRUE (history.perform (command.release(), 4, "Set Pitch"));
    history.endTransaction();

    // The shift is subtracted: 12 - 2 = 10 here, and -1.5 - 2 = -3.5 in segment 9.
    EXPECT_EQ (segment (7).getEventById (50)->capturedBasePitch, 10.0f);
    EXPECT_FALSE (segment (7).getEventById (51)->capturedBasePitch.has_value());
    EXPECT_EQ (segment (7).getEventById (52)->capturedBasePitch, 12.0f);
    EXPECT_EQ (segment (9).getEventById (60)->capturedBasePitch, -3.5f);

    ASSERT_TRUE (history.undo());
    EXPECT_TRUE (root.isEquivalentTo (before));
}

TEST_F (SequenceEdit, AffectedPadIsThePadAllHitsShare)
{
    const auto one = hit (4, 0, 1);
    const auto other = hit (9, 0, 2);

    struct Case
    {
        std::unique_ptr<SequenceEditCommand> command;
        int pad;
    };

    // Where the pad comes from depends on the kind. A single edit uses the new hit, so old pad 9
    // and new pad 4 give 4. Drawn notes, velocity edits, deleted notes and general lists need
    // their hits to agree and give -1 when they differ or, for drawn notes, when there are none;
    // the general lists go by the after list. Clearing a pad row doesn't compare, so a mixed list
    // gives 9, the first hit's pad. Clearing a segment gives -1 even for a single hit.
    Case cases[] = {
        { SequenceEditCommand::createAddHit (&sequencer, 3, one), 4 },
        { SequenceEditCommand::createDeleteHit (&sequencer, 3, other), 9 },
        { SequenceEditCommand::createSingle (Kind::setGateLength, &sequencer, 3, other, one), 4 },
        { SequenceEditCommand::createDrawNotes (&sequencer, 3, { one, other }), -1 },
        { SequenceEditCommand::createDrawNotes (&sequencer, 3, { one, one }), 4 },
        { SequenceEditCommand::createDrawNotes (&sequencer, 3, {}), -1 },
        { SequenceEditCommand::createVelocityEdit (&sequencer, 3, {}, { other, one }), -1 },
        { SequenceEditCommand::createClearPadRow (&sequencer, 3, { other, one }), 9 },
        { SequenceEditCommand::createErase (&sequencer, 3, {}), -1 },
        { SequenceEditCommand::createClearSegment (&sequencer, 3, { one }), -1 },
        { SequenceEditCommand::createDeleteNotes (&sequencer, 3, { other, other }), 9 },
        { SequenceEditCommand::createDeleteNotes (&sequencer, 3, { other, one }), -1 },
        { SequenceEditCommand::createWithLists (Kind::addHit, &sequencer, 3, {}, { one }), 4 },
        { SequenceEditCommand::createWithLists (Kind::moveHit, &sequencer, 3, {}, { one, other }), -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.command->affectedPad(), c.pad) << SequenceEditCommand::labelFor (c.command->getKind());
}
