/*
 * Runs the song step commands for moving, deleting, inserting and updating against a three-step
 * song held in a ValueTree, and checks the step order and what undo restores. The edits that
 * succeed mostly go through performThenUndo, which ends with the tree as it was, so several
 * commands in one test each start from the same order 11, 12, 13. The cases with a missing step or
 * no song model call create, perform and undo themselves, because there the return values matter.
 */
#include "edit/SongStepCommands.h"
#include "UndoRoundTrip.h"
#include "edit/EditHistory.h"

#include "state/Identifiers.h"

#include <gtest/gtest.h>

using namespace tulo;
namespace ids = tulo::ids;

namespace
{
SongStep step (int id, int segment)
{
    SongStep s;
    s.stepId = id;
    s.segmentRef = segment;
    return s;
}

struct SongSteps : ::testing::Test
{
    SongSteps()
    {
        list().insertStep (0, step (11, 1));
        auto second = step (12, 2);
        // Step 12 carries a repeat count, a tempo override and a mix reference, so a delete or
        // update that mishandles these fields shows up when whole records are compared.
        second.repeatCount = 3;
        second.bpmOverride = 97.5;
        second.mixRef = 4;
        list().insertStep (1, second);
        list().insertStep (2, step (13, 3));
    }

    SongStepList& list (int song = 2) { return songs.getOrCreateSong (song); }

    std::vector<int> order (int song = 2)
    {
        std::vector<int> result;
        for (int i = 0; i < list (song).stepCount(); ++i)
            result.push_back (list (song).getStep (i).stepId);
        return result;
    }

    /** Performs through the history, checks, and checks that undo gives the tree back. */
    template <typename Command>
    void performThenUndo (std::unique_ptr<Command> command, const juce::String& label, const std::function<void()>& checkPerformed)
    {
        test::expectUndoRoundTrip (history, root, std::move (command), -1, label, checkPerformed);
    }

    juce::ValueTree root { ids::projectState };
    // Built from root, so root has to stay declared before it.
    SongModel songs { root };
    EditHistory history;
};
} // namespace

TEST_F (SongSteps, MovePastTheEndGoesLastAndBack)
{
    // Index 50 lies past the last step, so 11 ends at index 2. The helper undoes the move, and the
    // next one starts from 11, 12, 13 again.
    performThenUndo (SongMoveStepCommand::create (&songs, 2, 11, 50), "Reorder Step",
                     [&]
                     { EXPECT_EQ (order(), (std::vector<int> { 12, 13, 11 })); });

    // A negative index is pulled up to 0: moving 13 to -4 gives 13, 11, 12.
    performThenUndo (SongMoveStepCommand::create (&songs, 2, 13, -4), "Reorder Step",
                     [&]
                     { EXPECT_EQ (order(), (std::vector<int> { 13, 11, 12 })); });
}

TEST_F (SongSteps, DeleteIsUndoneWithTheSameRecordAtItsIndex)
{
    // Copied before the delete, so the final check compares the full record and not only its id.
    const auto deleted = *list().readStep (12);

    performThenUndo (SongDeleteStepCommand::create (&songs, 2, 12), "Delete Step",
                     [&]
                     { EXPECT_EQ (order(), (std::vector<int> { 11, 13 })); });

    EXPECT_EQ (list().getStep (1), deleted);
}

TEST_F (SongSteps, InsertIsUndoneByRemovingExactlyThatStep)
{
    performThenUndo (SongInsertStepCommand::create (&songs, 2, 1, step (20, 7)), "Insert Step",
                     [&]
                     { EXPECT_EQ (order(), (std::vector<int> { 11, 20, 12, 13 })); });

    // Index 50 appends at the end. Step 20 is absent from the expected order because its insert
    // has been undone.
    performThenUndo (SongInsertStepCommand::create (&songs, 2, 50, step (21, 7)), "Insert Step",
                     [&]
                     { EXPECT_EQ (order(), (std::vector<int> { 11, 12, 13, 21 })); });

    // Even a step that repeats an older id by mistake leaves the older one in place on undo.
    performThenUndo (SongInsertStepCommand::create (&songs, 2, 3, step (11, 9)), "Insert Step", [&]
                     {
                         EXPECT_EQ (order(), (std::vector<int> { 11, 12, 13, 11 }));
                         // Two steps share id 11 here, so position 3 and segment 9 identify the
                         // new one.
                         EXPECT_EQ (list().getStep (3).segmentRef, 9); });
}

