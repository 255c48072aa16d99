/*
 * Turns mouse input on the grid into edits of the active segment's hits, and into scrolling, row
 * resizing and toolbar actions. A press picks one gesture and records it in shared members such as
 * dragMode, dragHitId and a few flags; drag and release test that state in the same order, so a
 * new gesture needs its branch in both. While a drag runs, hits are written straight to the
 * segment, past the undo history, and their earlier values are kept aside. On release the before
 * and after states go into one SequenceEditCommand, which performEdit runs through the history.
 * Draw and erase first put the segment back as it was, because there the command itself makes the
 * change.
 */
#include "DrumGridEditorComponent.h"

#include "edit/EditHistory.h"
#include "edit/PadLookup.h"
#include "edit/SequenceEditCommand.h"
#include "engine/cache/SampleCache.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"

#include <cmath>

/* The grid's pointer tools: every gesture edits the segment live and leaves one undo step on
   release; close puts back what a gesture under way changed. */
namespace tulo
{
using Kind = SequenceEditCommand::Kind;

namespace
{
    bool holdsId (const std::vector<int>& ids, int id)
    {
        return std::find (ids.begin(), ids.end(), id) != ids.end();
    }

    // Rounding comes before the comparison in the callers, so a distance of 3.4 pixels counts as 3
    // and one of 3.6 as 4.
    int roundedDistance (juce::Point<float> a, juce::Point<float> b)
    {
        return juce::roundToInt (a.getDistanceFrom (b));
    }
} // namespace

bool DrumGridEditorComponent::isClick (const juce::MouseEvent& event) const
{
    // Uses the straight-line distance, while pastThreshold uses the larger of the two axes. They
    // are not exact opposites: a move of (3, 3) is about 4.24 pixels, so it is no click here, yet
    // it does not start a drag either.
    return roundedDistance (pressPosition, event.position) < 4;
}

bool DrumGridEditorComponent::pastThreshold (const juce::MouseEvent& event) const
{
    const auto d = event.position - pressPosition;
    return juce::jmax (std::abs (d.x), std::abs (d.y)) >= 4.0f;
}

double DrumGridEditorComponent::laneDivisionWidth() const
{
    // Subtracting the position of tick 0 takes out the offset that tickToX gives to the start of
    // the segment, leaving the pixel width of one grid step.
    return static_cast<double> (tickToX (divisionTicks()) - tickToX (0));
}

// Calls step at evenly spaced points along a pointer move, so that a fast drag does not jump over
// cells between two mouse events. The start point is left out and the end point is included, so a
// caller that needs the start must handle it itself.
template <typename Step>
void DrumGridEditorComponent::walk (juce::Point<float> from, juce::Point<float> to, Step step)
{
    // Points lie at most half a grid step apart, and the floor of one pixel keeps the division
    // below away from zero. With steps 20 pixels wide and a move of 35, s is 10 and n is 4, so the
    // points are 8.75 pixels apart. A move of length zero still gives one call.
    const auto s = juce::jmax (laneDivisionWidth() / 2.0, 1.0);
    const auto n = juce::jmax (1, static_cast<int> (std::ceil (from.getDistanceFrom (to) / s)));
    for (int i = 1; i <= n; ++i)
        step (from + (to - from) * (static_cast<float> (i) / static_cast<float> (n)));
}

//==============================================================================
void DrumGridEditorComponent::notifyHitsChanged()
{
    // Live edits made while recording do not trigger a recompile. Both callbacks are optional, so
    // each is tested for being set before it is called.
    if (isRecording && isRecording())
        return;
    if (recompilePlayback)
        recompilePlayback();
}

void DrumGridEditorComponent::say (const juce::String& text)
{
    if (showStatus)
        showStatus (text);
}

// Takes ownership of the command. With a history, the raw pointer is handed over by release();
// without one, the command runs once and is destroyed on return, so there is nothing to undo.
void DrumGridEditorComponent::performCommand (std::unique_ptr<juce::UndoableAction> command, int padTag, const juce::String& label)
{
    if (command == nullptr)
        return;
    if (editHistory != nullptr)
        editHistory->perform (command.release(), padTag, label);
    else
        command->perform();
}

// Callers set pendingEditLabel first, since the history entry takes its name from it. With a
// history, the refresh of playback and display is left to the onChanged callback; without one it
// is done here directly.
void DrumGridEditorComponent::performEdit (std::unique_ptr<SequenceEditCommand> command)
{
    if (command == nullptr)
        return;
    if (editHistory == nullptr)
    {
        command->perform();
        notifyHitsChanged();
        repaint();
        return;
    }
    // The command can stay in the history after this component is gone, so the callback holds a
    // SafePointer, which turns null when the component is deleted, rather than a bare this.
    command->onChanged = [safe = juce::Component::SafePointer<DrumGridEditorComponent> (this)]
    {
        if (safe != nullptr)
        {
            safe->notifyHitsChanged();
            safe->repaint();
        }
    };
    // Read before the call below: the order in which arguments are evaluated is not fixed, and
    // after release() the unique_ptr is null.
    const auto pad = command->affectedPad();
    editHistory->perform (command.release(), pad, pendingEditLabel);
}

//==============================================================================
SequencerEvent DrumGridEditorComponent::makeNewHit (int row, int tick)
{
    // Builds a hit without storing it. Each call with a model uses up one event id, so call it
    // only when the hit is going to be added.
    SequencerEvent hit;
    if (isPiano())
    {
        hit.eventPad = currentPad();
        // Row 48 stands for pitch 0 and rows count downwards in pitch. The pad's own pitch is
        // taken off because it is added again at playback position lookups: row 36 means 12, and
        // with a pad pitch of 2 the stored offset is 10.
        hit.pitchOffset = static_cast<float> (48 - juce::jlimit (0, 87, row)) - currentPadPitch();
    }
    else
    {
        hit.eventPad = padForRow (row);
    }
    // The last valid tick is one below the segment length; the inner jmax keeps the range valid
    // when the segment has no length.
    hit.tick = juce::jlimit (0, juce::jmax (segmentTicks() - 1, 0), tick);
    hit.velocity = 1.0f;
    // A pad with an instrument gets a gate of one grid step, at least one tick. Other pads get 0.
    hit.gateLength = padManager != nullptr && padHasInstrument (*padManager, hit.eventPad) ? juce::jmax (divisionTicks(), 1) : 0;
    if (sequencerModel != nullptr)
        hit.eventId = sequencerModel->nextEventId++;
    return hit;
}

int DrumGridEditorComponent::addHitAt (int row, int tick)
{
    // Returns the new hit's id, or -1 when nothing was added: without a model, on a piano row
    // outside the pitch window, or on a drum row that has no pad.
    if (sequencerModel == nullptr || (isPiano() && ! isRowInPitchWindow (row)) || (! isPiano() && padForRow (row) < 0))
        return -1;
    const auto hit = makeNewHit (row, tick);
    pendingEditLabel = "Add Hit";
    performEdit (SequenceEditCommand::createAddHit (sequencerModel, activeSegmentIndex(), hit));
    return hit.eventId;
}

void DrumGridEditorComponent::deleteHit (int eventId)
{
    // Works on a copy of the hit, so the command still has the full record to restore. An id that
    // is no longer in the segment is ignored and leaves no undo step.
    const auto hit = findHit (eventId);
    if (! hit.has_value())
        return;
    deselectHit (eventId);
    pendingEditLabel = "Delete Hit";
    performEdit (SequenceEditCommand::createDeleteHit (sequencerModel, activeSegmentIndex(), *hit));
}

void DrumGridEditorComponent::clearPadRow (int row)
{
    const auto pad = padForRow (row);
    if (pad < 0)
        return;
    // The hits are gathered first and removed by one command, so the row comes back with a single
    // undo. An empty row returns before a command is made.
    SequenceEditCommand::Hits hits;
    for (const auto& hit : segmentHits())
        if (hit.eventPad == pad)
            hits.push_back (hit);
    if (hits.empty())
        return;
    // Deselection has to come before the vector is moved into the command, since hits is not
    // usable afterwards.
    for (const auto& hit : hits)
        deselectHit (hit.eventId);
    pendingEditLabel = "Clear Pad Row";
    performEdit (SequenceEditCommand::createClearPadRow (sequencerModel, activeSegmentIndex(), std::move (hits)));
}

void DrumGridEditorComponent::drawAt (int row, int tick)
{
    // A slow drag samples the same cell many times; remembering the last cell makes those repeats
    // cost nothing and stops them from being handled as new visits.
    if (sequencerModel == nullptr || row < 0 || (isPiano() && ! isRowInPitchWindow (row)) || lastDrawnCell == std::make_pair (row, tick))
        return;
    auto& segment = sequencerModel->getSegment (activeSegmentIndex());
    const auto hits = segmentHits();
    // Finds the hit that keeps this cell from being filled. On the piano view, a pad without an
    // instrument can hold one hit per step, whatever its row; in the other cases only a hit in the
    // same row and step blocks.
    const auto blocker = [&]() -> std::optional<SequencerEvent>
    {
        if (isPiano() && ! currentPadHasInstrument())
        {
            const auto pad = currentPad();
            for (const auto& hit : hits)
                if (hit.eventPad == pad && snapDown (hit.tick) == tick)
                    return hit;
            return std::nullopt;
        }
        for (const auto& hit : hits)
            if (rowForHit (hit) == row && snapDown (hit.tick) == tick)
                return hit;
        return std::nullopt;
    }();
    if (blocker.has_value())
    {
        const auto drawn = std::find_if (drawnHits.begin(), drawnHits.end(), [&] (const auto& h)
                                         { return h.eventId == blocker->eventId; });
        // When the blocker was drawn in this same gesture, it follows the pointer to the new row
        // instead of a second hit being added. A hit that was there before the gesture is left as
        // it is.
        if (isPiano() && ! currentPadHasInstrument() && drawn != drawnHits.end())
        {
            auto moved = *blocker;
            // The offset is what remains after the hit's base pitch: row 40 means pitch 8, so a
            // base of 2 gives an offset of 6.
            moved.pitchOffset = static_cast<float> (48 - row) - basePitch (moved);
            if (moved != *blocker)
            {
                segment.updateEventById (moved.eventId, moved);
                *drawn = moved;
                notifyHitsChanged();
                repaint();
            }
        }
    }
    else
    {
        // Added without the history. The copy in drawnHits lets releaseCell or close take the hit
        // out again by its id.
        const auto hit = makeNewHit (row, tick);
        segment.addEvent (hit);
        drawnHits.push_back (hit);
        notifyHitsChanged();
        repaint();
    }
    // Set even when the cell was blocked, so that further samples in it return at once.
    lastDrawnCell = { row, tick };
}

void DrumGridEditorComponent::eraseAt (int row, int x)
{
    auto* segment = activeSegment();
    if (segment == nullptr || row < 0)
        return;
    // The step under the pointer, compared below with the step in which each hit starts.
    const auto t = snapDown (xToTick (x));
    const auto px = static_cast<float> (x);
    bool removed = false;
    // Runs from the end so that a removal does not shift the indices still to be visited.
    for (int i = segment->getNumEvents() - 1; i >= 0; --i)
    {
        const auto hit = segment->getEvent (i);
        if (rowForHit (hit) != row)
            continue;
        const auto rect = hitRect (hit, row);
        // Two ways to match: the pointer lies on the drawn hit, so a long one can be erased by its
        // body, or it lies in the step where the hit starts, so a narrow one need not be met
        // exactly. The right edge belongs to the neighbour.
        if ((px >= rect.getX() && px < rect.getRight()) || snapDown (hit.tick) == t)
        {
            deselectHit (hit.eventId);
            // The two lists run in parallel. The index is the hit's place at the moment of its own
            // removal, which restoreErasedHits relies on.
            erasedHits.push_back (hit);
            erasedAt.push_back (i);
            segment->removeEventById (hit.eventId);
            removed = true;
        }
    }
    if (removed)
    {
        notifyHitsChanged();
        repaint();
    }
}

void DrumGridEditorComponent::restoreErasedHits (SegmentModel& segment)
{
    // Undoes the removals last to first, because each index was taken after the earlier removals.
    // With A B C, erasing B at 1 and then A at 0 leaves C; putting A back at 0 and then B at 1
    // gives A B C again. Forward order could place them wrongly.
    for (auto i = static_cast<int> (erasedHits.size()) - 1; i >= 0; --i)
    {
        const auto& hit = erasedHits[static_cast<std::size_t> (i)];
        const auto place = i < static_cast<int> (erasedAt.size()) ? erasedAt[static_cast<std::size_t> (i)] : -1;
        auto events = segment.getEventsTree();
        // Without a known place or a valid tree the hit is appended, so it is kept even if its
        // position is not.
        if (place < 0 || ! events.isValid())
        {
            segment.addEvent (hit);
            continue;
        }
        juce::ValueTree node (ids::event);
        // The node is filled before it is attached, so listeners on the tree see one complete
        // child arrive. The null undo manager keeps the insertion out of any ValueTree undo.
        SegmentModel::writeEvent (node, hit);
        events.addChild (node, juce::jmin (place, events.getNumChildren()), nullptr);
    }
}

DrumGridEditorComponent::TrimPlacement DrumGridEditorComponent::trimStartPlacement (const SequencerEvent& hit, int t) const
{
    // Everything is measured from the values at the press, not from the hit as the drag has
    // already changed it; otherwise each mouse event would add its shift on top of the last. The
    // end of the hit stays fixed while tick, gate and sample start move together.
    const auto T0 = gestureOrigin.tick;
    const auto G0 = gestureOrigin.gateLength;
    const auto S = gestureOrigin.startOverride;
    // These defaults hold when the pad has no parameters: the whole sample, no pitch. With frames
    // and rate left at 0, the early return below is taken.
    float p0 = 0.0f, p1 = 1.0f, padPitch = 0.0f;
    double frames = 0.0, rate = 0.0;
    if (const auto* pad = padParameters (hit.eventPad))
    {
        p0 = pad->getLiveSnapshot().startPoint.get();
        // The hit's own end, if set, goes before the pad's.
        p1 = hit.endOverride.value_or (pad->getLiveSnapshot().endPoint.get());
        padPitch = pad->getLiveSnapshot().pitch.get();
        if (sampleCache != nullptr && padManager != nullptr)
        {
            const auto key = effectiveSampleIdForPad (*padManager, hit.eventPad);
            if (const auto* buffer = sampleCache->find (key))
            {
                frames = buffer->getNumSamples();
                rate = sampleCache->sourceRateFor (key);
            }
        }
    }
    const auto d = divisionTicks();
    const auto end = T0 + juce::jmax (G0, 0);
    // The start may move right until one grid step is left, but the limit is never below the
    // original tick. With a start of 100, gate 48 and step 24 the end is 148 and the limit 124;
    // with gate 10 the limit stays at 100, so a hit shorter than a step cannot be shortened from
    // this side.
    const auto latest = juce::jmax (end - juce::jmax (d, 1), 0, T0);
    auto tick = t < 0 ? 0 : juce::jmin (t, latest);

    // Values that are not finite fall back to the full range before any arithmetic, because jlimit
    // does not turn a NaN into a number.
    const auto s0 = std::isfinite (p0) ? juce::jlimit (0.0f, 1.0f, p0) : 0.0f;
    const auto e0 = std::isfinite (p1) ? juce::jlimit (0.0f, 1.0f, p1) : 1.0f;
    // The position in the sample at which the hit started when pressed, as a fraction: its own
    // override if it had one, else the pad's start. It is then kept between the start and end
    // points when those are in order.
    auto cur = S.has_value() && std::isfinite (*S) ? *S : p0;
    cur = std::isfinite (cur) ? juce::jlimit (0.0f, 1.0f, cur) : s0;
    if (s0 <= e0)
        cur = juce::jlimit (s0, e0, cur);

    auto ratio = padManager != nullptr ? pitchRatio (padPitch, hit) : 1.0;
    // The bounds on the ratio keep the division below finite and its result in a usable size.
    ratio = std::isfinite (ratio) && ratio > 0.0 ? juce::jlimit (1.0 / 64.0, 64.0, ratio) : 1.0;
    const auto tps = ticksPerSecond();
    // Length of the whole sample in ticks at this pitch and tempo. For example, 88200 frames at a
    // rate of 44100 last 2 seconds; at 192 ticks per second and a ratio of 2, k is 192.
    const auto k = rate > 0.0 ? frames / rate * tps / ratio : 0.0;
    // With no sample length, rate or tempo to convert ticks into sample positions, only the tick
    // and gate change and the override stays as it was at the press.
    if (rate <= 0.0 || tps <= 0.0 || k <= 0.0 || frames < 1.0 || e0 <= s0)
        return { tick, end - tick, S };

    // How far the start may shift before it leaves the sample range. With k 384, range 0 to 1 and
    // cur 0.25, lo is -96 and hi is 287, one tick short of the end so that some sound remains.
    const auto lo = static_cast<int> (std::round ((s0 - cur) * k));
    const auto hi = juce::jmax (lo, static_cast<int> (std::round ((e0 - cur) * k - 1.0)));
    // With those numbers and a start of 200, asking for tick 50 is a shift of -150, held at -96,
    // which gives tick 104 and a sample position of 0.
    tick = juce::jlimit (0, latest, T0 + juce::jlimit (lo, hi, tick - T0));
    const auto f = juce::jlimit (s0, e0, static_cast<float> ((tick - T0) / k + cur));
    TrimPlacement placement { tick, end - tick, std::nullopt };
    // Within half a tick of the pad's start point no override is stored, so the hit goes back to
    // following the pad's own setting.
    if ((f - s0) * k > 0.5)
        placement.startOverride = f;
    return placement;
}

//==============================================================================
void DrumGridEditorComponent::mouseDown (const juce::MouseEvent& event)
{
    // The tests run from the most specific target to the plain cell, and the first one that
    // matches takes the press. An assignment press goes before everything, including the focus
    // change.
    if (handleAssignPress (event))
        return;
    takeFocus (*this);
    repaint();
    pressPosition = event.position;
    const auto point = event.getPosition();
    const auto right = event.mods.isRightButtonDown();

    // A right press skips the dividers and goes on to the later tests, so it can still erase in a
    // cell there.
    if (! right)
        if (const auto divider = laneDividerAt (point.x, point.y); divider >= 0)
        {
            laneResizeRow = divider;
            laneResizeStartY = point.y;
            laneResizeStartHeight = rowHeight (divider);
            // Decided at the press and kept for the drag: if the divider's row is selected, the
            // selected rows are resized along with it.
            laneResizeAppliesToSelection = isRowSelected (divider);
            return;
        }

    const std::pair<juce::Rectangle<int>, std::function<void()>> controls[] = {
        { areas.playButton, [this]
          { togglePlayStop(); } },
        { areas.recordButton, [this]
          { toggleRecording(); } },
        { areas.closeButton, [this]
          { close(); } },
        { areas.modeSwitch, [this]
          { toggleMode(); } },
        { areas.divisionButton, [this]
          { openDivisionMenu(); } },
        { areas.bankButton, [this]
          { isPiano() ? openPadMenu() : openBankMenu(); } },
        { areas.segmentPrev, [this]
          { stepSegment (-1); } },
        { areas.segmentNext, [this]
          { stepSegment (1); } },
        { areas.lengthPrev, [this]
          { stepLength (-1); } },
        { areas.lengthNext, [this]
          { stepLength (1); } },
        { areas.zoomIn, [this]
          { zoomTime (1); } },
        { areas.zoomOut, [this]
          { zoomTime (-1); } },
        { areas.follow, [this]
          { followPlayhead = ! followPlayhead; repaint(); } },
        { areas.clear, [this]
          { clearSegment(); } },
        { areas.copy, [this]
          { copySegment(); } },
        { areas.paste, [this]
          { pasteSegment(); } },
        { areas.select, [this]
          { selectMode = ! selectMode; clearHitSelection(); repaint(); } },
        { areas.swing, [this]
          { openSwingMenu(); } },
        { areas.undo, [this]
          { undo(); } },
        { areas.redo, [this]
          { redo(); } },
    };
    // The first area that holds the point wins, and its action ends the press. The table's lambdas
    // capture this but do not outlive the call.
    for (const auto& [area, action] : controls)
        if (area.contains (point))
        {
            action();
            return;
        }
    if (areas.tempo.contains (point))
    {
        // Under an external clock the press is swallowed: it neither starts a drag nor reaches the
        // cells below.
        if (isExternalClock && isExternalClock())
            return;
        tempoDragActive = true;
        tempoAtPress = currentTempo();
        pressPosition = event.position;
        return;
    }

    const auto inLaneHeight = point.y >= areas.lane.getY() && point.y < areas.lane.getBottom();
    if (! isPiano())
    {
        // Only a row inside the lane shows its buttons: one scrolled out lies under the toolbar.
        for (int r = 0; inLaneHeight && r < rowCount(); ++r)
        {
            if (padButtonBounds (r).contains (point))
            {
                // With Ctrl or Shift the pad button only changes the row selection; a plain press
                // selects the row alone and also plays it.
                if (event.mods.isCtrlDown() || event.mods.isShiftDown())
                {
                    selectRow (r, event.mods);
                    return;
                }
                selectRow (r, {});
                auditionLane (r);
                return;
            }
            if (muteButtonBounds (r).contains (point))
                return toggleMute (padForRow (r));
            if (soloButtonBounds (r).contains (point))
                return toggleSolo (padForRow (r));
            if (clearButtonBounds (r).contains (point))
                return clearPadRow (r);
        }
        // When the rows can scroll, a header press may become a scroll or a click, so the row and
        // modifiers are only noted here and mouseUp selects if the pointer barely moved. When they
        // cannot scroll, the branch below selects at once.
        if (maxRowScroll() > 0 && areas.rowHeader.contains (point) && inLaneHeight)
        {
            headerScrollActive = true;
            headerScrollStartY = point.y;
            headerScrollStartOffset = rowScroll;
            pendingHeaderLane = rowAtY (point.y);
            pendingHeaderMods = event.mods;
            return;
        }
        if (! right && point.x >= areas.rowHeader.getX() && point.x < areas.lane.getX() && inLaneHeight)
        {
            if (const auto row = rowAtY (point.y); row >= 0)
                selectRow (row, event.mods);
            return;
        }
    }
    else if (! areas.velocityLane.isEmpty() && areas.velocityLane.contains (point) && sequencerModel != nullptr)
    {
        pressVelocityLane (event);
        return;
    }

    if (primaryHitId >= 0)
        if (const auto badge = deleteBadgeBounds(); badge.contains (point))
        {
            // The badge lies in its hit's own step, so a click on it never meant to add one;
            // it deletes only while that hit is still the one in the pointer's step.
            const auto row = rowAtY (point.y);
            if (row >= 0 && hitInPlace (row, snapDown (xToTick (point.x))) == primaryHitId)
            {
                // With several hits selected, the badge stands for the whole selection rather than
                // the one hit that shows it.
                if (selectedHitIds.size() > 1)
                    deleteSelectedNotes();
                else
                    deleteHit (primaryHitId);
                return;
            }
        }

    if (isPiano() && ! right && point.x >= areas.rowHeader.getX() && point.x < areas.lane.getX())
    {
        const auto row = rowAtY (point.y);
        if (row < 0)
            return;
        if (event.mods.isCtrlDown() || event.mods.isShiftDown())
            selectRow (row, event.mods);
        else
            auditionPianoKey (row);
        return;
    }

    const auto row = rowAtY (point.y);
    if (point.x < areas.lane.getX() || point.x >= areas.lane.getRight() || row < 0)
        return;
    pressCell (event, row);
    repaint();
}

void DrumGridEditorComponent::pressCell (const juce::MouseEvent& event, int row)
{
    // Records what was pressed and arms a gesture. Apart from a right press, which erases at once,
    // no hit changes until the drag passes its threshold or the button is released.
    const auto point = event.getPosition();
    pressLane = row;
    pressPosition = event.position;
    scrollAtPress = { timeScroll, rowScroll };
    dragMode = DragMode::none;
    gateEdgeArmed = trimEdgeArmed = false;
    dragHitId = hitAtRowX (row, point.x);
    // The few pixels of grace around a hit never take a click from a free step beside it: a
    // row entered left to right gets the same hits as one entered right to left.
    graceStep = -1;
    if (const auto near = findHit (dragHitId); near.has_value())
    {
        const auto rect = hitRect (*near, row);
        const auto step = snapDown (xToTick (point.x));
        // Set only if the pointer is outside the drawn hit, in a different step, and that step is
        // free. It matters on a click alone: once a drag starts, the nearby hit is what moves.
        if ((event.position.x < rect.getX() || event.position.x >= rect.getRight()) && step != snapDown (near->tick) && hitInPlace (row, step) < 0)
            graceStep = step;
    }

    if (event.mods.isRightButtonDown())
    {
        // Clearing dragHitId makes sure that the hit under the pointer, which may be gone after
        // the first eraseAt, is not taken for a drag target.
        eraseActive = true;
        dragHitId = -1;
        erasedHits.clear();
        erasedAt.clear();
        lastErasePosition = event.position;
        eraseAt (row, point.x);
        return;
    }

    // Outside select mode, a press on a selected hit keeps the selection and goes on to
    // pressSelection. A press elsewhere, or with Shift, drops it, and the press is then handled as
    // one on a single hit or an empty cell.
    if (! selectMode && ! selectedHitIds.empty())
        if (dragHitId < 0 || ! holdsId (selectedHitIds, dragHitId) || event.mods.isShiftDown())
            clearHitSelection();

    if (! selectMode && selectedHitIds.empty())
    {
        if (dragHitId < 0)
        {
            // On an empty cell only the step is noted. A release without a drag adds the hit
            // there, and a drag begins drawing from it.
            pressTick = snapDown (xToTick (point.x));
            return;
        }
        const auto hit = findHit (dragHitId);
        if (! hit.has_value())
        {
            dragHitId = pressLane = -1;
            return;
        }
        // The third value is the distance from the hit's start to the pointer. Taking it off
        // during the drag keeps the grabbed point under the pointer: a hit at 96 pressed at 100
        // gives 4, so a pointer at 150 asks for 146 before snapping.
        gestureOrigin = { hit->velocity, hit->tick, xToTick (point.x) - hit->tick, hit->gateLength, hit->pitchOffset, hit->startOverride };
        if (padUsesGate (hit->eventPad))
        {
            const auto rect = hitRect (*hit, row);
            // The grab zone at the end is 30 percent of the hit's width, held between 6 and 12
            // pixels: 10 wide gives 6, 30 gives 9, 100 gives 12. It reaches the same distance to
            // both sides of the edge.
            const auto tol = juce::jlimit (6.0f, 12.0f, 0.3f * rect.getWidth());
            // The end edge is tested before the trim handle, so it wins where the two overlap on a
            // short hit.
            if (event.position.x >= rect.getRight() - tol && event.position.x <= rect.getRight() + tol)
                gateEdgeArmed = true;
            else if (isTrimHandleAt (*hit, point.x))
                trimEdgeArmed = true;
        }
        return;
    }
    pressSelection (event, row);
}

//==============================================================================
void DrumGridEditorComponent::mouseDrag (const juce::MouseEvent& event)
{
    // The order matches mouseUp. Flags for gestures outside the hits come first, because dragHitId
    // may still be negative then and would otherwise be read as a request to draw.
    if (laneResizeRow >= 0)
        return dragLaneResize (event);
    if (auditionRow >= 0)
        return;
    if (eraseActive)
        return dragErase (event);
    if (tempoDragActive)
    {
        // Counted from the press, so the tempo does not drift with the number of events: 40 pixels
        // up adds 10. Movement under 4 pixels is ignored, which leaves room for the click that
        // opens the editor.
        const auto d = pressPosition.y - event.position.y;
        if (std::abs (d) >= 4.0f)
            setTempoFromUi (tempoAtPress + d * 0.25);
        return;
    }
    if (headerScrollActive)
        return setRowScroll (headerScrollStartOffset - (event.getPosition().y - headerScrollStartY));
    if (selectionGesture != SelectionGesture::none)
        return dragSelection (event);
    if (dragMode == DragMode::laneVelocity)
    {
        if (! areas.velocityLane.isEmpty())
        {
            // Covers the span from the last pointer position to this one, so hits passed between
            // two events are set too.
            paintLaneVelocity (lastLaneX, event.position.x, velocityAtLaneY (event.position.y));
            lastLaneX = event.position.x;
        }
        return;
    }
    if (dragHitId < 0)
        return dragDraw (event);
    dragSingleHit (event);
}

void DrumGridEditorComponent::dragErase (const juce::MouseEvent& event)
{
    // Erases along the whole path since the last event; points that fall on no row are skipped.
    walk (lastErasePosition, event.position, [this] (juce::Point<float> p)
          {
              if (const auto row = rowAtY (juce::roundToInt (p.y)); row >= 0)
                  eraseAt (row, juce::roundToInt (p.x)); });
    lastErasePosition = event.position;
}

void DrumGridEditorComponent::dragDraw (const juce::MouseEvent& event)
{
    if (pressLane < 0 || sequencerModel == nullptr || event.mods.isRightButtonDown())
        return;
    if (dragMode == DragMode::none)
    {
        if (! pastThreshold (event))
            return;
        dragMode = DragMode::drawNotes;
        drawnHits.clear();
        lastDrawnCell = { -1, -1 };
        // The pressed cell is drawn first, since walk leaves out its start point.
        drawAt (pressLane, pressTick);
        lastDrawPosition = pressPosition;
    }
    if (dragMode != DragMode::drawNotes)
        return;
    walk (lastDrawPosition, event.position, [this] (juce::Point<float> p)
          {
              // On the drum view the drag stays in the pressed lane, so a slightly slanted stroke
              // does not add hits for other pads. On the piano view it follows the pointer's row.
              const auto row = isPiano() ? rowAtY (juce::roundToInt (p.y)) : pressLane;
              if (row >= 0)
                  drawAt (row, snapDown (xToTick (juce::roundToInt (p.x)))); });
    lastDrawPosition = event.position;
}

void DrumGridEditorComponent::dragSingleHit (const juce::MouseEvent& event)
{
    auto* segment = activeSegment();
    if (segment == nullptr)
        return;
    const auto delta = event.position - pressPosition;
    if (dragMode == DragMode::none)
    {
        if (! pastThreshold (event))
            return;
        // The mode is chosen once, when the threshold is passed, and kept until release. Armed
        // edges come first. The piano view has no velocity drag here, as vertical movement there
        // changes the pitch.
        if (gateEdgeArmed)
            dragMode = DragMode::gateLength;
        else if (trimEdgeArmed)
            dragMode = DragMode::trimStart;
        else if (isPiano() || std::abs (delta.x) >= std::abs (delta.y))
            dragMode = DragMode::moveHit;
        else
            dragMode = DragMode::hitVelocity;
    }
    // The hit is read afresh on each event and only the fields of the current mode are replaced,
    // with values worked out from gestureOrigin.
    const auto stored = segment->getEventById (dragHitId);
    if (! stored.has_value())
        return;
    auto hit = *stored;
    const auto last = juce::jmax (segmentTicks() - 1, 0);
    const auto x = event.getPosition().x;
    switch (dragMode)
    {
        case DragMode::moveHit:
        {
            auto t = juce::jlimit (0, last, xToTick (x) - gestureOrigin.grabOffset);
            // Clamped a second time because snapping can go past the last tick: in a segment of
            // 384 ticks, a snap to 384 comes back as 383.
            hit.tick = juce::jlimit (0, last, snapNearest (t));
            if (isPiano())
            {
                const auto base = basePitch (hit);
                // The row the hit had at the press, the inverse of the pitch formula: base 2 and
                // offset 10 give row 36. clampPianoRow takes it as the reference for the row under
                // the pointer.
                const auto startRow = juce::jlimit (0, 87, 48 - juce::roundToInt (base + gestureOrigin.pitchOffset));
                const auto row = clampPianoRow (rowAtYClamped (event.getPosition().y), startRow);
                hit.pitchOffset = static_cast<float> (48 - row) - base;
            }
            break;
        }
        case DragMode::hitVelocity:
        {
            // The full velocity range spans one and a half average row heights. With a lane 400
            // pixels high and 8 rows that is 75 pixels, so moving up by 15 adds 0.2.
            const auto scale = juce::jmax (static_cast<float> (areas.lane.getHeight()) / static_cast<float> (rowCount()) * 1.5f, 1.0f);
            const auto velocity = juce::jlimit (0.0f, 1.0f, gestureOrigin.velocity - delta.y / scale);
            if (std::abs (velocity - hit.velocity) <= 0.001f)
                return;
            hit.velocity = velocity;
            break;
        }
        case DragMode::gateLength:
        {
            // The end can be pulled back as far as the hit's own tick, which gives a gate of 0,
            // and out to the end of the segment.
            const auto end = juce::jlimit (hit.tick, segmentTicks(), snapNearest (xToTick (x)));
            hit.gateLength = end - hit.tick;
            break;
        }
        case DragMode::trimStart:
        {
            const auto placement = trimStartPlacement (hit, snapNearest (xToTick (x)));
            hit.tick = placement.tick;
            hit.gateLength = placement.gateLength;
            hit.startOverride = placement.startOverride;
            break;
        }
        default:
            return;
    }
    // Many events leave the snapped values unchanged; skipping those avoids needless writes and
    // recompiles.
    if (hit != *stored)
    {
        segment->updateEventById (hit.eventId, hit);
        notifyHitsChanged();
        repaint();
    }
}

void DrumGridEditorComponent::dragLaneResize (const juce::MouseEvent& event)
{
    const auto base = juce::jmax (juce::roundToInt (static_cast<float> (baseRowHeight()) * laneZoom), 1);
    // Including 8 here keeps the upper limit from falling below the lower one in the jlimit that
    // follows.
    const auto limit = juce::jmax (base * 4, areas.lane.getHeight(), 8);
    const auto height = juce::jlimit (8, limit, laneResizeStartHeight + (event.getPosition().y - laneResizeStartY));
    auto scale = static_cast<float> (height) / static_cast<float> (base);
    // Catches the standard height when the drag comes close to it: with a base of 60, a height of
    // 61 is a scale of about 1.017 and becomes exactly 1.
    if (std::abs (scale - 1.0f) <= 0.02f)
        scale = 1.0f;
    applyLaneScale (laneResizeRow, scale);
    if (laneResizeAppliesToSelection)
        for (int r = 0; r < rowCount(); ++r)
            if (isRowSelected (r))
                applyLaneScale (r, scale);
    // Called after the scales have been set, so that the layout is worked out from the new row
    // heights.
    resized();
    markPlayheadStale();
    repaint();
}

void DrumGridEditorComponent::applyLaneScale (int row, float scale)
{
    // The drum view stores the scale by pad, so a height stays with the pad rather than with the
    // row that shows it; the piano view stores it by row.
    setLaneScale (isPiano() ? row : padForRow (row), scale);
}

//==============================================================================
void DrumGridEditorComponent::mouseUp (const juce::MouseEvent& event)
{
    // Ends whichever gesture the press began. The branches that return early clear their own
    // flags; the hit gestures share the cleanup at the bottom.
    if (laneResizeRow >= 0)
    {
        laneResizeRow = -1;
        laneResizeAppliesToSelection = false;
        repaint();
        return;
    }
    repaint();
    if (auditionRow >= 0)
    {
        stopAudition();
        return;
    }
    if (eraseActive)
    {
        eraseActive = false;
        if (! erasedHits.empty())
        {
            // The command does the removal, so that its undo knows each hit's place.
            if (auto* segment = activeSegment())
                restoreErasedHits (*segment);
            // By now the hits are back in the segment, so the command finds the state from before
            // the gesture.
            pendingEditLabel = "Erase";
            performEdit (SequenceEditCommand::createErase (sequencerModel, activeSegmentIndex(), erasedHits));
            say ("Erase");
        }
        erasedHits.clear();
        erasedAt.clear();
        dragHitId = pressLane = -1;
        repaint();
        return;
    }
    if (tempoDragActive)
    {
        tempoDragActive = false;
        // A release close to the press is a click and opens the text editor. The limit of 3
        // rounded pixels fits under the threshold at which the drag changes the tempo.
        if (roundedDistance (pressPosition, event.position) <= 3)
            openTempoEditor();
        return;
    }
    if (headerScrollActive)
    {
        headerScrollActive = false;
        // Uses the modifiers held at the press, not those at the release.
        if (isClick (event) && ! event.mods.isRightButtonDown() && pendingHeaderLane >= 0)
            selectRow (pendingHeaderLane, pendingHeaderMods);
        pendingHeaderLane = -1;
        return;
    }
    if (sequencerModel == nullptr)
    {
        resetGesture();
        return;
    }
    if (selectionGesture != SelectionGesture::none)
    {
        releaseSelection (event);
    }
    else if (dragMode == DragMode::laneVelocity)
    {
        releaseVelocityLane (isClick (event));
    }
    else if (dragHitId < 0)
    {
        releaseCell (event);
    }
    else if (dragMode == DragMode::none && graceStep >= 0)
    {
        // A click beside a hit, on a free step: it adds there.
        pressTick = graceStep;
        dragHitId = -1;
        releaseCell (event);
    }
    else if (dragMode == DragMode::none)
    {
        // A click on a hit edits nothing: it only makes that hit the primary one, the one whose
        // delete badge can be used.
        primaryHitId = dragHitId;
    }
    else
    {
        commitSingleHit();
    }
    // Comes after the release handlers, since they still read dragMode, dragHitId and pressLane.
    dragMode = DragMode::none;
    gateEdgeArmed = trimEdgeArmed = false;
    dragHitId = pressLane = -1;
    graceStep = -1;
    repaint();
}

void DrumGridEditorComponent::releaseCell (const juce::MouseEvent&)
{
    if (dragMode == DragMode::drawNotes && ! drawnHits.empty())
    {
        // The drawn hits are taken out first because the command adds them itself; left in place,
        // they would be in the segment twice.
        if (auto* segment = activeSegment())
            for (const auto& hit : drawnHits)
                segment->removeEventById (hit.eventId);
        pendingEditLabel = "Draw Notes";
        const auto firstPad = drawnHits.front().eventPad;
        performEdit (SequenceEditCommand::createDrawNotes (sequencerModel, activeSegmentIndex(), drawnHits));
        say ("Draw Notes");
        if (! isPiano() && padManager != nullptr)
            padManager->selectPad (firstPad);
        primaryHitId = -1;
    }
    else if (dragMode == DragMode::none && pressLane >= 0)
    {
        // A click on a step that already holds a hit picks that hit instead of stacking another on
        // it. The pad is selected only when a hit was really added.
        if (const auto found = hitInPlace (pressLane, pressTick); found >= 0)
        {
            primaryHitId = found;
        }
        else if (const auto id = addHitAt (pressLane, pressTick); id >= 0)
        {
            if (! isPiano() && padManager != nullptr)
                padManager->selectPad (padForRow (pressLane));
            primaryHitId = id;
        }
    }
    drawnHits.clear();
    lastDrawnCell = { -1, -1 };
}

void DrumGridEditorComponent::commitSingleHit()
{
    // The segment already holds the new values, so the old state is rebuilt: a copy of the current
    // hit with just the fields of this gesture set back to gestureOrigin. A hit that ended where
    // it began leaves no undo step.
    const auto current = findHit (dragHitId);
    if (! current.has_value())
        return;
    auto old = *current;
    const auto segment = activeSegmentIndex();
    switch (dragMode)
    {
        case DragMode::moveHit:
            old.tick = gestureOrigin.tick;
            old.pitchOffset = gestureOrigin.pitchOffset;
            // A move that changed both pitch and tick is stored as one pitch edit. Its before and
            // after records carry both fields, so the tick change is not split off.
            if (old.pitchOffset != current->pitchOffset)
            {
                pendingEditLabel = "Set Pitch";
                performEdit (SequenceEditCommand::createSingle (Kind::setPitch, sequencerModel, segment, old, *current));
                say ("Set Pitch");
            }
            else if (old.tick != current->tick)
            {
                pendingEditLabel = SequenceEditCommand::labelFor (Kind::moveHit);
                performEdit (SequenceEditCommand::createSingle (Kind::moveHit, sequencerModel, segment, old, *current));
            }
            break;
        case DragMode::hitVelocity:
            old.velocity = gestureOrigin.velocity;
            if (std::abs (old.velocity - current->velocity) > 0.001f)
            {
                pendingEditLabel = "Set Velocity";
                performEdit (SequenceEditCommand::createSingle (Kind::setVelocity, sequencerModel, segment, old, *current));
            }
            break;
        case DragMode::gateLength:
            old.gateLength = gestureOrigin.gateLength;
            if (old.gateLength != current->gateLength)
            {
                pendingEditLabel = "Set Gate Length";
                performEdit (SequenceEditCommand::createSingle (Kind::setGateLength, sequencerModel, segment, old, *current));
                say ("Set Gate Length");
            }
            break;
        case DragMode::trimStart:
            old.tick = gestureOrigin.tick;
            old.gateLength = gestureOrigin.gateLength;
            old.startOverride = gestureOrigin.startOverride;
            if (old != *current)
            {
                pendingEditLabel = "Trim Event Start";
                performEdit (SequenceEditCommand::createSingle (Kind::trimEventStart, sequencerModel, segment, old, *current));
                say ("Trim Event Start");
            }
            break;
        default:
            break;
    }
}

//==============================================================================
void DrumGridEditorComponent::pressVelocityLane (const juce::MouseEvent& event)
{
    const auto x = event.position.x;
    // The reach to either side is half a grid step but at least 12 pixels, so steps 40 pixels wide
    // give 20 and narrow ones stay easy to hit.
    const auto tol = juce::jmax (laneDivisionWidth() / 2.0, 12.0);
    const auto pad = currentPad();
    int best = -1;
    auto bestDistance = std::numeric_limits<double>::max();
    for (const auto& hit : segmentHits())
    {
        if (hit.eventPad != pad)
            continue;
        const auto hx = tickToX (hit.tick);
        if (hx < static_cast<float> (areas.lane.getX()) || hx >= static_cast<float> (areas.lane.getRight()))
            continue;
        const auto distance = std::abs (static_cast<double> (hx - x));
        // The strict comparison means that of two hits equally near, the first in the segment's
        // order is kept.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = hit.eventId;
        }
    }
    if (best < 0 || bestDistance > tol)
    {
        dragMode = DragMode::none;
        dragHitId = pressLane = -1;
        return;
    }
    pressPosition = event.position;
    dragHitId = best;
    dragMode = DragMode::laneVelocity;
    gestureOrigin.velocity = findHit (best)->velocity;
    // Must be emptied before the first paint below, which fills it with the original hits.
    laneVelocityBefore.clear();
    lastLaneX = x;
    // A span of zero length: the press alone already sets the velocity, before any drag.
    paintLaneVelocity (x, x, velocityAtLaneY (event.position.y));
}

