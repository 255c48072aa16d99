#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tulo
{
/** The project's one undo history. Every edit of project data is a command (a
    juce::UndoableAction) handed to perform() with the pad it concerns and a label; the
    history runs it at once and groups it into named steps the user undoes as a whole.
    Commands are never merged. Listeners hear of every change of the step list
    synchronously, from the message thread. Message thread only. */
class EditHistory : public juce::ChangeListener, public juce::ChangeBroadcaster
{
public:
    /** Room for about 128 MB of command state, and never fewer than the 8 newest steps. */
    static constexpr int maxStoredUnits = 134217728;
    static constexpr int minStepsKept = 8;

    EditHistory();
    ~EditHistory() override;

    /** Runs and records the command, which the history owns from here on (and deletes at
        once when it fails). Outside a transaction it starts a step named by the label;
        inside one it joins it. False for a null command or one that fails. */
    bool perform (juce::UndoableAction* command, int pad, const juce::String& label);

    /** Opens a step that the following performs join; ignored while one is open. */
    void beginTransaction (const juce::String& label);
    void endTransaction();

    /** False when there is nothing to undo (redo), the veto refuses or a command of the step
        is busy (see getRefusal). A step whose command fails to go back empties the whole
        history; a busy one is refused before anything changes, and every step is kept. */
    bool undo();
    bool redo();

    /** Why the last undo or redo was refused by a busy command ("pad busy"); empty when the
        last one was not. */
    const juce::String& getRefusal() const noexcept { return refusal; }

    /** Empties the history (after a load or a new project) and tells listeners at once. */
    void clear();

    /** The pad of the newest command performed, undone or redone; −1 when none. */
    int getCurrentPad() const noexcept { return currentPad; }

    /** True from a successful undo or redo until its change has been broadcast, so
        listeners can tell it from a new edit. */
    bool isApplyingUndoRedo() const noexcept { return applyingUndoRedo; }

    bool isTransactionOpen() const noexcept { return transactionOpen; }
    /** Counts the steps beginTransaction has opened, so that a caller that opened one can
        tell later whether the open step is still its own. */
    std::uint64_t getTransactionSerial() const noexcept { return transactionSerial; }

    /** When set and returning true, undo and redo refuse. */
    void setUndoRedoVeto (std::function<bool()> veto) { undoRedoVeto = std::move (veto); }

    /** For menus and pages: whether undo or redo is possible and the step labels. */
    const juce::UndoManager& getUndoManager() const noexcept { return undoManager; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    class PadTaggedAction;

    /** Message thread: from here on the history hears its undo manager's changes. */
    void listenToSteps();

    /** The first non-empty busy reason among the commands of the step at `index` of the
        undo manager's list. */
    juce::String busyReasonOfStep (int index) const;

    // Declared before the undo manager, which deletes the actions that unregister here.
    std::vector<PadTaggedAction*> liveActions;
    std::vector<std::uint64_t> stepIds; // one per step of the undo manager's list, in order
    std::uint64_t nextStepId = 1;
    juce::String refusal;

    juce::UndoManager undoManager;
    int currentPad = -1;
    bool transactionOpen = false;
    std::uint64_t transactionSerial = 0;
    bool applyingUndoRedo = false;
    bool listening = false;
    std::function<bool()> undoRedoVeto;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditHistory)
};
} // namespace tulo
