/*
 * Turns presses, drags, releases and wheel moves on the drum grid into hit edits, selections, row
 * heights, scrolls and tempo changes. A press method records which gesture starts and the values
 * at that moment, drag previews it straight on the active segment, and release turns the preview
 * into one undoable command or, for a plain click, selects or adds a hit. Because previews bypass
 * the commands, release and cancel depend on the copies taken at the press or on first change to
 * know the earlier state. The view state is read here but changed through the hooks, so code that
 * scrolls reads the state again afterwards.
 */
#include "DrumGridGestures.h"

#include "edit/PadLookup.h"
#include "edit/SequenceEditCommand.h"
#include "engine/cache/SampleCache.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "ui/sequencer/DrumGridEditorServices.h"
#include "ui/sequencer/DrumGridGeometry.h"
#include "ui/sequencer/DrumGridHitEdits.h"
#include "ui/sequencer/DrumGridSelection.h"

#include <cmath>

namespace tulo
{
using Kind = SequenceEditCommand::Kind;

namespace
{
    // The delete badge: its full side, its gap beside the hit, and the smallest sides it is
    // drawn at beside the hit or over it.
    constexpr int badgeSide = 22;
    constexpr int badgeGap = 3;
    constexpr int badgeMinimumBeside = 12;
    constexpr int badgeMinimumInside = 6;

    int roundedDistance (juce::Point<float> a, juce::Point<float> b)
    {
        return juce::roundToInt (a.getDistanceFrom (b));
    }
} // namespace

DrumGridGestures::DrumGridGestures (juce::Component& owner, const DrumGridViewState& viewState, const DrumGridGeometry& gridGeometry,
                                    const DrumGridEditorServices& editorServices, DrumGridSelection& gridSelection, DrumGridHitEdits& hitEdits,
                                    Hooks changes)
    : view (owner), state (viewState), geometry (gridGeometry), services (editorServices), selection (gridSelection), edits (hitEdits), hooks (std::move (changes))
{
}

// A row resize is tracked by laneResizeRow alone and does not count here.
bool DrumGridGestures::isGestureActive() const
{
    return dragHitId >= 0 || dragMode != DragMode::none || tempoDragActive || headerScrollActive || eraseActive
           || selectionGesture != SelectionGesture::none;
}

juce::Rectangle<float> DrumGridGestures::shownMarquee() const
{
    return dragMode == DragMode::marquee ? marqueeRect : juce::Rectangle<float>();
}

// Measures the straight distance, whereas pastThreshold looks at the larger axis. A move of (3, 3)
// is 4.24 pixels and rounds to 4, so it is no click, yet with 3 on its larger axis it has not
// started a drag either.
bool DrumGridGestures::isClick (const juce::MouseEvent& event) const
{
    return roundedDistance (pressPosition, event.position) < 4;
}

// Holds back a cell or selection drag until the pointer has moved 4 pixels on one axis, so a shaky
// click does not move or draw hits.
bool DrumGridGestures::pastThreshold (const juce::MouseEvent& event) const
{
    const auto d = event.position - pressPosition;
    return juce::jmax (std::abs (d.x), std::abs (d.y)) >= 4.0f;
}

// Calls step at even points from just after `from` up to and including `to`, at most half a
// division apart, so a fast drag skips no column. With divisions 20 pixels wide the spacing is 10,
// and a 35 pixel move gives 4 steps. Since `from` itself is left out, a caller that needs it must
// handle it first, as dragDraw does with the pressed cell.
template <typename Step>
void DrumGridGestures::walk (juce::Point<float> from, juce::Point<float> to, Step step)
{
    const auto s = juce::jmax (geometry.laneDivisionWidth() / 2.0, 1.0);
    const auto n = juce::jmax (1, static_cast<int> (std::ceil (from.getDistanceFrom (to) / s)));
    for (int i = 1; i <= n; ++i)
        step (from + (to - from) * (static_cast<float> (i) / static_cast<float> (n)));
}

// Row scales are stored per row in the piano roll but per pad in the grid, so a grid row's height
// stays with its pad whichever row shows it.
void DrumGridGestures::applyLaneScale (int row, float scale)
{
    hooks.setLaneScale (geometry.isPiano() ? row : geometry.padForRow (row), scale);
}

//==============================================================================
int DrumGridGestures::hitAtRowX (int row, int x) const
{
    // Returns the hit under x with 4 pixels of grace on both sides, or -1. A selected hit in reach
    // wins at once, even over a nearer one, so a selected hit can still be grabbed where hits
    // overlap. Otherwise the nearest wins, and on a tie the first in segment order stays.
    int best = -1;
    auto bestDistance = std::numeric_limits<float>::max();
    const auto px = static_cast<float> (x);
    for (const auto& hit : services.segmentHits())
    {
        if (geometry.rowForHit (hit) != row)
            continue;
        const auto rect = geometry.hitRect (hit, row);
        if (px < rect.getX() - 4.0f || px > rect.getRight() + 4.0f)
            continue;
        if (selection.isHitSelected (hit.eventId))
            return hit.eventId;
        const auto distance = px < rect.getX() ? rect.getX() - px : (px > rect.getRight() ? px - rect.getRight() : 0.0f);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = hit.eventId;
        }
    }
    return best;
}

// Gives the badge's rectangle, or an empty one when there is no primary hit, its row is not shown,
// or the badge does not fit. pressDeleteBadge tests clicks against the same rectangle, so the
// place that deletes follows from this one calculation.
juce::Rectangle<int> DrumGridGestures::deleteBadgeBounds() const
{
    const auto primary = selection.getPrimaryHitId();
    if (primary < 0)
        return {};
    const auto hit = services.findHit (primary);
    if (! hit.has_value())
        return {};
    const auto row = geometry.rowForHit (*hit);
    if (row < 0)
        return {};
    const auto rect = geometry.hitRect (*hit, row);
    const auto& laneArea = state.areas.lane;
    const auto lane = laneArea.toFloat();
    if (rect.getBottom() <= lane.getY() || rect.getY() >= lane.getBottom() || rect.getX() >= lane.getRight())
        return {};

    // The badge stays inside its hit's own step and row, where a click never adds a hit:
    // beside the hit while the step has room, else over the hit's top.
    const auto columns = geometry.stepColumns (geometry.snapDown (hit->tick));
    // Rounding inwards, top up and bottom down, keeps the whole-pixel badge within the hit's
    // fractional rectangle.
    const auto top = static_cast<int> (std::ceil (rect.getY()));
    const auto bottom = static_cast<int> (std::floor (rect.getBottom()));
    const auto besideLeft = static_cast<int> (std::ceil (rect.getRight())) + badgeGap;
    // Takes the smallest of the full side, the room left in the step and the hit's height. A hit
    // ending at 110 in a step ending at 140, 24 high, leaves 140 - 113 = 27, so the side is 22. In
    // a step ending at 120 just 7 remain, below the minimum of 12, and the badge goes over the
    // hit.
    const auto besideSide = juce::jmin (badgeSide, columns.getEnd() - besideLeft, bottom - top);
    juce::Rectangle<int> badge;
    if (besideSide >= badgeMinimumBeside)
        badge = { besideLeft, juce::roundToInt (rect.getCentreY()) - besideSide / 2, besideSide, besideSide };
    else
    {
        const auto left = juce::jmax (columns.getStart(), static_cast<int> (std::ceil (rect.getX())));
        const auto right = juce::jmin (columns.getEnd(), static_cast<int> (std::floor (rect.getRight())));
        // Over the hit the badge takes at most half the height, which leaves the lower part free
        // to grab. A hit 10 wide and 24 high gets a side of 10.
        const auto side = juce::jmin (badgeSide, right - left, (bottom - top) / 2);
        if (side < badgeMinimumInside)
            return {};
        badge = { left + (right - left - side) / 2, top + 1, side, side };
    }
    // The area has the badge's own x and width, so this can shift it up or down into the hit's
    // height but never sideways.
    badge = badge.constrainedWithin ({ badge.getX(), top, badge.getWidth(), bottom - top });
    // A badge the lane cuts would point at a hit the user cannot see whole.
    if (! laneArea.contains (badge))
        return {};
    return badge;
}