float DrumGridEditorComponent::velocityAtLaneY (float y) const
{
    const auto& lane = areas.velocityLane;
    // The top of the lane is 1 and the bottom 0. In a lane starting at 500 with a height of 80, a
    // pointer at 520 gives 0.75.
    return juce::jlimit (0.0f, 1.0f, 1.0f - (y - static_cast<float> (lane.getY())) / static_cast<float> (juce::jmax (lane.getHeight(), 1)));
}

void DrumGridEditorComponent::paintLaneVelocity (float x0, float x1, float value)
{
    auto* segment = activeSegment();
    if (segment == nullptr)
        return;
    // The span is widened by the same reach as in pressVelocityLane, so the hit found by the press
    // is also covered by the first paint. All of the current pad's visible hits within it get the
    // same value.
    const auto tol = static_cast<float> (juce::jmax (laneDivisionWidth() / 2.0, 12.0));
    const auto lo = juce::jmin (x0, x1) - tol;
    const auto hi = juce::jmax (x0, x1) + tol;
    const auto pad = currentPad();
    bool changed = false;
    for (const auto& hit : segmentHits())
    {
        if (hit.eventPad != pad)
            continue;
        const auto hx = tickToX (hit.tick);
        if (hx < static_cast<float> (areas.lane.getX()) || hx >= static_cast<float> (areas.lane.getRight()) || hx < lo || hx > hi)
            continue;
        // Saved on first touch and before the change. Later passes over the same hit must not
        // replace this copy, or the undo would return to a value from the middle of the drag.
        if (std::none_of (laneVelocityBefore.begin(), laneVelocityBefore.end(), [&] (const auto& h)
                          { return h.eventId == hit.eventId; }))
            laneVelocityBefore.push_back (hit);
        if (std::abs (hit.velocity - value) > 0.001f)
        {
            auto updated = hit;
            updated.velocity = value;
            segment->updateEventById (hit.eventId, updated);
            changed = true;
        }
    }
    if (changed)
    {
        notifyHitsChanged();
        repaint();
    }
}