TEST_F (SongSteps, UpdateReplacesTheWholeRecord)
{
    // Starts from a fresh record without a tempo override. Merging it field by field into step 12
    // would leave the old 97.5 behind.
    auto changed = step (12, 40);
    changed.transposeOverride = -2;
    changed.swingOverride = 58.0;

    performThenUndo (SongUpdateStepCommand::create (&songs, 2, 12, changed), "Assign Segment", [&]
                     {
                         const auto now = *list().readStep (12);
                         EXPECT_EQ (now, changed);
                         EXPECT_FALSE (now.bpmOverride.has_value()); });

    // A step that does not exist: nothing to change either way.
    const auto before = root.createCopy();
    // An unknown id still yields an update command, unlike delete and move, which give null.
    auto missing = SongUpdateStepCommand::create (&songs, 2, 99, changed);
    EXPECT_TRUE (missing->perform());
    EXPECT_TRUE (missing->undo());
    EXPECT_TRUE (root.isEquivalentTo (before));
}

TEST_F (SongSteps, AMissingStepGivesNoCommandAndLeavesTheHistoryAlone)
{
    // With id 0 present, a lookup that fell back to a default record would find a real step
    // instead of refusing.
    list().insertStep (0, step (0, 5)); // the id a default record carries
    // Puts one known step on the undo stack, so the description and the undo below show whether a
    // refused create disturbed it.
    ASSERT_TRUE (history.perform (SongMoveStepCommand::create (&songs, 2, 13, 0).release(), -1, "Reorder Step"));
    const auto before = root.createCopy();

    EXPECT_EQ (SongDeleteStepCommand::create (&songs, 2, 77), nullptr);
    EXPECT_EQ (SongMoveStepCommand::create (&songs, 2, 77, 1), nullptr);
    EXPECT_EQ (SongDeleteStepCommand::create (&songs, 5, 11), nullptr); // a song with no steps
    EXPECT_EQ (SongMoveStepCommand::create (&songs, 5, 11, 0), nullptr);
    EXPECT_EQ (SongDeleteStepCommand::create (nullptr, 2, 11), nullptr);
    EXPECT_EQ (SongMoveStepCommand::create (nullptr, 2, 11, 0), nullptr);

    EXPECT_TRUE (root.isEquivalentTo (before)) << "no song appears for a refused edit";
    EXPECT_EQ (history.getUndoManager().getUndoDescription(), "Reorder Step");
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (order(), (std::vector<int> { 0, 11, 12, 13 }));
}

TEST_F (SongSteps, SongNumbersAreClampedLikeTheModelDoes)
{
    songs.getOrCreateSong (99).insertStep (0, step (30, 1));

    // Song 150 is clamped to 99, so the command finds step 30 there and deletes it.
    performThenUndo (SongDeleteStepCommand::create (&songs, 150, 30), "Delete Step",
                     [&]
                     { EXPECT_EQ (list (99).stepCount(), 0); });
}

TEST_F (SongSteps, WithoutASongModelEditsFailOrDoNothing)
{
    // Without a model, create still returns a command. An insert then fails in both directions,
    // while an update counts as done with nothing to change.
    auto insert = SongInsertStepCommand::create (nullptr, 2, 0, step (20, 1));
    EXPECT_FALSE (insert->perform());
    EXPECT_FALSE (insert->undo());

    auto update = SongUpdateStepCommand::create (nullptr, 2, 11, step (11, 4));
    EXPECT_TRUE (update->perform());
    EXPECT_TRUE (update->undo());

    // A command whose perform fails must not become an undo step.
    EXPECT_FALSE (history.perform (SongInsertStepCommand::create (nullptr, 2, 0, step (21, 1)).release(), -1, "Insert Step"));
    EXPECT_FALSE (history.getUndoManager().canUndo());
}
