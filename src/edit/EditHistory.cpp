#include "edit/EditHistory.h"

#include <memory>

namespace tulo
{
/** Carries the pad a command concerns, so that undo and redo can tell the history which
    pad they touched. */
class EditHistory::PadTaggedAction : public juce::UndoableAction
{
public:
    PadTaggedAction (EditHistory& owner, int padTag, juce::UndoableAction* wrapped)
        : history (&owner), pad (padTag), command (wrapped)
    {
    }

    bool perform() override
    {
        history->currentPad = pad;
        return command->perform();
    }

    bool undo() override
    {
        history->currentPad = pad;
        return command->undo();
    }

    int getSizeInUnits() override { return command->getSizeInUnits(); }

private:
    EditHistory* history;
    int pad;
    std::unique_ptr<juce::UndoableAction> command;
};

//==============================================================================
EditHistory::EditHistory()
{
    undoManager.setMaxNumberOfStoredUnits (maxStoredUnits, minStepsKept);
    undoManager.addChangeListener (this);
}

EditHistory::~EditHistory()
{
    undoManager.removeChangeListener (this);
}

bool EditHistory::perform (juce::UndoableAction* command, int pad, const juce::String& label)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (command == nullptr)
        return false;

    // Owned from here: the undo manager deletes the wrapper (and the command) when it fails.
    auto* wrapper = new PadTaggedAction (*this, pad, command);

    if (! transactionOpen)
        undoManager.beginNewTransaction (label);

    return undoManager.perform (wrapper);
}

void EditHistory::beginTransaction (const juce::String& label)
{
    if (transactionOpen)
        return;

    undoManager.beginNewTransaction (label);
    transactionOpen = true;
}

void EditHistory::endTransaction()
{
    transactionOpen = false;
}

bool EditHistory::undo()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (undoRedoVeto && undoRedoVeto())
        return false;

    applyingUndoRedo = true;

    if (! undoManager.undo())
    {
        applyingUndoRedo = false;
        return false;
    }

    return true;
}

bool EditHistory::redo()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (undoRedoVeto && undoRedoVeto())
        return false;

    applyingUndoRedo = true;

    if (! undoManager.redo())
    {
        applyingUndoRedo = false;
        return false;
    }

    return true;
}

void EditHistory::clear()
{
    JUCE_ASSERT_MESSAGE_THREAD

    undoManager.clearUndoHistory();
    currentPad = -1;
    applyingUndoRedo = false;
    sendSynchronousChangeMessage();
}

void EditHistory::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The synchronous send drops any change message of ours still pending.
    sendSynchronousChangeMessage();
    applyingUndoRedo = false;
}
} // namespace tulo
