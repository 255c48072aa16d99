#include "edit/EditHistory.h"

#include "edit/IBusyAwareCommand.h"

#include <algorithm>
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
        history->liveActions.push_back (this);
    }

    ~PadTaggedAction() override
    {
        auto& live = history->liveActions;
        live.erase (std::remove (live.begin(), live.end(), this), live.end());
    }

    juce::String busyReason() const
    {
        const auto* busyAware = dynamic_cast<const IBusyAwareCommand*> (command.get());
        return busyAware != nullptr ? busyAware->busyReason() : juce::String();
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

    std::uint64_t step = 0; // which step of the history the action belongs to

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

    const auto stepsBefore = undoManager.getUndoDescriptions().size();
    if (! undoManager.perform (wrapper))
        return false;

    // The undo manager's list is not open to reading, so the history keeps a step id beside
    // each entry: a new step drops the redoable ones and may push the oldest out.
    if (undoManager.getNumActionsInCurrentTransaction() == 1 || stepIds.empty())
    {
        stepIds.resize (static_cast<size_t> (std::min (stepsBefore, static_cast<int> (stepIds.size()))));
        stepIds.push_back (nextStepId++);
    }
    const auto total = static_cast<size_t> (undoManager.getUndoDescriptions().size() + undoManager.getRedoDescriptions().size());
    if (stepIds.size() > total)
        stepIds.erase (stepIds.begin(), stepIds.begin() + static_cast<std::ptrdiff_t> (stepIds.size() - total));
    wrapper->step = stepIds.back();
    return true;
}

juce::String EditHistory::busyReasonOfStep (int index) const
{
    const auto total = undoManager.getUndoDescriptions().size() + undoManager.getRedoDescriptions().size();
    if (index < 0 || index >= static_cast<int> (stepIds.size()) || static_cast<int> (stepIds.size()) != total)
        return {};
    const auto id = stepIds[static_cast<size_t> (index)];
    for (const auto* action : liveActions)
        if (action->step == id)
            if (auto reason = action->busyReason(); reason.isNotEmpty())
                return reason;
    return {};
}

void EditHistory::beginTransaction (const juce::String& label)
{
    if (transactionOpen)
        return;

    listenToSteps();
    undoManager.beginNewTransaction (label);
    transactionOpen = true;
    ++transactionSerial;
}

void EditHistory::endTransaction()
{
    transactionOpen = false;
}

bool EditHistory::undo()
{
    JUCE_ASSERT_MESSAGE_THREAD
    listenToSteps();

    refusal = {};
    if (undoRedoVeto && undoRedoVeto())
        return false;

    refusal = busyReasonOfStep (undoManager.getUndoDescriptions().size() - 1);
    if (refusal.isNotEmpty())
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

    refusal = {};
    if (undoRedoVeto && undoRedoVeto())
        return false;

    refusal = busyReasonOfStep (undoManager.getUndoDescriptions().size());
    if (refusal.isNotEmpty())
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
    stepIds.clear();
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