void DrumGridEditorComponent::releaseVelocityLane (bool click)
{
    // Both lists are filled in step, so equal positions belong to the same hit. Hits that ended
    // within 0.001 of their original velocity are left out, and if none remain no command is made.
    SequenceEditCommand::Hits before, after;
    for (const auto& copy : laneVelocityBefore)
        if (const auto now = findHit (copy.eventId); now.has_value() && std::abs (now->velocity - copy.velocity) > 0.001f)
        {
            before.push_back (copy);
            after.push_back (*now);
        }
    if (! before.empty())
    {
        pendingEditLabel = "Set Velocity";
        performEdit (SequenceEditCommand::createVelocityEdit (sequencerModel, activeSegmentIndex(), std::move (before), std::move (after)));
        say ("Set Velocity");
    }
    laneVelocityBefore.clear();
    if (click && dragHitId >= 0)
    {
        primaryHitId = dragHitId;
        if (selectMode)
            selectedHitIds = { dragHitId };
    }
}

//==============================================================================
void DrumGridEditorComponent::mouseMove (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    // The hover repaint is limited to the strip above the rows and the row header, so plain mouse
    // movement does not redraw the lane.
    if (hoverPoint != point)
    {
        hoverPoint = point;
        repaint (areas.background.withBottom (areas.rowHeader.getY()));
        repaint (areas.rowHeader);
    }
    setMouseCursor (laneDividerAt (point.x, point.y) >= 0 ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
}

void DrumGridEditorComponent::mouseExit (const juce::MouseEvent&)
{
    if (hoverPoint.has_value())
    {
        hoverPoint.reset();
        repaint();
    }
    // During a row resize the pointer may leave the component while the drag goes on, so the
    // resize cursor is kept.
    if (laneResizeRow < 0)
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void DrumGridEditorComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    // A double click on a divider gives the row its standard height again, and the selected rows
    // too if that row is among them, the same rule as for a resize drag.
    const auto point = event.getPosition();
    const auto row = laneDividerAt (point.x, point.y);
    if (row < 0)
        return;
    const auto alsoSelected = isRowSelected (row);
    applyLaneScale (row, 1.0f);
    if (alsoSelected)
        for (int r = 0; r < rowCount(); ++r)
            if (isRowSelected (r))
                applyLaneScale (r, 1.0f);
    resized();
    markPlayheadStale();
    repaint();
}

void DrumGridEditorComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto point = event.getPosition();
    const auto delta = wheel.deltaY;
    if (areas.tempo.contains (point))
    {
        // Only the direction of the wheel counts: each event changes the tempo by 0.25, however
        // large its delta.
        if (delta != 0.0f)
            setTempoFromUi (currentTempo() + (delta > 0.0f ? 0.25 : -0.25));
        return;
    }
    // When the rows can scroll, the wheel over them scrolls and returns here. The velocity change
    // further down is therefore reached over the rows only when they all fit.
    if (maxRowScroll() > 0 && point.y >= areas.lane.getY() && point.y < areas.lane.getBottom() && point.x >= areas.rowHeader.getX()
        && point.x < areas.lane.getRight())
    {
        if (delta == 0.0f)
            return;
        const auto dir = delta > 0.0f ? 1 : -1;
        if (isPiano() && ! hasCustomRowHeights())
        {
            const auto h = juce::jmax (baseRowHeight(), 1);
            // Rows of equal height scroll by whole rows and land on a row edge. With a height of
            // 14 and a scroll of 30, the position rounds to row 2, and one wheel step down goes to
            // row 3, which is 42.
            setRowScroll ((juce::roundToInt (static_cast<double> (rowScroll) / h) - dir) * h);
        }
        else
        {
            // Otherwise a step is half a standard row, at least one pixel, as there is no common
            // row height to align to.
            const auto b = juce::roundToInt (static_cast<float> (baseRowHeight()) * laneZoom);
            setRowScroll (rowScroll - dir * juce::jmax (b / 2, 1));
        }
        // The rows have moved under a pointer that stayed still, so the marquee is worked out
        // again from its last position.
        if (dragMode == DragMode::marquee)
            updateMarquee (lastDragPosition);
        return;
    }
    if (isPiano() || sequencerModel == nullptr)
        return;
    const auto row = rowAtY (point.y);
    if (row < 0)
        return;
    const auto id = hitAtRowX (row, point.x);
    const auto hit = findHit (id);
    if (! hit.has_value())
        return;
    auto changed = *hit;
    changed.velocity = juce::jlimit (0.0f, 1.0f, hit->velocity + delta * 0.5f);
    // At the ends of the range the clamp leaves the velocity unchanged; returning here keeps such
    // wheel events out of the undo history. Each event that does change it becomes a step of its
    // own.
    if (std::abs (changed.velocity - hit->velocity) < 0.001f)
        return;
    pendingEditLabel = "Set Velocity";
    performEdit (SequenceEditCommand::createSingle (Kind::setVelocity, sequencerModel, activeSegmentIndex(), *hit, changed));
}