// Works out where a hit starts when its left edge is dragged to tick t while its end stays put.
// Moving the start also moves the point in the sample where playback begins, so the sound that
// remains keeps its place in time. It works from the values in gestureOrigin, not from the hit's
// current tick, so repeated drag events do not add up. The hit passed in supplies the pad, the end
// override and the pitch.
DrumGridTrimPlacement DrumGridGestures::trimStartPlacement (const SequencerEvent& hit, int t) const
{
    const auto T0 = gestureOrigin.tick;
    const auto G0 = gestureOrigin.gateLength;
    const auto S = gestureOrigin.startOverride;
    float p0 = 0.0f, p1 = 1.0f, padPitch = 0.0f;
    double frames = 0.0, rate = 0.0;
    auto* padManager = services.padManager;
    auto* sampleCache = services.sampleCache;
    if (const auto* pad = services.padParameters (hit.eventPad))
    {
        p0 = pad->getLiveSnapshot().startPoint.get();
        // The hit's own end point, if it has one, limits the trim in place of the pad's.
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
    const auto d = geometry.divisionTicks();
    const auto end = T0 + juce::jmax (G0, 0);
    // Leaves at least one division of gate. With a start of 480, a gate of 240 and a division of
    // 120 the end is 720 and the latest start 600. A hit already shorter than a division may not
    // start later than it did at the press: a gate of 60 gives 420, which T0 raises to 480.
    const auto latest = juce::jmax (end - juce::jmax (d, 1), 0, T0);
    auto tick = t < 0 ? 0 : juce::jmin (t, latest);

    // Points that are not finite fall back to the whole sample, 0 to 1, so that no NaN reaches the
    // clamps and roundings below.
    const auto s0 = std::isfinite (p0) ? juce::jlimit (0.0f, 1.0f, p0) : 0.0f;
    const auto e0 = std::isfinite (p1) ? juce::jlimit (0.0f, 1.0f, p1) : 1.0f;
    // The sample position the hit started from at the press: its own override if it had a usable
    // one, else the pad's start. It is clamped to the pad's range just when that range is in
    // order, since jlimit requires its lower bound not to exceed the upper.
    auto cur = S.has_value() && std::isfinite (*S) ? *S : p0;
    cur = std::isfinite (cur) ? juce::jlimit (0.0f, 1.0f, cur) : s0;
    if (s0 <= e0)
        cur = juce::jlimit (s0, e0, cur);

    // A higher pitch plays the sample faster, so the same length of sample covers fewer ticks. A
    // ratio that is not finite or not positive counts as 1, which also keeps the division below
    // valid.
    auto ratio = padManager != nullptr ? geometry.pitchRatio (padPitch, hit) : 1.0;
    ratio = std::isfinite (ratio) && ratio > 0.0 ? juce::jlimit (1.0 / 64.0, 64.0, ratio) : 1.0;
    const auto tps = geometry.ticksPerSecond();
    // How many ticks the whole sample lasts, which converts between ticks and the 0 to 1 sample
    // position. With 48000 frames at 48000 Hz, 960 ticks a second and a ratio of 2, k is 480, so
    // starting 120 ticks later moves the start point by 0.25.
    const auto k = rate > 0.0 ? frames / rate * tps / ratio : 0.0;
    // Without a usable sample length, rate, tempo or range the ticks cannot be converted. The edge
    // still moves and the end still holds, but the start override stays as it was at the press.
    if (rate <= 0.0 || tps <= 0.0 || k <= 0.0 || frames < 1.0 || e0 <= s0)
        return { tick, end - tick, S };

    // The range of tick moves for which there is sample: back to the pad's start and forward to
    // about one tick before the end. With s0 0, cur 0.25, e0 1 and k 480 it runs from -120 to 359.
    const auto lo = static_cast<int> (std::round ((s0 - cur) * k));
    const auto hi = juce::jmax (lo, static_cast<int> (std::round ((e0 - cur) * k - 1.0)));
    // The sample range is applied first and the timeline range last, so the result lies between 0
    // and latest even where the sample would allow more.
    tick = juce::jlimit (0, latest, T0 + juce::jlimit (lo, hi, tick - T0));
    const auto f = juce::jlimit (s0, e0, static_cast<float> ((tick - T0) / k + cur));
    DrumGridTrimPlacement placement { tick, end - tick, std::nullopt };
    // Within half a tick of the pad's start no override is stored, so a hit trimmed back to its
    // full length takes its start from the pad again.
    if ((f - s0) * k > 0.5)
        placement.startOverride = f;
    return placement;
}

//==============================================================================
void DrumGridGestures::drawAt (int row, int tick)
{
    auto* sequencer = services.sequencerModel;
    const auto piano = geometry.isPiano();
    if (sequencer == nullptr || row < 0 || (piano && ! geometry.isRowInPitchWindow (row)) || lastDrawnCell == std::make_pair (row, tick))
        return;
    auto& segment = sequencer->getSegment (services.activeSegmentIndex());
    const auto hits = services.segmentHits();
    // A pad without an instrument plays one note a step, so in the piano roll a hit of that pad at
    // any pitch blocks the step. In the other cases just a hit in the same row does.
    const auto onePerStep = piano && ! geometry.currentPadHasInstrument();
    const auto blocker = [&]() -> std::optional<SequencerEvent>
    {
        if (onePerStep)
        {
            const auto pad = geometry.currentPad();
            for (const auto& hit : hits)
                if (hit.eventPad == pad && geometry.snapDown (hit.tick) == tick)
                    return hit;
            return std::nullopt;
        }
        for (const auto& hit : hits)
            if (geometry.rowForHit (hit) == row && geometry.snapDown (hit.tick) == tick)
                return hit;
        return std::nullopt;
    }();
    if (blocker.has_value())
    {
        const auto drawn = std::find_if (drawnHits.begin(), drawnHits.end(), [&] (const auto& h)
                                         { return h.eventId == blocker->eventId; });
        // A note drawn earlier in this stroke follows the pointer to its new row instead of
        // blocking it, so moving up and down within a step changes its pitch. A hit that was there
        // before the stroke is left alone.
        if (onePerStep && drawn != drawnHits.end())
        {
            auto moved = *blocker;
            // Row 48 is pitch 0 and rows count downwards, so row 40 is +8. The base pitch comes
            // off because the hit stores just its own offset: with a base of 2 the offset is 6.
            moved.pitchOffset = static_cast<float> (48 - row) - geometry.basePitch (moved);
            if (moved != *blocker)
            {
                // The copy in drawnHits must change along with the segment, since the command on
                // release is built from that copy.
                segment.updateEventById (moved.eventId, moved);
                *drawn = moved;
                hitsChanged();
                view.repaint();
            }
        }
    }
    else
    {
        const auto hit = edits.makeNewHit (row, tick);
        segment.addEvent (hit);
        drawnHits.push_back (hit);
        hitsChanged();
        view.repaint();
    }
    lastDrawnCell = { row, tick };
}

// Removes the hits of the row whose box covers x or whose tick lies in the pointer's step. They go
// from the segment at once, and each hit is kept with its index so that release or cancel can put
// it back.
void DrumGridGestures::eraseAt (int row, int x)
{
    auto* segment = services.activeSegment();
    if (segment == nullptr || row < 0)
        return;
    const auto t = geometry.snapDown (geometry.xToTick (x));
    const auto px = static_cast<float> (x);
    bool removed = false;
    // Counts down so that a removal does not shift the indexes still to be visited.
    for (int i = segment->getNumEvents() - 1; i >= 0; --i)
    {
        const auto hit = segment->getEvent (i);
        if (geometry.rowForHit (hit) != row)
            continue;
        const auto rect = geometry.hitRect (hit, row);
        // The right edge is exclusive, so of two hits that touch, just one box covers the shared
        // column.
        if ((px >= rect.getX() && px < rect.getRight()) || geometry.snapDown (hit.tick) == t)
        {
            selection.deselectHit (hit.eventId);
            erasedHits.push_back (hit);
            // This is the index at the moment of removal, with earlier erasures already gone. It
            // is right only if the hits are put back in reverse order.
            erasedAt.push_back (i);
            segment->removeEventById (hit.eventId);
            removed = true;
        }
    }
    if (removed)
    {
        hitsChanged();
        view.repaint();
    }
}

// Puts erased hits back, last removed first, so that each stored index fits the list again. From A
// B C, erasing C at 2 and then A at 0 is undone by inserting A at 0 and then C at 2. It does not
// clear the two lists, which is left to the caller.
void DrumGridGestures::restoreErasedHits (SegmentModel& segment)
{
    for (auto i = static_cast<int> (erasedHits.size()) - 1; i >= 0; --i)
    {
        const auto& hit = erasedHits[static_cast<std::size_t> (i)];
        const auto place = i < static_cast<int> (erasedAt.size()) ? erasedAt[static_cast<std::size_t> (i)] : -1;
        auto events = segment.getEventsTree();
        // Without a stored index or a valid events tree the hit is still restored, but through
        // addEvent and without its old place.
        if (place < 0 || ! events.isValid())
        {
            segment.addEvent (hit);
            continue;
        }
        juce::ValueTree node (ids::event);
        SegmentModel::writeEvent (node, hit);
        // The null undo manager keeps this insertion out of any ValueTree undo history, as it
        // belongs to a preview or a cancel and is no edit of its own.
        events.addChild (node, juce::jmin (place, events.getNumChildren()), nullptr);
    }
}

//==============================================================================
void DrumGridGestures::beginPress (const juce::MouseEvent& event)
{
    pressPosition = event.position;
}

// Starts a row resize if a divider lies under the pointer. Whether the drag also applies to the
// selected rows is decided here, once, by whether the divider's row is selected at the press.
bool DrumGridGestures::pressLaneDivider (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return false;
    const auto point = event.getPosition();
    const auto divider = geometry.laneDividerAt (point.x, point.y);
    if (divider < 0)
        return false;
    laneResizeRow = divider;
    laneResizeStartY = point.y;
    laneResizeStartHeight = geometry.rowHeight (divider);
    laneResizeAppliesToSelection = selection.isRowSelected (divider);
    return true;
}

bool DrumGridGestures::pressTempo (const juce::MouseEvent& event)
{
    if (! state.areas.tempo.contains (event.getPosition()))
        return false;
    // The external clock sets the tempo then: the box takes the press and does nothing.
    if (services.externalClock())
        return true;
    tempoDragActive = true;
    // The drag adds to this tempo and not to the current one, so small moves do not accumulate.
    tempoAtPress = services.currentTempo();
    pressPosition = event.position;
    return true;
}

// Claims a press in the row header when the rows can scroll. Whether it means a scroll or a row
// selection is not known yet, so the row and the modifier keys are kept, and release selects the
// row if the pointer hardly moved.
bool DrumGridGestures::pressHeaderScroll (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    const auto& lane = state.areas.lane;
    const auto inLaneHeight = point.y >= lane.getY() && point.y < lane.getBottom();
    if (geometry.maxRowScroll() <= 0 || ! state.areas.rowHeader.contains (point) || ! inLaneHeight)
        return false;
    headerScrollActive = true;
    headerScrollStartY = point.y;
    headerScrollStartOffset = state.rowScroll;
    pendingHeaderLane = geometry.rowAtY (point.y);
    pendingHeaderMods = event.mods;
    return true;
}

// Grabs the current pad's hit nearest in x, within half a division but at least 12 pixels, and
// sets its velocity right away, so a click without a drag already changes it. Hits scrolled out of
// the lane are not considered.
bool DrumGridGestures::pressVelocityLane (const juce::MouseEvent& event)
{
    const auto& strip = state.areas.velocityLane;
    if (strip.isEmpty() || ! strip.contains (event.getPosition()) || services.sequencerModel == nullptr)
        return false;
    const auto& lane = state.areas.lane;
    const auto x = event.position.x;
    const auto tol = juce::jmax (geometry.laneDivisionWidth() / 2.0, 12.0);
    const auto pad = geometry.currentPad();
    int best = -1;
    auto bestDistance = std::numeric_limits<double>::max();
    for (const auto& hit : services.segmentHits())
    {
        if (hit.eventPad != pad)
            continue;
        const auto hx = geometry.tickToX (hit.tick);
        if (hx < static_cast<float> (lane.getX()) || hx >= static_cast<float> (lane.getRight()))
            continue;
        const auto distance = std::abs (static_cast<double> (hx - x));
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = hit.eventId;
        }
    }
    // A press with no hit near is still taken. With both ids at -1 the following drag and release
    // find nothing to draw, move or add.
    if (best < 0 || bestDistance > tol)
    {
        dragMode = DragMode::none;
        dragHitId = pressLane = -1;
        return true;
    }
    pressPosition = event.position;
    dragHitId = best;
    dragMode = DragMode::laneVelocity;
    gestureOrigin.velocity = services.findHit (best)->velocity;
    // Must be empty before the first paint, which stores in it the hits as they were before the
    // gesture.
    laneVelocityBefore.clear();
    lastLaneX = x;
    paintLaneVelocity (x, x, velocityAtLaneY (event.position.y));
    return true;
}

