#include "DrumGridEditorComponent.h"

#include "edit/EditHistory.h"
#include "edit/MixerStripCommands.h"
#include "edit/SegmentAppendCommand.h"
#include "edit/SegmentDuplicateCommand.h"
#include "edit/SegmentValueCommands.h"
#include "edit/SequenceEditCommand.h"
#include "engine/interfaces/IPadTrigger.h"
#include "engine/transport/InternalTransportSource.h"
#include "processor/PluginProcessor.h"
#include "state/IPadManager.h"
#include "state/SequencerModel.h"
#include "ui/face/assets/MachineAssets.h"

#include <cmath>

/* The grid's whole-segment operations, tempo and swing entry, mute and solo, undo and redo,
   run/stop and the audition of rows. */
namespace tulo
{
namespace
{
    constexpr int swingSettings[] = { 50, 54, 58, 63, 67, 71 };

    /** A typed number: digits with at most one point and at least one digit. */
    std::optional<double> parseEntry (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || ! trimmed.containsAnyOf ("0123456789") || trimmed.indexOfChar ('.') != trimmed.lastIndexOfChar ('.'))
            return std::nullopt;
        return trimmed.getDoubleValue();
    }
} // namespace

void DrumGridEditorComponent::copySegment()
{
    if (sequencerModel == nullptr)
        return;
    const auto index = activeSegmentIndex();
    if (sequencerModel->segmentHasEvents (index))
    {
        copiedSegment = index;
        say ("Copied Seg " + juce::String (index + 1));
    }
    else
    {
        say ("Nothing to copy");
    }
}

void DrumGridEditorComponent::pasteSegment()
{
    if (sequencerModel == nullptr || isGestureActive())
        return;
    if (copiedSegment < 0)
        return say ("Nothing copied");
    const auto source = copiedSegment;
    const auto target = activeSegmentIndex();
    if (! sequencerModel->segmentHasEvents (source))
        return say ("Nothing to copy");

    const auto done = [safe = juce::Component::SafePointer<DrumGridEditorComponent> (this)]
    {
        if (safe == nullptr)
            return;
        safe->clearHitSelection();
        safe->notifyHitsChanged();
        safe->markPlayheadStale();
        safe->clampTimeZoomAndScroll();
        safe->repaint();
    };
    if (sequencerModel->segmentHasEvents (target))
    {
        const auto sum = sequencerModel->getSegment (source).getLengthBars() + sequencerModel->getSegment (target).getLengthBars();
        if (sum >= 100)
            return say ("Segment too long (max 99 bars)");
        auto command = SegmentAppendCommand::create (sequencerModel, source, target);
        if (command == nullptr)
            return say ("Nothing to copy");
        command->onChanged = done;
        performCommand (std::move (command), -1, "Append Segment");
        say ("Append Segment");
        return;
    }
    auto command = SegmentDuplicateCommand::create (sequencerModel, source, target);
    if (command == nullptr)
        return say ("Nothing to copy");
    command->onChanged = done;
    performCommand (std::move (command), -1, "Duplicate Segment");
    say ("Duplicate Segment");
}

void DrumGridEditorComponent::clearSegment()
{
    if (sequencerModel == nullptr)
        return;
    auto hits = segmentHits();
    if (hits.empty())
        return;
    const auto index = activeSegmentIndex();
    if (captureCheckpoint)
        captureCheckpoint ("Clear Segment " + juce::String (index).paddedLeft ('0', 2));
    clearHitSelection();
    pendingEditLabel = "Clear Segment";
    performEdit (SequenceEditCommand::createClearSegment (sequencerModel, index, std::move (hits)));
    say ("Clear Segment");
}

void DrumGridEditorComponent::stepLength (int delta)
{
    if (sequencerModel == nullptr || isGestureActive())
        return;
    const auto index = activeSegmentIndex();
    const auto current = sequencerModel->hasSegment (index) ? sequencerModel->getSegment (index).getLengthBars() : 2;
    const auto next = juce::jlimit (1, 99, current + delta);
    if (next == current)
        return;
    auto command = SegmentLengthCommand::create (sequencerModel, index, next);
    if (command == nullptr)
        return;
    command->onChanged = [safe = juce::Component::SafePointer<DrumGridEditorComponent> (this)]
    {
        if (safe == nullptr)
            return;
        safe->notifyHitsChanged();
        safe->markPlayheadStale();
        safe->clampTimeZoomAndScroll();
        safe->repaint();
    };
    performCommand (std::move (command), -1, "Set Segment Length");
}

