/*
 * Checks the undo history through commands that log each perform and undo, so the order of calls
 * can be read back as text. Performs become steps with a label and a pad number, alone or grouped
 * by a transaction, and the tests look at the labels, the current pad and the log after undo and
 * redo. Change broadcasts arrive through the message loop, so tests that listen pump it before
 * they check; clear() is the exception and notifies at once.
 */
#include "edit/EditHistory.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using tulo::EditHistory;

namespace
{
/** Writes "+name" on perform and "-name" on undo into a shared log. */
class LoggingCommand : public juce::UndoableAction
{
public:
    LoggingCommand (std::vector<std::string>& logToUse, std::string nameToUse, int size = 16)
        : log (logToUse), name (std::move (nameToUse)), units (size)
    {
    }

    ~LoggingCommand() override
    {
        // Lets a test see that the history destroyed the command. The flag must outlive the
        // command.
        if (deleted != nullptr)
            *deleted = true;
    }

    bool perform() override
    {
        // Logged before the result is returned, so a failing call leaves its entry too.
        log.push_back ("+" + name);
        return ! failPerform;
    }

    bool undo() override
    {
        log.push_back ("-" + name);
        return ! failUndo;
    }

    int getSizeInUnits() override { return units; }

    bool failPerform = false;
    bool failUndo = false;
    bool* deleted = nullptr;

private:
    std::vector<std::string>& log;
    std::string name;
    int units;
};

/** Notes, at every broadcast, whether the history was applying an undo or redo. */
struct BroadcastLog : juce::ChangeListener
{
    // Registers itself here and leaves in the destructor, so it has to be destroyed before the
    // history.
    explicit BroadcastLog (EditHistory& h) : history (h) { history.addChangeListener (this); }
    ~BroadcastLog() override { history.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { applying.push_back (history.isApplyingUndoRedo()); }

    /** Waits for the next broadcast and returns what it saw. */
    bool next()
    {
        // The count is taken before pumping, so a broadcast heard earlier does not satisfy the
        // wait. If none arrives, the expectation fails and the last known value is returned.
        const auto before = applying.size();
        EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                            { return applying.size() > before; }));
        return applying.empty() ? false : applying.back();
    }

    EditHistory& history;
    std::vector<bool> applying;
};

struct EditHistoryTest : ::testing::Test
{
    // Returns a raw pointer because perform() takes ownership of the command.
    LoggingCommand* command (const std::string& name, int size = 16) { return new LoggingCommand (log, name, size); }

    juce::StringArray undoLabels() const { return history.getUndoManager().getUndoDescriptions(); }

    // Declared before the history so that it is destroyed after it: the commands in the history
    // hold a reference to this log.
    std::vector<std::string> log;
    EditHistory history;
};
} // namespace

TEST_F (EditHistoryTest, PerformsOutsideATransactionAreStepsOfTheirOwn)
{
    EXPECT_TRUE (history.perform (command ("a"), 3, "Set Pan"));
    EXPECT_TRUE (history.perform (command ("b"), 4, "Set Pitch"));

    EXPECT_EQ (log, (std::vector<std::string> { "+a", "+b" }));
    // Descriptions come newest first. The current pad is that of the latest perform, here 4.
    EXPECT_EQ (undoLabels(), juce::StringArray ("Set Pitch", "Set Pan"));
    EXPECT_EQ (history.getCurrentPad(), 4);

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (log.back(), "-b");
    EXPECT_EQ (history.getUndoManager().getRedoDescription(), "Set Pitch");
    EXPECT_EQ (history.getUndoManager().getUndoDescription(), "Set Pan");
}

TEST_F (EditHistoryTest, ATransactionIsOneStepUndoneLastCommandFirst)
{
    history.beginTransaction ("Record");
    history.beginTransaction ("Ignored"); // an open step keeps its label
    EXPECT_TRUE (history.perform (command ("a"), 1, "Add Hit"));
    EXPECT_TRUE (history.perform (command ("b"), 2, "Add Hit"));
    // One end closes the step although begin was called twice, since a begin inside an open step
    // is ignored and not counted.
    history.endTransaction();

    EXPECT_EQ (undoLabels(), juce::StringArray ("Record"));

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (log, (std::vector<std::string> { "+a", "+b", "-b", "-a" }));
    // Undo ends on the first command, so the current pad becomes its pad, 1. Redo runs forwards
    // and ends on pad 2.
    EXPECT_EQ (history.getCurrentPad(), 1);
    EXPECT_FALSE (history.getUndoManager().canUndo());

    ASSERT_TRUE (history.redo());
    EXPECT_EQ (log, (std::vector<std::string> { "+a", "+b", "-b", "-a", "+a", "+b" }));
    EXPECT_EQ (history.getCurrentPad(), 2);

    // Closed: the next perform starts a step of its own.
    EXPECT_TRUE (history.perform (command ("c"), 5, "Set Swing"));
    EXPECT_EQ (undoLabels(), juce::StringArray ("Set Swing", "Record"));
}

