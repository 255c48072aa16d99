/*
 * Keeps the timeline's selection and turns user actions into labelled song edits. An edit to a
 * step checks that editing is allowed, changes a copy of the step, hands it back through one of
 * the perform calls and then notifies the listeners. The selection is a step id, looked up again
 * whenever a position is needed, and 0 means none. A selected step and the armed add block exclude
 * each other, and which of them holds decides whether an action changes a step or appends one.
 */
#include "ui/sequencer/SongTimelineViewModel.h"

#include <algorithm>

namespace tulo
{
// A listener added twice is called twice per change; removeListener drops all its entries at once.
void SongTimelineViewModel::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.push_back (listener);
}

void SongTimelineViewModel::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

// Listeners must not add or remove listeners from within the callback, since that would invalidate
// this loop.
void SongTimelineViewModel::notify()
{
    for (auto* listener : listeners)
        listener->timelineChanged();
}

//==============================================================================
int SongTimelineViewModel::selectedStepIndex() const
{
    return indexOfStep (selectedStepId);
}

// Leaves the caller's step untouched when it returns false.
bool SongTimelineViewModel::getSelectedStep (SongStep& step) const
{
    const auto selected = readStep (selectedStepId);
    if (selected.has_value())
        step = *selected;
    return selected.has_value();
}

bool SongTimelineViewModel::isEditingSelectedStep() const
{
    return selectedStepId != 0 && ! addArmed;
}

// Returns a copy, so changes reach the song only once the setter passes it to applyStepEdit. It is
// empty when editing is barred or the selected id finds no step.
std::optional<SongStep> SongTimelineViewModel::editableStep() const
{
    if (! canEdit())
        return std::nullopt;
    return readStep (selectedStepId);
}

// Turns each song step into the values the view draws. Missing overrides are filled with
// fallbacks, and the has flags tell a transpose of 0 that was set from one that was not.
std::vector<TimelineBlock> SongTimelineViewModel::buildBlocks() const
{
    std::vector<TimelineBlock> blocks;

    for (const auto& step : readSteps())
    {
        TimelineBlock block;
        block.stepId = step.stepId;
        block.segment = step.segmentRef;
        block.segmentIndex = juce::jmax (0, step.segmentRef);
        block.hasSegment = step.segmentRef >= 0;
        // Needs a segment from 0 to 99 that is at least one tick long; the playhead skips blocks
        // that fail this.
        block.playable = block.hasSegment && step.segmentRef <= 99 && segmentLengthTicks (step.segmentRef) >= 1;
        block.repeat = juce::jmax (1, step.repeatCount);
        block.lengthTicks = stepLengthTicks (step.segmentRef, step.repeatCount);
        block.hasTempo = step.bpmOverride.has_value();
        block.hasSwing = step.swingOverride.has_value();
        block.hasTranspose = step.transposeOverride.has_value();
        block.hasMix = step.mixRef.has_value();
        block.tempo = step.bpmOverride.value_or (projectBpm());
        block.swing = effectiveSwing (step);
        block.transpose = step.transposeOverride.value_or (0);
        block.mixId = step.mixRef.value_or (0);
        block.mixName = mixNameOf (step);
        blocks.push_back (block);
    }

    return blocks;
}

//==============================================================================
void SongTimelineViewModel::selectStep (int stepId)
{
    addArmed = false;
    selectedStepId = stepId;
    notify();
}

void SongTimelineViewModel::clearSelection()
{
    selectStep (0);
}

void SongTimelineViewModel::armAddStep()
{
    addArmed = true;
    selectedStepId = 0;
    notify();
}

void SongTimelineViewModel::addStep()
{
    // Tested before arming, so a full song leaves the selection as it was.
    if (songModel == nullptr || stepCount() >= maxSteps)
        return;

    // Arming makes insertStep ignore the selected step and append at the end.
    armAddStep();
    insertStep();
}

void SongTimelineViewModel::insertStep()
{
    if (! canEdit() || stepCount() >= maxSteps)
        return;

    const auto selected = selectedStepIndex();
    // With the step at index 2 selected, the position is 2. When the add block is armed or nothing
    // is selected, it is the step count, which is the end.
    const auto position = ! addArmed && selected >= 0 ? selected : stepCount();
    const auto step = makeStep (segmentForInsertAt (position));

    // The new step becomes the selection only if the insert succeeded; otherwise selection and
    // arming stay as they were.
    if (performInsert (position, step, "Insert Step"))
    {
        addArmed = false;
        selectedStepId = step.stepId;
    }
    notify();
}