//==============================================================================
void DrumGridEditorComponent::resetGesture()
{
    // Forgets the gesture without touching the segment. Whoever needs the original hits back must
    // restore them first, since the lists that hold them are emptied here.
    dragMode = DragMode::none;
    dragHitId = pressLane = pendingHeaderLane = -1;
    pressTick = 0;
    graceStep = -1;
    gateEdgeArmed = trimEdgeArmed = false;
    eraseActive = tempoDragActive = headerScrollActive = false;
    drawnHits.clear();
    erasedHits.clear();
    erasedAt.clear();
    laneVelocityBefore.clear();
    lastDrawnCell = { -1, -1 };
    selectionGesture = SelectionGesture::none;
    marqueeRect = {};
    selectionAtPress.clear();
    moveBefore.clear();
    moveDelta = { 0, 0 };
    laneResizeRow = -1;
}

void DrumGridEditorComponent::close()
{
    setVisible (false);
    stopTimer();
    stopAudition();

    if (auto* segment = activeSegment())
    {
        bool changed = false;
        // These modes change one hit, whose original fields are in gestureOrigin. Lane velocity
        // and drawing are left out because they keep their own lists, which are handled below.
        if (dragHitId >= 0 && dragMode != DragMode::none && dragMode != DragMode::laneVelocity && dragMode != DragMode::drawNotes)
            if (auto hit = segment->getEventById (dragHitId))
            {
                switch (dragMode)
                {
                    case DragMode::moveHit:
                        // Only the fields that the gesture could change are put back; the rest of
                        // the hit stays as it is now.
                        hit->tick = gestureOrigin.tick;
                        hit->pitchOffset = gestureOrigin.pitchOffset;
                        break;
                    case DragMode::hitVelocity:
                        hit->velocity = gestureOrigin.velocity;
                        break;
                    case DragMode::gateLength:
                        hit->gateLength = gestureOrigin.gateLength;
                        break;
                    case DragMode::trimStart:
                        hit->tick = gestureOrigin.tick;
                        hit->gateLength = gestureOrigin.gateLength;
                        hit->startOverride = gestureOrigin.startOverride;
                        break;
                    default:
                        break;
                }
                segment->updateEventById (hit->eventId, *hit);
                changed = true;
            }
        if (dragMode == DragMode::moveSelection)
            for (const auto& hit : moveBefore)
                changed = segment->updateEventById (hit.eventId, hit) || changed;
        for (const auto& hit : drawnHits)
            changed = segment->removeEventById (hit.eventId) || changed;
        for (const auto& hit : laneVelocityBefore)
            changed = segment->updateEventById (hit.eventId, hit) || changed;
        if (! erasedHits.empty())
        {
            restoreErasedHits (*segment);
            changed = true;
        }
        // One notification after all restoring, so playback is recompiled at most once and from
        // the final state.
        if (changed)
            notifyHitsChanged();
    }

    // Has to follow the restore above, which reads the lists and dragMode that this clears.
    resetGesture();
    tempoEditor.setVisible (false);
    swingEditor.setVisible (false);
    clearHitSelection();
    spaceHeld = false;
    playheadTick = -1;
    markPlayheadStale();
    hitWaveforms.reset();
    shadowSprites.clear();
    controlRegistration.detach();
}
} // namespace tulo