// Deletes the primary hit, or the whole selection when several hits are selected. Returns false
// without any change when the press is not for the badge.
bool DrumGridGestures::pressDeleteBadge (juce::Point<int> point)
{
    const auto primary = selection.getPrimaryHitId();
    if (primary < 0 || ! deleteBadgeBounds().contains (point))
        return false;
    // The badge lies in its hit's own step, so a click on it never meant to add one; it
    // deletes only while that hit is still the one in the pointer's step.
    const auto row = geometry.rowAtY (point.y);
    if (row < 0 || geometry.hitInPlace (row, geometry.snapDown (geometry.xToTick (point.x))) != primary)
        return false;
    if (selection.getSelectedHitIds().size() > 1)
        edits.deleteSelectedNotes();
    else
        edits.deleteHit (primary);
    return true;
}

// Decides what a press in a row can become and keeps what the later steps need. It is the erase
// branch that changes hits immediately; a left press just arms a draw, a single-hit drag, a move
// or a marquee, which drag or release then settles.
void DrumGridGestures::pressCell (const juce::MouseEvent& event, int row)
{
    const auto point = event.getPosition();
    pressLane = row;
    pressPosition = event.position;
    // The marquee's anchor is corrected by how far the view has scrolled since this point.
    scrollAtPress = { state.timeScroll, state.rowScroll };
    dragMode = DragMode::none;
    gateEdgeArmed = trimEdgeArmed = false;
    dragHitId = hitAtRowX (row, point.x);
    // The few pixels of grace around a hit never take a click from a free step beside it: a
    // row entered left to right gets the same hits as one entered right to left.
    graceStep = -1;
    if (const auto near = services.findHit (dragHitId); near.has_value())
    {
        const auto rect = geometry.hitRect (*near, row);
        const auto step = geometry.snapDown (geometry.xToTick (point.x));
        if ((event.position.x < rect.getX() || event.position.x >= rect.getRight()) && step != geometry.snapDown (near->tick)
            && geometry.hitInPlace (row, step) < 0)
            graceStep = step;
    }

    if (event.mods.isRightButtonDown())
    {
        eraseActive = true;
        dragHitId = -1;
        erasedHits.clear();
        erasedAt.clear();
        lastErasePosition = event.position;
        eraseAt (row, point.x);
        return;
    }

    // Outside select mode, pressing free space, a hit that is not selected, or any place with
    // Shift drops the selection, and the press goes on as one for a single hit. Pressing a
    // selected hit keeps the group, and the press reaches pressSelection to move it.
    const auto selectMode = selection.isSelectMode();
    if (! selectMode && ! selection.getSelectedHitIds().empty())
        if (dragHitId < 0 || ! selection.holds (dragHitId) || event.mods.isShiftDown())
            selection.clearHits();

    if (! selectMode && selection.getSelectedHitIds().empty())
    {
        if (dragHitId < 0)
        {
            // Nothing is added yet. A release without a drag adds a hit at this step, and a drag
            // draws its first cell here.
            pressTick = geometry.snapDown (geometry.xToTick (point.x));
            return;
        }
        const auto hit = services.findHit (dragHitId);
        if (! hit.has_value())
        {
            dragHitId = pressLane = -1;
            return;
        }
        // The values from which later drags calculate and commitSingleHit rebuilds the old hit.
        // The third is the distance from the hit's tick to the pointer, so the hit does not jump:
        // grabbed at 500 with its start at 480 the offset is 20, and a pointer at 620 means tick
        // 600 before snapping.
        gestureOrigin = { hit->velocity, hit->tick, geometry.xToTick (point.x) - hit->tick, hit->gateLength, hit->pitchOffset, hit->startOverride };
        if (geometry.padUsesGate (hit->eventPad))
        {
            const auto rect = geometry.hitRect (*hit, row);
            // The end handle reaches 30 percent of the hit's width to either side of its right
            // edge, but 6 to 12 pixels: 9 for a width of 30, 6 for 10, 12 for 100. It is tested
            // before the trim handle, so on a narrow hit where both match, the end wins.
            const auto tol = juce::jlimit (6.0f, 12.0f, 0.3f * rect.getWidth());
            if (event.position.x >= rect.getRight() - tol && event.position.x <= rect.getRight() + tol)
                gateEdgeArmed = true;
            else if (geometry.isTrimHandleAt (*hit, point.x))
                trimEdgeArmed = true;
        }
        return;
    }
    pressSelection (event);
}