// Gives the selected step the segment, or appends a new step when none is selected or the add
// block is armed. Empty segments and numbers outside 0 to 99 are ignored.
void SongTimelineViewModel::assignSegment (int segment)
{
    if (! canEdit() || ! juce::isPositiveAndBelow (segment, 100) || isSegmentEmpty (segment))
        return;

    if (! addArmed)
        if (auto step = readStep (selectedStepId))
        {
            step->segmentRef = segment;
            performUpdate (*step, "Assign Segment");
            notify();
            return;
        }

    if (stepCount() >= maxSteps)
        return;

    const auto step = makeStep (segment);
    if (performInsert (stepCount(), step, "Assign Segment"))
    {
        addArmed = false;
        selectedStepId = step.stepId;
    }
    notify();
}

void SongTimelineViewModel::cycleSegment (int delta)
{
    if (songModel == nullptr || delta == 0)
        return;

    // Without a selected step a null pointer is passed on, and assignSegment then appends a step
    // with the result. A negative target means there is nothing to assign.
    const auto selected = readStep (selectedStepId);
    const auto target = cycledSegment (selected.has_value() ? &*selected : nullptr, delta);
    if (target >= 0)
        assignSegment (target);
}

void SongTimelineViewModel::setRepeat (int repeat)
{
    if (auto step = editableStep())
    {
        step->repeatCount = clampRepeat (repeat);
        applyStepEdit (*step, "Set Repeat");
    }
}

void SongTimelineViewModel::setStepTempo (double bpm)
{
    if (! isTempoEditable())
        return;

    if (auto step = editableStep())
    {
        step->bpmOverride = tempoOverrideFor (bpm);
        applyStepEdit (*step, "Set Step Tempo");
    }
}

void SongTimelineViewModel::clearStepTempo()
{
    if (! isTempoEditable())
        return;

    // A step without its own tempo is left alone, so no edit is made and no listener is called.
    if (auto step = editableStep(); step.has_value() && step->bpmOverride.has_value())
    {
        step->bpmOverride.reset();
        applyStepEdit (*step, "Clear Step Tempo");
    }
}

void SongTimelineViewModel::setStepSwing (double percent)
{
    if (auto step = editableStep())
    {
        step->swingOverride = swingOverrideFor (percent);
        applyStepEdit (*step, "Set Step Swing");
    }
}

void SongTimelineViewModel::nudgeStepSwing (int delta)
{
    // A step that follows its segment's swing steps from straight time, not from the segment.
    if (auto step = editableStep())
        setStepSwing (nudgedSwingFrom (step->swingOverride.value_or (50.0), delta));
}

void SongTimelineViewModel::setStepTranspose (int semitones)
{
    if (auto step = editableStep())
    {
        step->transposeOverride = clampTranspose (semitones);
        applyStepEdit (*step, "Set Step Transpose");
    }
}

void SongTimelineViewModel::clearStepTranspose()
{
    if (auto step = editableStep())
    {
        step->transposeOverride.reset();
        applyStepEdit (*step, "Clear Step Transpose");
    }
}

void SongTimelineViewModel::changeStepMix (int delta)
{
    // The walk starts from the step's present mix, and the position it reaches is turned back into
    // a reference, which may be empty.
    if (auto step = editableStep())
    {
        step->mixRef = mixRefAtPosition (walkedMixPosition (*step, delta));
        applyStepEdit (*step, "Set Step Mix");
    }
}

void SongTimelineViewModel::moveSelectedStep (int target)
{
    const auto selected = selectedStepIndex();
    if (! canEdit() || selected < 0 || target == selected)
        return;

    // Targets outside the song are held to its ends: with five steps, 9 becomes 4.
    performMove (selectedStepId, juce::jlimit (0, stepCount() - 1, target), "Reorder Step");
    notify();
}

void SongTimelineViewModel::deleteSelectedStep()
{
    if (! canEdit() || selectedStepIndex() < 0)
        return;

    performDelete (selectedStepId, "Delete Step");
    // Cleared only after the delete, which still needs the id.
    selectedStepId = 0;
    notify();
}

void SongTimelineViewModel::applyStepEdit (const SongStep& step, const juce::String& label)
{
    if (! canEdit() || selectedStepIndex() < 0)
        return;

    performUpdate (step, label);
    notify();
}

// A change in history can take the selected step away, so an id that no longer finds a step is
// dropped before the listeners redraw.
void SongTimelineViewModel::historyChanged()
{
    if (selectedStepId != 0 && selectedStepIndex() < 0)
        selectedStepId = 0;
    notify();
}
} // namespace tulo