void DrumGridEditorComponent::stepSegment (int delta)
{
    if (sequencerModel == nullptr)
        return;
    const auto target = juce::jlimit (0, 99, activeSegmentIndex() + delta);
    if (target == activeSegmentIndex())
        return;
    writeActiveSegment (*sequencerModel, target);
    clearHitSelection();
    notifyHitsChanged();
    playheadTick = -1;
    markPlayheadStale();
    resized();
    clampTimeZoomAndScroll();
    repaint();
}

//==============================================================================
double DrumGridEditorComponent::currentSwing() const
{
    if (auto* segment = activeSegment())
        return segment->getSwing();
    return 50.0;
}

void DrumGridEditorComponent::setSwingFromUi (double percent)
{
    if (sequencerModel == nullptr)
        return;
    auto value = percent;
    if (sp1200Mode && sp1200Mode() != 0)
        value = PluginProcessor::swingPercentForSetting (static_cast<int> (std::round (value)));
    value = juce::jlimit (0.0, 100.0, value);
    const auto current = currentSwing();
    if (value == current || std::abs (value - current) <= std::numeric_limits<double>::epsilon() * juce::jmax (std::abs (value), std::abs (current)))
        return;
    auto command = SegmentSwingCommand::create (sequencerModel, activeSegmentIndex(), value);
    if (command == nullptr)
        return;
    command->onChanged = [safe = juce::Component::SafePointer<DrumGridEditorComponent> (this)]
    {
        if (safe == nullptr)
            return;
        safe->notifyHitsChanged();
        safe->repaint();
    };
    performCommand (std::move (command), -1, "Set Swing");
    say ("Set Swing: " + juce::String (juce::roundToInt (value)) + "%");
    repaint();
}

juce::PopupMenu DrumGridEditorComponent::buildSwingMenu() const
{
    juce::PopupMenu menu;
    const auto shown = juce::roundToInt (currentSwing());
    for (int i = 0; i < 6; ++i)
        menu.addItem (i + 1, juce::String (swingSettings[i]) + "%", true, shown == swingSettings[i]);
    if (! (sp1200Mode && sp1200Mode() != 0))
    {
        menu.addSeparator();
        menu.addItem (100, juce::String::fromUTF8 ("Manual\xe2\x80\xa6"));
    }
    return menu;
}

void DrumGridEditorComponent::openSwingMenu()
{
    showMenu (buildSwingMenu(), areas.swing, [this] (int result)
              { handleSwingMenuResult (result); });
}

void DrumGridEditorComponent::handleSwingMenuResult (int result)
{
    if (result >= 1 && result <= 6)
        setSwingFromUi (swingSettings[result - 1]);
    else if (result == 100)
        openSwingEditor();
}

void DrumGridEditorComponent::openSwingEditor()
{
    if (areas.swing.getWidth() <= 0 || areas.swing.getHeight() <= 0)
        return;
    swingEditor.setBounds (areas.swing);
    swingEditor.setFont (MachineAssets::lcdFont (12.0f));
    swingEditor.setText (juce::String (juce::roundToInt (currentSwing())), juce::dontSendNotification);
    swingEditor.setVisible (true);
    swingEditor.toFront (true);
    takeFocus (swingEditor);
    swingEditor.selectAll();
}

void DrumGridEditorComponent::commitSwingEditor()
{
    if (! swingEditor.isVisible())
        return;
    const auto text = swingEditor.getText();
    swingEditor.setVisible (false);
    if (const auto value = parseEntry (text))
        setSwingFromUi (*value);
    takeFocus (*this);
    repaint();
}

//==============================================================================
void DrumGridEditorComponent::setTempoFromUi (double bpm)
{
    if (isExternalClock && isExternalClock())
        return;
    const auto value = juce::jlimit (30.0, 400.0, bpm);
    if (setProjectTempo)
        setProjectTempo (value);
    else if (internalTransport != nullptr)
        internalTransport->bpm.store (value > 0.0 ? value : 90.0);
    repaint();
}