// Starts the gestures that work on a selection: a marquee from free space, a move from a hit, or a
// toggle when Shift is held in select mode.
void DrumGridGestures::pressSelection (const juce::MouseEvent& event)
{
    if (services.sequencerModel == nullptr)
        return;
    marqueeAdditive = selection.isSelectMode() && event.mods.isShiftDown();
    if (dragHitId < 0)
    {
        selectionGesture = SelectionGesture::marqueePending;
        // Kept so that an additive marquee can start again from these hits and rows at each
        // pointer move.
        selectionAtPress = selection.getSelectedHitIds();
        laneSelectionAtPress = selection.selectedRowIndexes();
        marqueeRect = {};
        return;
    }
    const auto id = dragHitId;
    if (! marqueeAdditive)
    {
        if (! selection.holds (id))
            selection.setSelectedHits ({ id });
        selection.normalizePrimaryHit (id);
        // Copies of the hits before the move. Each preview is calculated from them, and they
        // become the old side of the undo step.
        moveBefore = selection.selectedHits();
        const auto hit = services.findHit (id);
        if (hit.has_value() && ! moveBefore.empty())
        {
            selectionGesture = SelectionGesture::movePending;
            gestureOrigin.tick = hit->tick;
            gestureOrigin.grabOffset = geometry.xToTick (event.getPosition().x) - hit->tick;
            // The row turns vertical movement into a row delta. The pad is compared on release,
            // where a change of pad drops the selection.
            moveAnchor = { geometry.rowAtYClamped (event.getPosition().y), geometry.currentPadPitch(), geometry.currentPad() };
            moveDelta = { 0, 0 };
            view.repaint();
            return;
        }
    }
    else
    {
        selection.toggleHit (id);
        selection.normalizePrimaryHit (id);
    }
    // The toggle is complete at the press. This state makes dragSelection ignore further movement,
    // and clearing dragHitId keeps release from treating it as a click on the hit.
    selectionGesture = SelectionGesture::handled;
    dragHitId = -1;
}

//==============================================================================
void DrumGridGestures::hitsChanged()
{
    if (dragging && hooks.hitsChangedWhileDragging)
        hooks.hitsChangedWhileDragging();
    else
        services.notifyHitsChanged();
}

void DrumGridGestures::drag (const juce::MouseEvent& event)
{
    // The setter resets the flag on every return path below.
    const juce::ScopedValueSetter<bool> inDrag (dragging, true);
    if (laneResizeRow >= 0)
        return dragLaneResize (event);
    if (eraseActive)
        return dragErase (event);
    if (tempoDragActive)
    {
        // Upwards is positive, at a quarter BPM a pixel: 20 pixels up from 120 gives 125. Below 4
        // pixels nothing is set, as release takes so short a move for a click.
        const auto d = pressPosition.y - event.position.y;
        if (std::abs (d) >= 4.0f)
            hooks.setTempo (tempoAtPress + d * 0.25);
        return;
    }
    // Dragging down lowers the offset, so the rows move along with the pointer.
    if (headerScrollActive)
        return hooks.setRowScroll (headerScrollStartOffset - (event.getPosition().y - headerScrollStartY));
    if (selectionGesture != SelectionGesture::none)
        return dragSelection (event);
    if (dragMode == DragMode::laneVelocity)
    {
        if (! state.areas.velocityLane.isEmpty())
        {
            paintLaneVelocity (lastLaneX, event.position.x, velocityAtLaneY (event.position.y));
            lastLaneX = event.position.x;
        }
        return;
    }
    if (dragHitId < 0)
        return dragDraw (event);
    dragSingleHit (event);
}

