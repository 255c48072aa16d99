/*
 * Turns requests to add, delete, clear, move and transpose hits into SequenceEditCommand objects
 * and runs them. The editing methods look up the affected hits through the services or the
 * selection, work out the changed copies, and pass the command to performEdit, which gives it to
 * the history or performs it at once when there is none. Hits are changed on copies, so the
 * command receives both the old and the new state. Limits on ticks and rows are settled before a
 * command is built, and a refused edit leaves no undo step.
 */
#include "DrumGridHitEdits.h"

#include "edit/EditHistory.h"
#include "edit/PadLookup.h"
#include "edit/SequenceEditCommand.h"
#include "state/SequencerModel.h"
#include "ui/sequencer/DrumGridEditorServices.h"
#include "ui/sequencer/DrumGridGeometry.h"
#include "ui/sequencer/DrumGridSelection.h"

namespace tulo
{
using Kind = SequenceEditCommand::Kind;

DrumGridHitEdits::DrumGridHitEdits (juce::Component& owner, const DrumGridEditorServices& wired, const DrumGridGeometry& rows,
                                    DrumGridSelection& selected)
    : view (owner), services (wired), geometry (rows), selection (selected)
{
}

// Ownership passes to the history through release(). Without a history the command runs once and
// is destroyed on return. No refresh happens here, unlike in performEdit.
void DrumGridHitEdits::performCommand (std::unique_ptr<juce::UndoableAction> command, int padTag, const juce::String& label)
{
    if (command == nullptr)
        return;
    if (services.editHistory != nullptr)
        services.editHistory->perform (command.release(), padTag, label);
    else
        command->perform();
}

void DrumGridHitEdits::performEdit (std::unique_ptr<SequenceEditCommand> command, const juce::String& label)
{
    if (command == nullptr)
        return;
    if (services.editHistory == nullptr)
    {
        // With no history to keep the command, nothing calls it again later, so the refresh is
        // done directly after the one perform instead of through onChanged.
        command->perform();
        services.notifyHitsChanged();
        view.repaint();
        return;
    }
    // The step outlives the editor in the history: it refreshes only a view that still exists.
    command->onChanged = [safe = juce::Component::SafePointer<juce::Component> (&view), &wired = services]
    {
        // The services are captured by reference and touched only behind this check, so they must
        // live at least as long as the view.
        if (safe != nullptr)
        {
            wired.notifyHitsChanged();
            safe->repaint();
        }
    };
    // Read before the call below, because release() empties the pointer and the order in which
    // arguments are evaluated is not fixed.
    const auto pad = command->affectedPad();
    services.editHistory->perform (command.release(), pad, label);
}

//==============================================================================
SequencerEvent DrumGridHitEdits::makeNewHit (int row, int tick)
{
    SequencerEvent hit;
    if (geometry.isPiano())
    {
        hit.eventPad = geometry.currentPad();
        // Row 48 is semitone 0 and rows count downwards in pitch. The offset is relative to the
        // pad's own pitch: row 41 is +7, and with a pad pitch of 2 the offset becomes 5.
        hit.pitchOffset = static_cast<float> (48 - juce::jlimit (0, 87, row)) - geometry.currentPadPitch();
    }
    else
    {
        hit.eventPad = geometry.padForRow (row);
    }
    // The last usable tick is one below the segment length. The inner maximum keeps the upper
    // limit at 0 when the segment has no length.
    hit.tick = juce::jlimit (0, juce::jmax (geometry.segmentTicks() - 1, 0), tick);
    hit.velocity = 1.0f;
    // A pad with an instrument starts with a gate of one grid division, at least one tick; other
    // pads get 0.
    hit.gateLength = services.padManager != nullptr && padHasInstrument (*services.padManager, hit.eventPad) ? juce::jmax (geometry.divisionTicks(), 1) : 0;
    // Each call with a model uses up an id, even if the caller then drops the hit.
    if (services.sequencerModel != nullptr)
        hit.eventId = services.sequencerModel->nextEventId++;
    return hit;
}

// Returns the new hit's id, or -1 when there is no model, the piano row lies outside the pitch
// window, or the grid row has no pad.
int DrumGridHitEdits::addHitAt (int row, int tick)
{
    const auto piano = geometry.isPiano();
    if (services.sequencerModel == nullptr || (piano && ! geometry.isRowInPitchWindow (row)) || (! piano && geometry.padForRow (row) < 0))
        return -1;
    const auto hit = makeNewHit (row, tick);
    performEdit (SequenceEditCommand::createAddHit (services.sequencerModel, services.activeSegmentIndex(), hit), "Add Hit");
    return hit.eventId;
}

void DrumGridHitEdits::deleteHit (int eventId)
{
    const auto hit = services.findHit (eventId);
    if (! hit.has_value())
        return;
    // Deselected first, so the refresh that performing triggers does not meet a selected id whose
    // hit is gone.
    selection.deselectHit (eventId);
    performEdit (SequenceEditCommand::createDeleteHit (services.sequencerModel, services.activeSegmentIndex(), *hit), "Delete Hit");
}

void DrumGridHitEdits::clearPadRow (int row)
{
    const auto pad = geometry.padForRow (row);
    if (pad < 0)
        return;
    SequenceEditCommand::Hits hits;
    for (const auto& hit : services.segmentHits())
        if (hit.eventPad == pad)
            hits.push_back (hit);
    if (hits.empty())
        return;
    // This must come before the list is moved into the command below, which leaves it without its
    // contents.
    for (const auto& hit : hits)
        selection.deselectHit (hit.eventId);
    performEdit (SequenceEditCommand::createClearPadRow (services.sequencerModel, services.activeSegmentIndex(), std::move (hits)),
                 "Clear Pad Row");
}

//==============================================================================
void DrumGridHitEdits::deleteSelectedNotes()
{
    // Taken before clearHits, which would otherwise leave nothing to delete.
    auto hits = selection.selectedHits();
    if (services.sequencerModel == nullptr || hits.empty())
        return;
    selection.clearHits();
    performEdit (SequenceEditCommand::createDeleteNotes (services.sequencerModel, services.activeSegmentIndex(), std::move (hits)),
                 "Delete Notes");
    services.say ("Delete Notes");
}

// Moves all selected hits by one shared distance, shortened so that the outermost hits stay in the
// segment and the spacing survives. With hits at 10 and 90 in 100 ticks, +20 becomes +9 and -20
// becomes -10.
void DrumGridHitEdits::nudgeSelection (int ticks)
{
    const auto hits = selection.selectedHits();
    if (services.sequencerModel == nullptr || hits.empty())
        return;
    int smallest = std::numeric_limits<int>::max(), largest = std::numeric_limits<int>::min();
    for (const auto& hit : hits)
    {
        smallest = juce::jmin (smallest, hit.tick);
        largest = juce::jmax (largest, hit.tick);
    }
    const auto length = geometry.segmentTicks();
    // A hit already past the end gives 0 here, so the group cannot move further right.
    const auto upper = length < 2 ? 0 : juce::jmax (length - 1 - largest, 0);
    const auto d = juce::jlimit (juce::jmin (-smallest, 0), upper, ticks);
    if (d == 0)
        return;
    auto after = hits;
    for (auto& hit : after)
        hit.tick += d;
    performEdit (SequenceEditCommand::createWithLists (Kind::nudgeHit, services.sequencerModel, services.activeSegmentIndex(), hits,
                                                       std::move (after)),
                 "Nudge Hit");
    services.say ("Nudge Hit");
}

void DrumGridHitEdits::transposeSelection (int rows)
{
    const auto hits = selection.selectedHits();
    if (! geometry.isPiano() || services.sequencerModel == nullptr || hits.empty())
        return;
    auto after = hits;
    for (auto& hit : after)
    {
        const auto base = geometry.basePitch (hit);
        const auto row = juce::jlimit (0, 87, 48 - juce::roundToInt (base + hit.pitchOffset));
        // Positive rows raise the pitch, since higher notes have lower row numbers.
        const auto newRow = row - rows;
        // One note that cannot go refuses the whole edit, so chords keep their shape.
        if (newRow < 0 || newRow > 87 || geometry.clampPianoRow (newRow, row) != newRow)
            return;
        // The sounding pitch lands on a whole semitone. With a base of 0 and an offset of 2.3 the
        // note sits on row 46; one row up is row 45 and the offset becomes exactly 3.
        hit.pitchOffset = static_cast<float> (48 - newRow) - base;
    }
    performEdit (SequenceEditCommand::createWithLists (Kind::setPitch, services.sequencerModel, services.activeSegmentIndex(), hits,
                                                       std::move (after)),
                 "Set Pitch");
    services.say ("Set Pitch");
}

void DrumGridHitEdits::nudgePrimaryHit (int ticks)
{
    const auto hit = services.findHit (selection.getPrimaryHitId());
    if (! hit.has_value())
    {
        // The primary id no longer leads to a hit, so the stale selection is dropped.
        selection.clearHits();
        return;
    }
    auto moved = *hit;
    moved.tick = juce::jlimit (0, juce::jmax (geometry.segmentTicks() - 1, 0), hit->tick + ticks);
    if (moved.tick == hit->tick)
        return;
    performEdit (SequenceEditCommand::createSingle (Kind::nudgeHit, services.sequencerModel, services.activeSegmentIndex(), *hit, moved),
                 "Nudge Hit");
    services.say ("Nudge Hit");
}

void DrumGridHitEdits::transposePrimaryHit (int rows)
{
    const auto hit = services.findHit (selection.getPrimaryHitId());
    if (! hit.has_value())
    {
        selection.clearHits();
        return;
    }
    const auto base = geometry.basePitch (*hit);
    const auto row = juce::jlimit (0, 87, 48 - juce::roundToInt (base + hit->pitchOffset));
    // A single note stops at the edge instead of refusing: from row 2, five rows up ends at row 0.
    // If the pitch window would alter that target, the note stays where it is.
    const auto target = juce::jlimit (0, 87, row - rows);
    const auto newRow = geometry.clampPianoRow (target, row) == target ? target : row;
    if (newRow == row)
        return;
    auto moved = *hit;
    moved.pitchOffset = static_cast<float> (48 - newRow) - base;
    performEdit (SequenceEditCommand::createSingle (Kind::setPitch, services.sequencerModel, services.activeSegmentIndex(), *hit, moved),
                 "Set Pitch");
    services.say ("Set Pitch");
}
} // namespace tulo