double DrumGridEditorComponent::currentTempo() const
{
    if (isExternalClock && isExternalClock() && transportTempo)
        return transportTempo();
    if (getProjectTempo)
        return getProjectTempo();
    if (internalTransport != nullptr)
        return internalTransport->bpm.load();
    return 90.0;
}

void DrumGridEditorComponent::openTempoEditor()
{
    if (areas.tempo.getWidth() <= 0 || areas.tempo.getHeight() <= 0)
        return;
    tempoEditor.setBounds (areas.tempo);
    tempoEditor.setFont (MachineAssets::lcdFont (12.0f));
    tempoEditor.setText (juce::String (currentTempo(), 1), juce::dontSendNotification);
    tempoEditor.setVisible (true);
    tempoEditor.toFront (true);
    takeFocus (tempoEditor);
    tempoEditor.selectAll();
}

void DrumGridEditorComponent::commitTempoEditor()
{
    if (! tempoEditor.isVisible())
        return;
    const auto text = tempoEditor.getText();
    tempoEditor.setVisible (false);
    if (const auto value = parseEntry (text); value.has_value() && *value > 0.0)
        setTempoFromUi (*value);
    takeFocus (*this);
    repaint();
}

//==============================================================================
void DrumGridEditorComponent::toggleMute (int pad)
{
    if (sequencerModel != nullptr && pad >= 0 && pad <= 31)
        toggleMixerState (MixerEditCommand::mute, pad, ! sequencerModel->isPadMuted (pad));
}

void DrumGridEditorComponent::toggleSolo (int pad)
{
    if (sequencerModel != nullptr && pad >= 0 && pad <= 31)
        toggleMixerState (MixerEditCommand::solo, pad, ! sequencerModel->isPadSoloed (pad));
}

void DrumGridEditorComponent::toggleMixerState (int kind, int pad, bool newState)
{
    auto command = MixerEditCommand::create (kind, sequencerModel, pad, newState);
    if (command == nullptr)
        return;
    command->onChanged = [safe = juce::Component::SafePointer<DrumGridEditorComponent> (this)]
    {
        if (safe == nullptr)
            return;
        if (safe->onMuteSoloChanged)
            safe->onMuteSoloChanged();
        safe->repaint();
    };
    const auto label = MixerEditCommand::labelFor (kind, newState);
    performCommand (std::move (command), pad, label);
    say (label);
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
    if (editHistory == nullptr || isGestureActive())
        return;
    const auto& steps = editHistory->getUndoManager();
    const auto name = redo ? steps.getRedoDescription() : steps.getUndoDescription();
    if (! (redo ? editHistory->redo() : editHistory->undo()))
        return;
    pruneSelection();
    clampTimeZoomAndScroll();
    repaint();
    say (juce::String (redo ? "Redo: " : "Undo: ") + (name.isNotEmpty() ? name : juce::String ("Edit")));
}

void DrumGridEditorComponent::togglePlayStop()
{
    if (internalTransport == nullptr)
        return;
    if (internalTransport->playing.load())
    {
        if (isRecording && isRecording() && stopRecording)
            stopRecording();
        internalTransport->playing.store (false);
    }
    else
    {
        // The position first: the audio thread must not play a block from the old place.
        internalTransport->positionQuarterNotes.store (0.0);
        internalTransport->playing.store (true);
    }
    playheadTick = -1;
    markPlayheadStale();
    repaint();
}

bool DrumGridEditorComponent::isPlaying() const
{
    return internalTransport != nullptr && internalTransport->playing.load();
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
    if (padTrigger != nullptr && pad >= 0)
    {
        if (note)
            padTrigger->releasePadDirect (pad);
        else
            padTrigger->releasePad (pad);
    }
    repaint();
}

void DrumGridEditorComponent::auditionPianoKey (int row)
{
    stopAudition();
    const auto pad = currentPad();
    if (padManager == nullptr || pad < 0 || ! isRowInPitchWindow (row))
        return;
    auditionRow = row;
    auditionPad = pad;
    auditionIsNote = true;
    if (padTrigger != nullptr)
        padTrigger->triggerPadDirect (pad, 1.0f, static_cast<float> (48 - juce::jlimit (0, 87, row)) - currentPadPitch());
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
    if (padManager != nullptr)
        padManager->selectPad (pad);
    if (padTrigger != nullptr)
        padTrigger->triggerPad (pad, 1.0f);
    repaint();
}
} // namespace tulo