// Turns the dragged height into a scale relative to the zoomed base height. With a base of 30, a
// row of 30 dragged down by 15 becomes 45, a scale of 1.5. Heights stay between 8 pixels and the
// larger of four base rows and the lane's height.
void DrumGridGestures::dragLaneResize (const juce::MouseEvent& event)
{
    const auto base = juce::jmax (juce::roundToInt (static_cast<float> (geometry.baseRowHeight()) * state.laneZoom), 1);
    const auto limit = juce::jmax (base * 4, state.areas.lane.getHeight(), 8);
    const auto height = juce::jlimit (8, limit, laneResizeStartHeight + (event.getPosition().y - laneResizeStartY));
    auto scale = static_cast<float> (height) / static_cast<float> (base);
    // Within 2 percent the scale locks to exactly 1, so a row can be brought back to its normal
    // height by hand: at a base of 60, a height of 61 counts as 60.
    if (std::abs (scale - 1.0f) <= 0.02f)
        scale = 1.0f;
    applyLaneScale (laneResizeRow, scale);
    // The other selected rows get the same scale rather than the same change in pixels.
    if (laneResizeAppliesToSelection)
        for (int r = 0; r < geometry.rowCount(); ++r)
            if (selection.isRowSelected (r))
                applyLaneScale (r, scale);
    hooks.rowHeightsChanged();
}

void DrumGridGestures::dragErase (const juce::MouseEvent& event)
{
    walk (lastErasePosition, event.position, [this] (juce::Point<float> p)
          {
              if (const auto row = geometry.rowAtY (juce::roundToInt (p.y)); row >= 0)
                  eraseAt (row, juce::roundToInt (p.x)); });
    lastErasePosition = event.position;
}

// Draws hits along the pointer's path. The pressed cell is drawn first, once the threshold is
// passed, because walk leaves out its starting point.
void DrumGridGestures::dragDraw (const juce::MouseEvent& event)
{
    if (pressLane < 0 || services.sequencerModel == nullptr || event.mods.isRightButtonDown())
        return;
    if (dragMode == DragMode::none)
    {
        if (! pastThreshold (event))
            return;
        dragMode = DragMode::drawNotes;
        drawnHits.clear();
        // Reset so that drawAt does not skip the first cell as one it has just drawn.
        lastDrawnCell = { -1, -1 };
        drawAt (pressLane, pressTick);
        lastDrawPosition = pressPosition;
    }
    if (dragMode != DragMode::drawNotes)
        return;
    walk (lastDrawPosition, event.position, [this] (juce::Point<float> p)
          {
              // In the grid a stroke stays in the row where it began, however far the pointer
              // strays; in the piano roll it follows the pointer's row.
              const auto row = geometry.isPiano() ? geometry.rowAtY (juce::roundToInt (p.y)) : pressLane;
              if (row >= 0)
                  drawAt (row, geometry.snapDown (geometry.xToTick (juce::roundToInt (p.x)))); });
    lastDrawPosition = event.position;
}

void DrumGridGestures::dragSingleHit (const juce::MouseEvent& event)
{
    auto* segment = services.activeSegment();
    if (segment == nullptr)
        return;
    const auto delta = event.position - pressPosition;
    // The kind of drag is chosen once, when the threshold is passed, and then kept for the whole
    // gesture. An armed edge comes first. In the piano roll other drags always move the hit, since
    // vertical movement means pitch there; in the grid a mostly vertical one changes velocity.
    if (dragMode == DragMode::none)
    {
        if (! pastThreshold (event))
            return;
        if (gateEdgeArmed)
            dragMode = DragMode::gateLength;
        else if (trimEdgeArmed)
            dragMode = DragMode::trimStart;
        else if (geometry.isPiano() || std::abs (delta.x) >= std::abs (delta.y))
            dragMode = DragMode::moveHit;
        else
            dragMode = DragMode::hitVelocity;
    }
    const auto stored = segment->getEventById (dragHitId);
    if (! stored.has_value())
        return;
    auto hit = *stored;
    const auto last = juce::jmax (geometry.segmentTicks() - 1, 0);
    const auto x = event.getPosition().x;
    switch (dragMode)
    {
        case DragMode::moveHit:
        {
            auto t = juce::jlimit (0, last, geometry.xToTick (x) - gestureOrigin.grabOffset);
            // Clamped once more after snapping, so that whatever tick the snap returns stays
            // inside the segment.
            hit.tick = juce::jlimit (0, last, geometry.snapNearest (t));
            if (geometry.isPiano())
            {
                const auto base = geometry.basePitch (hit);
                // The hit's row at the press, which clampPianoRow takes as the row to keep. With a
                // base of 0 and an offset of 5 it is row 43; moving to row 40 makes the offset 8.
                const auto startRow = juce::jlimit (0, 87, 48 - juce::roundToInt (base + gestureOrigin.pitchOffset));
                const auto row = geometry.clampPianoRow (geometry.rowAtYClamped (event.getPosition().y), startRow);
                hit.pitchOffset = static_cast<float> (48 - row) - base;
            }
            break;
        }
        case DragMode::hitVelocity:
        {
            // The full velocity range takes one and a half average row heights. A lane 400 high
            // with 16 rows gives 37.5 pixels, so 15 pixels up from 0.5 gives 0.9.
            const auto scale = juce::jmax (static_cast<float> (state.areas.lane.getHeight()) / static_cast<float> (geometry.rowCount()) * 1.5f, 1.0f);
            const auto velocity = juce::jlimit (0.0f, 1.0f, gestureOrigin.velocity - delta.y / scale);
            if (std::abs (velocity - hit.velocity) <= 0.001f)
                return;
            hit.velocity = velocity;
            break;
        }
        case DragMode::gateLength:
        {
            // The end cannot come before the start or go past the segment, so the gate length does
            // not become negative.
            const auto end = juce::jlimit (hit.tick, geometry.segmentTicks(), geometry.snapNearest (geometry.xToTick (x)));
            hit.gateLength = end - hit.tick;
            break;
        }
        case DragMode::trimStart:
        {
            const auto placement = trimStartPlacement (hit, geometry.snapNearest (geometry.xToTick (x)));
            hit.tick = placement.tick;
            hit.gateLength = placement.gateLength;
            hit.startOverride = placement.startOverride;
            break;
        }
        default:
            return;
    }
    // Several pointer moves often land on the same snapped tick; skipping equal hits saves
    // needless updates and notifications.
    if (hit != *stored)
    {
        segment->updateEventById (hit.eventId, hit);
        hitsChanged();
        view.repaint();
    }
}

// Runs the marquee or the group move once the pointer passes the threshold. For a move it finds
// one tick delta and one row delta that fit all the hits, so the group keeps its shape at the
// edges.
void DrumGridGestures::dragSelection (const juce::MouseEvent& event)
{
    if (selectionGesture == SelectionGesture::handled)
        return;
    if (dragMode == DragMode::none)
    {
        if (! pastThreshold (event))
            return;
        dragMode = selectionGesture == SelectionGesture::marqueePending ? DragMode::marquee : DragMode::moveSelection;
    }
    if (dragMode == DragMode::marquee)
        return updateMarquee (event.position);
    if (dragMode != DragMode::moveSelection || moveBefore.empty())
        return;

    const auto last = juce::jmax (geometry.segmentTicks() - 1, 0);
    auto t = juce::jlimit (0, last, geometry.xToTick (event.getPosition().x) - gestureOrigin.grabOffset);
    t = juce::jlimit (0, last, geometry.snapNearest (t));
    // The group's outermost ticks and rows, which limit how far it can move as a whole.
    int smallestTick = std::numeric_limits<int>::max(), largestTick = std::numeric_limits<int>::min();
    int smallestRow = 87, largestRow = 0;
    for (const auto& hit : moveBefore)
    {
        smallestTick = juce::jmin (smallestTick, hit.tick);
        largestTick = juce::jmax (largestTick, hit.tick);
        const auto r = juce::jlimit (0, 87, 48 - juce::roundToInt (geometry.basePitch (hit) + hit.pitchOffset));
        smallestRow = juce::jmin (smallestRow, r);
        largestRow = juce::jmax (largestRow, r);
    }
    // The grabbed hit is the one that snaps; the others keep their distance to it. With hits at
    // 120 and 960 and a last tick of 1919 the delta stays within -120 to 959. The inner bounds of
    // 0 keep the range valid when a hit already lies outside the segment.
    const auto dt = juce::jlimit (juce::jmin (-smallestTick, 0), juce::jmax (last - largestTick, 0), t - gestureOrigin.tick);
    int dr = 0;
    if (geometry.isPiano())
    {
        int lo = 0, hi = 87;
        if (geometry.isPitchWindowActive())
        {
            // The two empty loops find the first and last row of the pitch window, which then
            // bound the group in place of 0 and 87.
            for (lo = 0; lo < 87 && ! geometry.isRowInPitchWindow (lo); ++lo)
            {
            }
            for (hi = 87; hi > 0 && ! geometry.isRowInPitchWindow (hi); --hi)
            {
            }
        }
        dr = juce::jlimit (juce::jmin (lo - smallestRow, 0), juce::jmax (hi - largestRow, 0),
                           geometry.rowAtYClamped (event.getPosition().y) - moveAnchor.row);
    }
    previewSelectionMove (dt, dr);
}

