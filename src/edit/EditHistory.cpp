#include "edit/EditHistory.h"

#include <memory>
#include <utility>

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
    // Hosts may build the processor off the message thread, where listening is not allowed:
    // the listener is attached by the first message-thread call that can change the steps.
    undoManager.setMaxNumberOfStoredUnits (maxStoredUnits, minStepsKept);
}

EditHistory::~EditHistory()
{
    if (listening)
        undoManager.removeChangeListener (this);
}

void EditHistory::listenToSteps()
{
    if (std::exchange (listening, true))
        return;
    undoManager.addChangeListener (this);
}

bool EditHistory::perform (juce::UndoableAction* command, int pad, const juce::String& label)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listenToSteps();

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

    listenToSteps();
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
    listenToSteps();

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
    listenToSteps();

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
    listenToSteps();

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