TEST_F (EditHistoryTest, OldStepsAreDroppedOnlyBeyondTheSizeLimitAndTheNewestEight)
{
    // Nine steps of 15,000,000 units are 135,000,000: past the limit, so the oldest goes.
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE (history.perform (command (std::to_string (i), 15000000), i, "Step " + juce::String (i)));

    const auto labels = undoLabels();
    ASSERT_EQ (labels.size(), 8);
    // Step 0 was dropped. The eight left hold 120,000,000 units.
    EXPECT_EQ (labels[0], "Step 8");
    EXPECT_EQ (labels[7], "Step 1");

    // However large they are, the eight newest stay.
    history.clear();
    // Eight steps of 200,000,000 units make 1.6 billion, far over the limit but still within an
    // int.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE (history.perform (command (std::to_string (i), 200000000), i, "Big " + juce::String (i)));

    EXPECT_EQ (undoLabels().size(), 8);
}

TEST_F (EditHistoryTest, AFailedOrNullCommandRecordsNothing)
{
    EXPECT_FALSE (history.perform (nullptr, 0, "Nothing"));

    bool deleted = false;
    auto* failing = command ("x");
    failing->failPerform = true;
    // The failed command is destroyed inside perform(), while this local flag still exists.
    failing->deleted = &deleted;

    EXPECT_FALSE (history.perform (failing, 7, "Fails"));
    EXPECT_TRUE (deleted);
    EXPECT_FALSE (history.getUndoManager().canUndo());

    // A failure that opened a step leaves no label behind for the next command.
    EXPECT_TRUE (history.perform (command ("y"), 1, "Works"));
    EXPECT_EQ (undoLabels(), juce::StringArray ("Works"));
}

TEST_F (EditHistoryTest, UndoWithNothingToUndoIsFalse)
{
    EXPECT_FALSE (history.undo());
    EXPECT_FALSE (history.redo());
    EXPECT_FALSE (history.isApplyingUndoRedo());
}

TEST_F (EditHistoryTest, ACommandThatCannotGoBackEmptiesTheHistory)
{
    history.perform (command ("a"), 0, "First");
    auto* stuck = command ("b");
    stuck->failUndo = true;
    history.perform (stuck, 0, "Second");

    // The undo reports true even though the command refused to go back. The state is then unknown,
    // so the whole history is emptied, and "First" can no longer be undone either.
    EXPECT_TRUE (history.undo());
    EXPECT_FALSE (history.getUndoManager().canUndo());
    EXPECT_FALSE (history.getUndoManager().canRedo());
}

TEST_F (EditHistoryTest, TheVetoRefusesUndoAndRedo)
{
    history.perform (command ("a"), 0, "Edit");
    bool refuse = true;
    // The veto is asked at each call, so changing the captured flag is enough to switch it.
    history.setUndoRedoVeto ([&]
                             { return refuse; });

    EXPECT_FALSE (history.undo());
    // The log still holds just "+a": the refused undo did not reach the command, and the step
    // stays for the next try.
    EXPECT_EQ (log.size(), 1u);
    EXPECT_FALSE (history.isApplyingUndoRedo());

    refuse = false;
    ASSERT_TRUE (history.undo());
    refuse = true;
    EXPECT_FALSE (history.redo());
    EXPECT_TRUE (history.getUndoManager().canRedo());
}

TEST_F (EditHistoryTest, ListenersCanTellUndoAndRedoFromNewEdits)
{
    BroadcastLog broadcasts (history);

    history.perform (command ("a"), 0, "Edit");
    EXPECT_FALSE (broadcasts.next());

    ASSERT_TRUE (history.undo());
    // The flag stays set after undo() returns, until the broadcast has been delivered. Without
    // that, a listener called later by the message loop would take the undo for a new edit.
    EXPECT_TRUE (history.isApplyingUndoRedo());
    EXPECT_TRUE (broadcasts.next());
    EXPECT_FALSE (history.isApplyingUndoRedo());

    ASSERT_TRUE (history.redo());
    EXPECT_TRUE (broadcasts.next());

    history.perform (command ("b"), 0, "Edit");
    EXPECT_FALSE (broadcasts.next());
}

TEST_F (EditHistoryTest, ClearForgetsEverythingAndTellsListenersAtOnce)
{
    BroadcastLog broadcasts (history);
    history.perform (command ("a"), 6, "One");
    history.perform (command ("b"), 6, "Two");
    history.undo();
    // Delivers the broadcasts still waiting from the edits and the undo, so that the one counted
    // below can only come from clear().
    tulo::test::pumpFor (20);
    const auto heard = broadcasts.applying.size();

    history.clear();

    // No pumping in between: the listener must have been called before clear() returned, and with
    // the undo flag off, although the last action was an undo.
    EXPECT_EQ (broadcasts.applying.size(), heard + 1);
    EXPECT_FALSE (broadcasts.applying.back());
    // After clearing, no pad is current, which reads as -1.
    EXPECT_EQ (history.getCurrentPad(), -1);
    EXPECT_FALSE (history.getUndoManager().canUndo());
    EXPECT_FALSE (history.getUndoManager().canRedo());
    EXPECT_FALSE (history.undo());
    EXPECT_FALSE (history.redo());
}