// Writes the group at the given offset from moveBefore, not from its last preview, so rounding
// does not build up and moving back restores the old values. An unchanged delta returns early.
void DrumGridGestures::previewSelectionMove (int tickDelta, int rowDelta)
{
    auto* segment = services.activeSegment();
    if (segment == nullptr || moveDelta == std::make_pair (tickDelta, rowDelta))
        return;
    for (const auto& before : moveBefore)
    {
        auto hit = before;
        hit.tick = before.tick + tickDelta;
        // With no row change the stored pitch stays as it is. Recalculating it would round a
        // fractional pitch to a whole row: an offset of 0.3 on a base of 0 would become 0.
        if (geometry.isPiano() && rowDelta != 0)
        {
            const auto base = geometry.basePitch (before);
            const auto row = juce::jlimit (0, 87, juce::jlimit (0, 87, 48 - juce::roundToInt (base + before.pitchOffset)) + rowDelta);
            hit.pitchOffset = static_cast<float> (48 - row) - base;
        }
        segment->updateEventById (hit.eventId, hit);
    }
    moveDelta = { tickDelta, rowDelta };
    hitsChanged();
    view.repaint();
}

// Rebuilds the marquee and the selection from scratch for pointer position p. As it starts from
// the hits at the press, or from none, a hit the marquee no longer touches is dropped again.
void DrumGridGestures::updateMarquee (juce::Point<float> p)
{
    lastDragPosition = p;
    const auto& laneArea = state.areas.lane;
    const auto lane = laneArea.toFloat();
    // Ties the anchor to the content instead of the screen. After scrolling down by 30 pixels, an
    // anchor pressed at y 200 lies at 170, and it may leave the lane.
    const auto sx = pressPosition.x - static_cast<float> (state.timeScroll - scrollAtPress.x);
    const auto sy = pressPosition.y - static_cast<float> (state.rowScroll - scrollAtPress.y);
    const auto cx = juce::jlimit (lane.getX(), lane.getRight(), p.x);
    const auto cy = juce::jlimit (lane.getY(), lane.getBottom(), p.y);
    // Half a pixel on each side gives even a straight line some area, so it can intersect hits.
    // This unclipped rectangle does the selecting, while the copy clipped to the lane is for
    // display.
    const juce::Rectangle<float> rect (juce::jmin (sx, cx) - 0.5f, juce::jmin (sy, cy) - 0.5f, std::abs (sx - cx) + 1.0f,
                                       std::abs (sy - cy) + 1.0f);
    marqueeRect = rect.getIntersection (lane);

    std::vector<int> ids = marqueeAdditive ? selectionAtPress : std::vector<int>();
    for (const auto& hit : services.segmentHits())
        if (const auto row = geometry.rowForHit (hit); row >= 0)
        {
            const auto box = geometry.hitRect (hit, row);
            if (box.getWidth() > 0.0f && box.getHeight() > 0.0f && box.intersects (rect)
                && std::find (ids.begin(), ids.end(), hit.eventId) == ids.end())
                ids.push_back (hit.eventId);
        }
    selection.setSelectedHits (std::move (ids));
    // The hit list has been replaced, so the primary hit has to be brought in line with it.
    selection.normalizePrimaryHit (selection.getPrimaryHitId());

    if (laneArea.getHeight() > 0)
    {
        selection.setSelectedRowIndexes (marqueeAdditive ? laneSelectionAtPress : std::vector<int>());
        const auto rowScroll = state.rowScroll;
        // Screen positions become offsets in the scrolled row content. With the lane at y 100, a
        // scroll of 30 and a marquee from 150 to 250 the offsets are 80 and 179, the latter less
        // one because the bottom edge is exclusive.
        const auto topOffset = juce::jmax (0, rowScroll + (juce::roundToInt (rect.getY()) - laneArea.getY()));
        const auto bottomOffset = rowScroll + (juce::roundToInt (rect.getBottom()) - laneArea.getY()) - 1;
        // A marquee wholly above the first or below the last row selects no rows; without this
        // test rowAtOffset would be asked about offsets outside them.
        if (bottomOffset >= 0 && topOffset < geometry.rowTop (geometry.rowCount()))
            for (int r = geometry.rowAtOffset (topOffset); r <= geometry.rowAtOffset (bottomOffset); ++r)
                selection.setRowSelected (r, true);
    }
    view.repaint();
}

// Scrolls one step while the marquee's pointer is outside the lane, and returns whether the view
// moved. It uses the last drag position, so repeated calls keep scrolling and selecting while the
// mouse is still.
bool DrumGridGestures::autoscrollMarquee()
{
    if (dragMode != DragMode::marquee || state.areas.lane.isEmpty())
        return false;
    const auto p = lastDragPosition;
    const auto lane = state.areas.lane.toFloat();
    // Pixels per call grow with the distance from the lane: 30 pixels outside gives 12, and 40 is
    // the most.
    const auto speed = [] (float d)
    { return juce::jmin (juce::roundToInt (d / 3.0f) + 2, 40); };
    int dy = 0, dx = 0;
    if (p.y < lane.getY())
        dy = -speed (lane.getY() - p.y);
    else if (p.y > lane.getBottom())
        dy = speed (p.y - lane.getBottom());
    if (p.x < lane.getX())
        dx = -speed (lane.getX() - p.x);
    else if (p.x > lane.getRight())
        dx = speed (p.x - lane.getRight());
    const auto oldScroll = std::make_pair (state.timeScroll, state.rowScroll);
    if (dy != 0 && geometry.maxRowScroll() > 0)
        hooks.setRowScroll (state.rowScroll + dy);
    if (dx != 0 && geometry.contentWidth() > geometry.visibleWidth())
        hooks.setTimeScroll (state.timeScroll + dx);
    // The scroll is compared afterwards because the hooks decide what is applied; at the end of
    // the range nothing changes and the caller learns it.
    if (oldScroll == std::make_pair (state.timeScroll, state.rowScroll))
        return false;
    updateMarquee (lastDragPosition);
    return true;
}

//==============================================================================
float DrumGridGestures::velocityAtLaneY (float y) const
{
    const auto& lane = state.areas.velocityLane;
    return juce::jlimit (0.0f, 1.0f, 1.0f - (y - static_cast<float> (lane.getY())) / static_cast<float> (juce::jmax (lane.getHeight(), 1)));
}

