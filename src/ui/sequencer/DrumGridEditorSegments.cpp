#include "DrumGridEditorComponent.h"

#include "edit/EditHistory.h"
#include "edit/MixerStripCommands.h"
#include "edit/SegmentAppendCommand.h"
#include "edit/SegmentDuplicateCommand.h"
#include "edit/SegmentValueCommands.h"
#include "edit/SequenceEditCommand.h"
#include "engine/interfaces/IPadTrigger.h"
#include "engine/transport/InternalTransportSource.h"
#include "state/IPadManager.h"
#include "state/SequencerModel.h"
#include "ui/sequencer/DrumGridEditorServices.h"
#include "ui/sequencer/DrumGridHitEdits.h"
#include "ui/sequencer/DrumGridTempoSwing.h"

/* The grid's whole-segment operations, mute and solo, undo and redo, run/stop and the
   audition of rows. */
namespace tulo
{

void DrumGridEditorComponent::copySegment()
{
    if (services->sequencerModel == nullptr)
        return;
    const auto index = services->activeSegmentIndex();
    if (services->sequencerModel->segmentHasEvents (index))
    {
        copiedSegment = index;
        services->say ("Copied Seg " + juce::String (index + 1));
    }
    else
    {
        services->say ("Nothing to copy");
    }
}

void DrumGridEditorComponent::pasteSegment()
{
    if (services->sequencerModel == nullptr || isGestureActive())
        return;
    if (copiedSegment < 0)
        return services->say ("Nothing copied");
    const auto source = copiedSegment;
    const auto target = services->activeSegmentIndex();
    if (! services->sequencerModel->segmentHasEvents (source))
        return services->say ("Nothing to copy");

    const auto done = [safe = juce::Component::SafePointer<DrumGridEditorComponent> (this)]
    {
        if (safe == nullptr)
            return;
        safe->clearHitSelection();
        safe->services->notifyHitsChanged();
        safe->markPlayheadStale();
        safe->clampTimeZoomAndScroll();
        safe->repaint();
    };
    if (services->sequencerModel->segmentHasEvents (target))
    {
        const auto sum = services->sequencerModel->getSegment (source).getLengthBars() + services->sequencerModel->getSegment (target).getLengthBars();
        if (sum >= 100)
            return services->say ("Segment too long (max 99 bars)");
        auto command = SegmentAppendCommand::create (services->sequencerModel, source, target);
        if (command == nullptr)
            return services->say ("Nothing to copy");
        command->onChanged = done;
        edits->performCommand (std::move (command), -1, "Append Segment");
        services->say ("Append Segment");
        return;
    }
    auto command = SegmentDuplicateCommand::create (services->sequencerModel, source, target);
    if (command == nullptr)
        return services->say ("Nothing to copy");
    command->onChanged = done;
    edits->performCommand (std::move (command), -1, "Duplicate Segment");
    services->say ("Duplicate Segment");
}

void DrumGridEditorComponent::clearSegment()
{
    if (services->sequencerModel == nullptr)
        return;
    auto hits = services->segmentHits();
    if (hits.empty())
        return;
    const auto index = services->activeSegmentIndex();
    if (services->captureCheckpoint)
        services->captureCheckpoint ("Clear Segment " + juce::String (index).paddedLeft ('0', 2));
    clearHitSelection();
    edits->performEdit (SequenceEditCommand::createClearSegment (services->sequencerModel, index, std::move (hits)), "Clear Segment");
    services->say ("Clear Segment");
}

void DrumGridEditorComponent::stepLength (int delta)
{
    if (services->sequencerModel == nullptr || isGestureActive())
        return;
    const auto index = services->activeSegmentIndex();
    const auto current = services->sequencerModel->hasSegment (index) ? services->sequencerModel->getSegment (index).getLengthBars() : 2;
    const auto next = juce::jlimit (1, 99, current + delta);
    if (next == current)
        return;
    auto command = SegmentLengthCommand::create (services->sequencerModel, index, next);
    if (command == nullptr)
        return;
    command->onChanged = [safe = juce::Component::SafePointer<DrumGridEditorComponent> (this)]
    {
        if (safe == nullptr)
            return;
        safe->services->notifyHitsChanged();
        safe->markPlayheadStale();
        safe->clampTimeZoomAndScroll();
        safe->repaint();
    };
    edits->performCommand (std::move (command), -1, "Set Segment Length");
}

void DrumGridEditorComponent::stepSegment (int delta)
{
    if (services->sequencerModel == nullptr)
        return;
    const auto target = juce::jlimit (0, 99, services->activeSegmentIndex() + delta);
    if (target == services->activeSegmentIndex())
        return;
    writeActiveSegment (*services->sequencerModel, target);
    services->notifyHitsChanged();
    refreshAfterSegmentChange();
}

//==============================================================================
void DrumGridEditorComponent::toggleMute (int pad)
{
    if (services->sequencerModel != nullptr && pad >= 0 && pad <= 31)
        toggleMixerState (MixerEditCommand::mute, pad, ! services->sequencerModel->isPadMuted (pad));
}

void DrumGridEditorComponent::toggleSolo (int pad)
{
    if (services->sequencerModel != nullptr && pad >= 0 && pad <= 31)
        toggleMixerState (MixerEditCommand::solo, pad, ! services->sequencerModel->isPadSoloed (pad));
}

void DrumGridEditorComponent::toggleMixerState (int kind, int pad, bool newState)
{
    auto command = MixerEditCommand::create (kind, services->sequencerModel, pad, newState);
    if (command == nullptr)
        return;
    command->onChanged = [safe = juce::Component::SafePointer<DrumGridEditorComponent> (this)]
    {
        if (safe == nullptr)
            return;
        if (safe->services->onMuteSoloChanged)
            safe->services->onMuteSoloChanged();
        safe->repaint();
    };
    const auto label = MixerEditCommand::labelFor (kind, newState);
    edits->performCommand (std::move (command), pad, label);
    services->say (label);
}

//==============================================================================
void DrumGridEditorComponent::undo()
{
    historyStep (false);
}

void DrumGridEditorComponent::redo()
{
    historyStep (true);
}

void DrumGridEditorComponent::historyStep (bool redo)
{
    if (services->editHistory == nullptr || isGestureActive())
        return;
    const auto& steps = services->editHistory->getUndoManager();
    const auto name = redo ? steps.getRedoDescription() : steps.getUndoDescription();
    if (! (redo ? services->editHistory->redo() : services->editHistory->undo()))
        return;
    pruneSelection();
    clampTimeZoomAndScroll();
    repaint();
    services->say (juce::String (redo ? "Redo: " : "Undo: ") + (name.isNotEmpty() ? name : juce::String ("Edit")));
}

void DrumGridEditorComponent::togglePlayStop()
{
    if (services->internalTransport == nullptr)
        return;
    if (services->internalTransport->playing.load())
    {
        if (services->recording() && services->stopRecording)
            services->stopRecording();
        services->internalTransport->playing.store (false);
    }
    else
    {
        // The position first: the audio thread must not play a block from the old place.
        services->internalTransport->positionQuarterNotes.store (0.0);
        services->internalTransport->playing.store (true);
    }
    playheadTick = -1;
    markPlayheadStale();
    repaint();
}

bool DrumGridEditorComponent::isPlaying() const
{
    return services->internalTransport != nullptr && services->internalTransport->playing.load();
}

void DrumGridEditorComponent::stopAudition()
{
    if (auditionRow < 0)
        return;
    const auto pad = auditionPad;
    const auto note = auditionIsNote;
    auditionRow = -1;
    auditionPad = -1;
    auditionIsNote = false;
    if (services->padTrigger != nullptr && pad >= 0)
    {
        if (note)
            services->padTrigger->releasePadDirect (pad);
        else
            services->padTrigger->releasePad (pad);
    }
    repaint();
}

void DrumGridEditorComponent::auditionPianoKey (int row)
{
    stopAudition();
    const auto pad = currentPad();
    if (services->padManager == nullptr || pad < 0 || ! isRowInPitchWindow (row))
        return;
    auditionRow = row;
    auditionPad = pad;
    auditionIsNote = true;
    if (services->padTrigger != nullptr)
        services->padTrigger->triggerPadDirect (pad, 1.0f, static_cast<float> (48 - juce::jlimit (0, 87, row)) - currentPadPitch());
    repaint();
}

void DrumGridEditorComponent::auditionLane (int row)
{
    stopAudition();
    const auto pad = padForRow (row);
    if (pad < 0)
        return;
    auditionRow = row;
    auditionPad = pad;
    auditionIsNote = false;
    if (services->padManager != nullptr)
        services->padManager->selectPad (pad);
    if (services->padTrigger != nullptr)
        services->padTrigger->triggerPad (pad, 1.0f);
    repaint();
}
} // namespace tulo