// Gives one value to the current pad's hits between x0 and x1, widened by the same tolerance as
// the press. Passing the previous and the present x covers hits that a fast drag jumped over; they
// get the latest value, with no slope between the two points.
void DrumGridGestures::paintLaneVelocity (float x0, float x1, float value)
{
    auto* segment = services.activeSegment();
    if (segment == nullptr)
        return;
    const auto& lane = state.areas.lane;
    const auto tol = static_cast<float> (juce::jmax (geometry.laneDivisionWidth() / 2.0, 12.0));
    const auto lo = juce::jmin (x0, x1) - tol;
    const auto hi = juce::jmax (x0, x1) + tol;
    const auto pad = geometry.currentPad();
    bool changed = false;
    for (const auto& hit : services.segmentHits())
    {
        if (hit.eventPad != pad)
            continue;
        const auto hx = geometry.tickToX (hit.tick);
        if (hx < static_cast<float> (lane.getX()) || hx >= static_cast<float> (lane.getRight()) || hx < lo || hx > hi)
            continue;
        // Keeps a hit's first copy alone, taken before its first change, so painting over it again
        // does not lose the velocity it had before the gesture.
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
        hitsChanged();
        view.repaint();
    }
}

//==============================================================================
void DrumGridGestures::release (const juce::MouseEvent& event)
{
    if (laneResizeRow >= 0)
    {
        // The heights were applied during the drag, so there is nothing left to commit.
        laneResizeRow = -1;
        laneResizeAppliesToSelection = false;
        view.repaint();
        return;
    }
    if (eraseActive)
    {
        eraseActive = false;
        if (! erasedHits.empty())
        {
            // The command does the removal, so that its undo knows each hit's place.
            if (auto* segment = services.activeSegment())
                restoreErasedHits (*segment);
            edits.performEdit (SequenceEditCommand::createErase (services.sequencerModel, services.activeSegmentIndex(), erasedHits), "Erase");
            services.say ("Erase");
        }
        erasedHits.clear();
        erasedAt.clear();
        dragHitId = pressLane = -1;
        view.repaint();
        return;
    }
    if (tempoDragActive)
    {
        tempoDragActive = false;
        // Up to 3 pixels counts as a click, which opens the editor; from there on the drag has set
        // the tempo already.
        if (roundedDistance (pressPosition, event.position) <= 3)
            hooks.openTempoEditor();
        return;
    }
    if (headerScrollActive)
    {
        headerScrollActive = false;
        if (isClick (event) && ! event.mods.isRightButtonDown() && pendingHeaderLane >= 0)
            selection.selectRow (pendingHeaderLane, pendingHeaderMods);
        pendingHeaderLane = -1;
        return;
    }
    if (services.sequencerModel == nullptr)
    {
        resetGesture();
        return;
    }
    if (selectionGesture != SelectionGesture::none)
    {
        releaseSelection();
    }
    else if (dragMode == DragMode::laneVelocity)
    {
        releaseVelocityLane (isClick (event));
    }
    else if (dragHitId < 0)
    {
        releaseCell();
    }
    else if (dragMode == DragMode::none && graceStep >= 0)
    {
        // A click beside a hit, on a free step: it adds there.
        pressTick = graceStep;
        dragHitId = -1;
        releaseCell();
    }
    else if (dragMode == DragMode::none)
    {
        // A click right on a hit changes no data and just makes it the primary hit.
        selection.setPrimaryHit (dragHitId);
    }
    else
    {
        commitSingleHit();
    }
    dragMode = DragMode::none;
    gateEdgeArmed = trimEdgeArmed = false;
    dragHitId = pressLane = -1;
    graceStep = -1;
    view.repaint();
}

// Ends a press that began on free space: a stroke becomes one command, and a click selects the hit
// in that place or adds one.
void DrumGridGestures::releaseCell()
{
    auto* padManager = services.padManager;
    const auto piano = geometry.isPiano();
    if (dragMode == DragMode::drawNotes && ! drawnHits.empty())
    {
        // The previewed hits are taken out first because the command adds them itself; left in,
        // they would be there twice.
        if (auto* segment = services.activeSegment())
            for (const auto& hit : drawnHits)
                segment->removeEventById (hit.eventId);
        const auto firstPad = drawnHits.front().eventPad;
        edits.performEdit (SequenceEditCommand::createDrawNotes (services.sequencerModel, services.activeSegmentIndex(), drawnHits), "Draw Notes");
        services.say ("Draw Notes");
        if (! piano && padManager != nullptr)
            padManager->selectPad (firstPad);
        selection.setPrimaryHit (-1);
    }
    else if (dragMode == DragMode::none && pressLane >= 0)
    {
        if (const auto found = geometry.hitInPlace (pressLane, pressTick); found >= 0)
        {
            selection.setPrimaryHit (found);
        }
        else if (const auto id = edits.addHitAt (pressLane, pressTick); id >= 0)
        {
            if (! piano && padManager != nullptr)
                padManager->selectPad (geometry.padForRow (pressLane));
            selection.setPrimaryHit (id);
        }
    }
    drawnHits.clear();
    lastDrawnCell = { -1, -1 };
}

// The segment already holds the dragged values, so the old hit is rebuilt from the current one by
// putting back the fields this kind of drag can change. When nothing differs in the end no command
// is made, and a drag back to the start leaves no undo step.
void DrumGridGestures::commitSingleHit()
{
    const auto current = services.findHit (dragHitId);
    if (! current.has_value())
        return;
    auto old = *current;
    auto* sequencer = services.sequencerModel;
    const auto segment = services.activeSegmentIndex();
    const auto commit = [&] (Kind kind, const juce::String& label)
    { edits.performEdit (SequenceEditCommand::createSingle (kind, sequencer, segment, old, *current), label); };
    switch (dragMode)
    {
        case DragMode::moveHit:
            old.tick = gestureOrigin.tick;
            old.pitchOffset = gestureOrigin.pitchOffset;
            // Pitch decides the kind: a move that changes both row and tick is one pitch command,
            // whose old and new hits carry both changes.
            if (old.pitchOffset != current->pitchOffset)
            {
                commit (Kind::setPitch, "Set Pitch");
                services.say ("Set Pitch");
            }
            else if (old.tick != current->tick)
            {
                commit (Kind::moveHit, SequenceEditCommand::labelFor (Kind::moveHit));
            }
            break;
        case DragMode::hitVelocity:
            old.velocity = gestureOrigin.velocity;
            if (std::abs (old.velocity - current->velocity) > 0.001f)
                commit (Kind::setVelocity, "Set Velocity");
            break;
        case DragMode::gateLength:
            old.gateLength = gestureOrigin.gateLength;
            if (old.gateLength != current->gateLength)
            {
                commit (Kind::setGateLength, "Set Gate Length");
                services.say ("Set Gate Length");
            }
            break;
        case DragMode::trimStart:
            old.tick = gestureOrigin.tick;
            old.gateLength = gestureOrigin.gateLength;
            old.startOverride = gestureOrigin.startOverride;
            if (old != *current)
            {
                commit (Kind::trimEventStart, "Trim Event Start");
                services.say ("Trim Event Start");
            }
            break;
        default:
            break;
    }
}

// Ends a marquee, a group move or a click that did not become either, then clears the state of the
// selection gesture. The marquee's selection was made while dragging, so it is not repeated here.
void DrumGridGestures::releaseSelection()
{
    const auto pressedHit = dragHitId;
    // A click on free space clears the selected hits, unless the marquee was an additive one.
    if (selectionGesture == SelectionGesture::marqueePending && dragMode == DragMode::none && ! marqueeAdditive)
        selection.clearHits();
    // Autoscrolling moves by single pixels, so the piano roll is brought back to whole rows: with
    // rows 20 high, a scroll of 47 becomes 40.
    if (dragMode == DragMode::marquee && geometry.isPiano() && ! geometry.hasCustomRowHeights())
    {
        const auto h = juce::jmax (geometry.baseRowHeight(), 1);
        hooks.setRowScroll (h * juce::roundToInt (static_cast<double> (state.rowScroll) / h));
    }
    if (dragMode == DragMode::moveSelection && moveDelta != std::make_pair (0, 0))
    {
        SequenceEditCommand::Hits before, after;
        // A hit that no longer exists is left out of both lists, so the old and new hits stay
        // paired by position.
        for (const auto& copy : moveBefore)
            if (const auto now = services.findHit (copy.eventId))
            {
                before.push_back (copy);
                after.push_back (*now);
            }
        edits.performEdit (SequenceEditCommand::createWithLists (Kind::moveHit, services.sequencerModel, services.activeSegmentIndex(),
                                                                 std::move (before), std::move (after)),
                           "Move Hit");
        services.say ("Move Hit");
    }
    // Pressing a selected hit without dragging reduces the selection to that hit. This waits for
    // the release because at the press it could still have been the start of a group move.
    if (selectionGesture == SelectionGesture::movePending && dragMode == DragMode::none && pressedHit >= 0)
    {
        if (! selection.isSelectMode())
        {
            selection.clearHits();
            selection.setPrimaryHit (pressedHit);
        }
        else
        {
            selection.setSelectedHits ({ pressedHit });
            selection.normalizePrimaryHit (pressedHit);
        }
    }
    if (geometry.isPiano() && selectionGesture == SelectionGesture::movePending && geometry.currentPad() != moveAnchor.pad)
        selection.clearHits();
    selectionGesture = SelectionGesture::none;
    dragMode = DragMode::none;
    marqueeRect = {};
    selectionAtPress.clear();
    moveBefore.clear();
    moveDelta = { 0, 0 };
}

// Makes one command of the hits whose velocity really changed. The copies also include hits that
// were passed over without a change, or brought back to their old value, and those are filtered
// out here.
void DrumGridGestures::releaseVelocityLane (bool click)
{
    SequenceEditCommand::Hits before, after;
    for (const auto& copy : laneVelocityBefore)
        if (const auto now = services.findHit (copy.eventId); now.has_value() && std::abs (now->velocity - copy.velocity) > 0.001f)
        {
            before.push_back (copy);
            after.push_back (*now);
        }
    if (! before.empty())
    {
        edits.performEdit (SequenceEditCommand::createVelocityEdit (services.sequencerModel, services.activeSegmentIndex(), std::move (before),
                                                                    std::move (after)),
                           "Set Velocity");
        services.say ("Set Velocity");
    }
    laneVelocityBefore.clear();
    if (click && dragHitId >= 0)
    {
        selection.setPrimaryHit (dragHitId);
        if (selection.isSelectMode())
            selection.setSelectedHits ({ dragHitId });
    }
}

//==============================================================================
bool DrumGridGestures::resetLaneHeightAt (juce::Point<int> point)
{
    const auto row = geometry.laneDividerAt (point.x, point.y);
    if (row < 0)
        return false;
    const auto alsoSelected = selection.isRowSelected (row);
    applyLaneScale (row, 1.0f);
    if (alsoSelected)
        for (int r = 0; r < geometry.rowCount(); ++r)
            if (selection.isRowSelected (r))
                applyLaneScale (r, 1.0f);
    hooks.rowHeightsChanged();
    return true;
}

void DrumGridGestures::wheel (const juce::MouseEvent& event, const juce::MouseWheelDetails& details)
{
    const auto point = event.getPosition();
    const auto delta = details.deltaY;
    const auto& areas = state.areas;
    if (areas.tempo.contains (point))
    {
        // One step a wheel event, whatever its size; just the direction counts.
        if (delta != 0.0f)
            hooks.setTempo (services.currentTempo() + (delta > 0.0f ? 0.25 : -0.25));
        return;
    }
    // One rectangle spans the row headers and the lane. While the rows can scroll, the wheel over
    // them scrolls and does not reach the velocity edit further down.
    if (geometry.maxRowScroll() > 0
        && juce::Rectangle<int>::leftTopRightBottom (areas.rowHeader.getX(), areas.lane.getY(), areas.lane.getRight(), areas.lane.getBottom()).contains (point))
    {
        if (delta == 0.0f)
            return;
        const auto dir = delta > 0.0f ? 1 : -1;
        if (geometry.isPiano() && ! geometry.hasCustomRowHeights())
        {
            const auto h = juce::jmax (geometry.baseRowHeight(), 1);
            // Rounds to a whole row before moving by one, so rows stay aligned: with rows 20 high
            // and a scroll of 47, one step down gives 60.
            hooks.setRowScroll ((juce::roundToInt (static_cast<double> (state.rowScroll) / h) - dir) * h);
        }
        else
        {
            const auto b = juce::roundToInt (static_cast<float> (geometry.baseRowHeight()) * state.laneZoom);
            // Rows of different heights have no common grid, so the grid scrolls by half a base
            // row: a height of 30 at zoom 1.5 is 45, which gives 22 pixels.
            hooks.setRowScroll (state.rowScroll - dir * juce::jmax (b / 2, 1));
        }
        // The content has moved under a resting pointer, so the marquee must be calculated again.
        if (dragMode == DragMode::marquee)
            updateMarquee (lastDragPosition);
        return;
    }
    if (geometry.isPiano() || services.sequencerModel == nullptr)
        return;
    const auto row = geometry.rowAtY (point.y);
    if (row < 0)
        return;
    const auto hit = services.findHit (hitAtRowX (row, point.x));
    if (! hit.has_value())
        return;
    auto changed = *hit;
    // Half the wheel delta is added: 0.2 raises the velocity by 0.1. At the limits, or with a
    // delta of 0, nothing changes and no undo step is made.
    changed.velocity = juce::jlimit (0.0f, 1.0f, hit->velocity + delta * 0.5f);
    if (std::abs (changed.velocity - hit->velocity) < 0.001f)
        return;
    edits.performEdit (SequenceEditCommand::createSingle (Kind::setVelocity, services.sequencerModel, services.activeSegmentIndex(), *hit, changed),
                       "Set Velocity");
}

//==============================================================================
void DrumGridGestures::resetGesture()
{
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

// Undoes the previews by writing the saved state back, with no command and so no undo step.
// Selection, scroll, tempo and row heights keep what the gesture made of them.
void DrumGridGestures::cancel()
{
    if (auto* segment = services.activeSegment())
    {
        bool changed = false;
        // Puts back just the fields this kind of drag can change. Drawn notes and painted
        // velocities are excluded because they are restored from their own lists below.
        if (dragHitId >= 0 && dragMode != DragMode::none && dragMode != DragMode::laneVelocity && dragMode != DragMode::drawNotes)
            if (auto hit = segment->getEventById (dragHitId))
            {
                switch (dragMode)
                {
                    case DragMode::moveHit:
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
        if (changed)
            services.notifyHitsChanged();
    }
    resetGesture();
}
} // namespace tulo
