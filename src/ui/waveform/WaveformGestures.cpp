/*
 * Turns presses, drags and releases on the waveform into edits of a pad's start and end points,
 * its regions and its loop point. A press picks the kind of gesture and stores the values from
 * before it; each drag writes straight to the pad, so the change shows while it is made; the
 * release works out the final range and hands the editor one undoable command. Cancelling writes
 * the stored values back. dragPad remembers the pad that was pressed, and a gesture makes no edit
 * once another pad is selected. The primary button handles the loop point, selection and existing
 * regions, the secondary one draws new regions.
 */
#include "WaveformGestures.h"

#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/waveform/RegionCommand.h"
#include "ui/waveform/TrimCommand.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    juce::String chopLabel (int number) { return "Chop " + juce::String (number); }
} // namespace

WaveformGestures::WaveformGestures (Editor& owner, const juce::Component& canvasView, const WaveformViewRange& viewRange) noexcept
    : editor (owner), canvas (canvasView), view (viewRange)
{
}

// Picks the lowest of the eight colours that no region uses: with 0, 1 and 3 taken it gives 2.
// Colour indices outside 0 to 7 are ignored, and with all eight taken the last one is shared.
int WaveformGestures::nextFreeColour (const PadParameters& params)
{
    std::array<bool, 8> used {};
    for (const auto& region : params.getRegions())
        if (region.colorIndex >= 0 && region.colorIndex < 8)
            used[static_cast<size_t> (region.colorIndex)] = true;
    for (int i = 0; i < 8; ++i)
        if (! used[static_cast<size_t> (i)])
            return i;
    return 7;
}

// For a multi bank the pad index is split by padsPerBank into quotient and remainder, which
// selects the other constructor. The caller takes over the new command.
juce::UndoableAction* WaveformGestures::makeLoopCommand (IPadManager* pads, int pad, bool multi, const TruncationValues& before, const TruncationValues& after)
{
    return multi ? new TruncateCommand (pads, pad / padsPerBank, pad % padsPerBank, before, after) : new TruncateCommand (pads, pad, before, after);
}

juce::int64 WaveformGestures::pointerSample (double x) const
{
    return view.sampleAtX (x, canvas.getWidth());
}

int WaveformGestures::selectedPad() const
{
    const auto* pads = editor.gesturePads();
    return pads != nullptr ? pads->getSelectedPad() : -1;
}

// Looked up anew on each call, so no pointer to a pad's parameters is held between events. Region
// edits use this, while points and loop go through the editor's pointParamsFor.
PadParameters* WaveformGestures::dragParams() const
{
    auto* pads = editor.gesturePads();
    return pads != nullptr ? pads->getPadParametersByIndex (dragPad) : nullptr;
}

// Regions are stored as fractions of the sample. Converted to whole samples they can be
// hit-tested, and compared without small rounding differences counting as a change.
std::vector<waveformEdit::SampleRange> WaveformGestures::rangesOf (const std::vector<PadRegion>& regions) const
{
    std::vector<waveformEdit::SampleRange> ranges;
    for (const auto& region : regions)
        ranges.push_back ({ toSample (region.start), toSample (region.end) });
    return ranges;
}

// Drops a running gesture without writing anything back to the pad; the cancel methods are the
// ones that restore the old values.
void WaveformGestures::forget() noexcept
{
    selectionDragMode = regionDragMode = 0;
    regionDrawing = loopDragActive = false;
    dragPad = -1;
}

waveformEdit::SampleRange WaveformGestures::draggedRegion (int mode, juce::int64 pointer, const PadRegion& current) const
{
    const auto length = editor.shownLength();
    if (mode != waveformEdit::RegionHit::inside)
        return waveformEdit::dragRegionEdge (mode, pointer, { toSample (current.start), toSample (current.end) }, length);
    // A moved region keeps the length it had when the press began.
    const auto& original = regionsBeforeGesture[static_cast<size_t> (regionDragIndex)];
    // The offset is the whole way from the press, so it must be added to the original range. A
    // region of 100 to 200 pressed at 150 is moved by 30 when the pointer is at 180 and by 40 at
    // 190; adding those to the current range would sum them up.
    return waveformEdit::moveRegion (toSample (original.start), toSample (original.end), pointer - regionDragAnchor, length);
}

//==============================================================================
void WaveformGestures::beginRegionDrag (int pad, int index, int mode, juce::int64 pointer, const PadParameters& params, const PadPoints& points)
{
    // Both regions and points are stored, because moving or resizing the selected region also
    // changes the pad's start and end.
    dragPad = pad;
    regionDragIndex = index;
    regionDragMode = mode;
    regionDragAnchor = pointer;
    regionDragMoved = false;
    regionsBeforeGesture = params.getRegions();
    pointsBeforeGesture = points;
}

// The caller captures the points before it changes anything, since undo, cancel and a plain click
// all go back to them.
void WaveformGestures::beginSelectionDrag (int pad, int mode, bool multi, juce::int64 pointer, const PadPoints& points)
{
    dragOnMultiMode = multi;
    selectionDragMode = mode;
    dragPad = pad;
    selectionAnchor = pointer;
    selectionMoved = false;
    pointsBeforeSelection = points;
}

// The order of the tests decides who gets the press: loop mode first, then moving the selection,
// then a region, and last a handle or a new selection.
void WaveformGestures::primaryDown (double x)
{
    const auto pad = selectedPad();
    const auto length = editor.shownLength();
    if (editor.isQuestionOpen() || ! validPad (pad) || ! editor.hasShownSample() || length <= 0)
        return;
    if (editor.isSetLoopMode())
    {
        beginLoopDrag (x);
        return;
    }
    const auto pointer = pointerSample (x);
    const auto multi = editor.isMultiBank (pad);
    auto* params = editor.pointParamsFor (pad);
    const auto points = capturePadPoints (*params);
    const auto s = toSample (points.startPoint);
    const auto e = toSample (points.endPoint);
    const auto width = canvas.getWidth();
    const auto handle = waveformEdit::hitTestSelectionHandles (x, view, width, s, e);

    if (editor.isMoveMode() && editor.hasSelection())
    {
        // Under 24 pixels the two handles crowd the space between them, so there a press strictly
        // between start and end moves the selection even if it hits a handle. In a wider selection
        // the handles win.
        const auto narrow = view.xOfSample (e, width) - view.xOfSample (s, width) < 24.0;
        const auto inside = (handle == waveformEdit::noHandle && s <= pointer && pointer <= e) || (narrow && s < pointer && pointer < e);
        if (inside)
        {
            // Inside the selection that is the selected region, the region moves with it.
            const auto regions = rangesOf (params->getRegions());
            const auto selected = editor.getSelectedRegion();
            // The region goes along only if it matches the selection to the sample; otherwise the
            // selection moves alone and the region stays.
            if (! multi && selected >= 0 && selected < static_cast<int> (regions.size()) && regions[static_cast<size_t> (selected)] == waveformEdit::SampleRange { s, e })
                beginRegionDrag (pad, selected, waveformEdit::RegionHit::inside, pointer, *params, points);
            else
                beginSelectionDrag (pad, waveformEdit::dragMoveSelection, false, pointer, points);
            return;
        }
    }
    if (! multi)
    {
        const auto hit = waveformEdit::hitTestRegions (x, view, width, rangesOf (params->getRegions()));
        if (hit.kind != waveformEdit::RegionHit::none)
        {
            // The gesture starts before the region is selected and is given the points read above,
            // so undo and cancel return to the selection from before the press.
            beginRegionDrag (pad, hit.index, hit.kind, pointer, *params, points);
            editor.selectRegion (hit.index);
            return;
        }
    }
    beginSelectionDrag (pad, handle, multi, pointer, points);
}

void WaveformGestures::primaryDrag (double x)
{
    const auto pad = selectedPad();
    const auto length = editor.shownLength();
    if (loopDragActive)
    {
        auto* params = editor.pointParamsFor (dragPad);
        if (pad != dragPad || params == nullptr)
        {
            loopDragActive = false;
            return;
        }
        // Only the loop point follows the pointer here; the two loop faders are worked out on
        // release. A result of -1 means the play range has no room for a loop point, and nothing
        // is written.
        const auto p = clampLoopPosition (*params, pointerSample (x));
        if (p >= 0)
            params->setLoopPoint (toFraction (p));
        editor.showLoopMarker();
        return;
    }
    if (regionDragMode != 0)
    {
        auto* params = dragParams();
        if (pad != dragPad || params == nullptr || length <= 0 || regionDragIndex >= params->getNumRegions())
            return;
        const auto pointer = pointerSample (x);
        // Movement is judged in samples, not pixels: a pointer that stays on the same sample still
        // counts as a click. Once set, the flag stays set even if the pointer returns.
        if (pointer != regionDragAnchor)
            regionDragMoved = true;
        // The region is copied, changed and written back whole, which keeps its colour and label.
        auto region = params->getRegion (regionDragIndex);
        const auto range = draggedRegion (regionDragMode, pointer, region);
        region.start = toFraction (range.start);
        region.end = toFraction (range.end);
        params->setRegion (regionDragIndex, region);
        editor.pushRegionsToDisplay();
        // While the selected region moves, only the selection on screen goes with it; the pad's
        // start and end are written on release.
        if (regionDragMode == waveformEdit::RegionHit::inside && regionDragIndex == editor.getSelectedRegion())
            editor.showSelection (range.start, range.end);
        return;
    }
    if (selectionDragMode == 0)
        return;
    auto* params = editor.pointParamsFor (dragPad);
    if (pad != dragPad || params == nullptr || ! editor.hasShownSample())
    {
        selectionDragMode = 0;
        return;
    }
    const auto pointer = pointerSample (x);
    if (pointer != selectionAnchor)
        selectionMoved = true;
    // A move starts from the points at the press, as its offset is counted from there. The other
    // modes work on the points as the last drag left them.
    const auto points = selectionDragMode == waveformEdit::dragMoveSelection ? pointsBeforeSelection : capturePadPoints (*params);
    const auto range = waveformEdit::resolveHandleDrag (selectionDragMode, pointer, selectionAnchor, toSample (points.startPoint), toSample (points.endPoint), length);
    params->setStartPoint (toFraction (range.start));
    params->setEndPoint (toFraction (range.end));
    editor.showSelection (range.start, range.end);
}

// The state after the edit is read from the pad, so the caller must have written the new points
// before calling this.
void WaveformGestures::performTrim (PadParameters& params, const PadPoints& before, const juce::String& label)
{
    auto* pads = editor.gesturePads();
    const auto after = capturePadPoints (params);
    auto* command = dragOnMultiMode ? new TrimCommand (pads, dragPad / padsPerBank, dragPad % padsPerBank, before, after) : new TrimCommand (pads, dragPad, before, after);
    editor.performEdit (command, label);
}

void WaveformGestures::primaryUp (double x)
{
    if (loopDragActive)
    {
        endLoopDrag (x);
        return;
    }
    if (regionDragMode != 0)
    {
        endRegionGesture (x);
        return;
    }
    // The mode is cleared before any of the early returns, so the gesture is over whichever way
    // this ends.
    const auto mode = std::exchange (selectionDragMode, 0);
    const auto pad = selectedPad();
    const auto length = editor.shownLength();
    auto* params = editor.pointParamsFor (dragPad);
    if (mode == 0 || pad != dragPad || params == nullptr || ! editor.hasShownSample())
        return;

    if (selectionMoved)
    {
        const auto pointer = pointerSample (x);
        const auto startBefore = toSample (pointsBeforeSelection.startPoint);
        const auto endBefore = toSample (pointsBeforeSelection.endPoint);
        const auto current = mode == waveformEdit::dragMoveSelection ? pointsBeforeSelection : capturePadPoints (*params);
        auto range = waveformEdit::resolveHandleDrag (mode, pointer, selectionAnchor, toSample (current.startPoint), toSample (current.endPoint), length);
        // Moving is not snapped, because shifting the ends to zero crossings would change the
        // selection's length. With no snap source the range stays as dragged.
        if (mode != waveformEdit::dragMoveSelection)
            if (const auto* snap = editor.snapSource (pad))
                range = waveformEdit::snapSelectionToZeroCrossings (*snap, editor.shownRate(), mode, range, length);
        // Dragged away and back to the same samples: the stored fractions are restored exactly and
        // no undo step is made.
        if (range.start == startBefore && range.end == endBefore)
        {
            applyPadPoints (*params, pointsBeforeSelection);
            editor.syncSelectionFromPad();
            return;
        }
        editor.setPointsFromRange (*params, range.start, range.end);
        static const char* const labels[] = { "", "Trim Start", "Trim End", "Set Region", "Move Selection" };
        // The mode indexes the label table; the clamp keeps the index off the empty first entry
        // and within the array.
        performTrim (*params, pointsBeforeSelection, labels[std::clamp (mode, 1, 4)]);
        editor.syncSelectionFromPad();
        return;
    }

    // A click: the points stay, and a region under it is selected.
    applyPadPoints (*params, pointsBeforeSelection);
    // From here on the release is a click. In a move gesture it changes nothing more, and in a
    // multi bank it only drops the region selection.
    editor.syncSelectionFromPad();
    if (mode == waveformEdit::dragMoveSelection)
        return;
    if (dragOnMultiMode)
    {
        editor.selectRegion (-1);
        return;
    }
    const auto hit = waveformEdit::hitTestRegions (x, view, canvas.getWidth(), rangesOf (params->getRegions()));
    editor.selectRegion (hit.kind != waveformEdit::RegionHit::none ? hit.index : -1);
    if (mode == waveformEdit::dragNewSelection && hit.kind == waveformEdit::RegionHit::none)
    {
        // A click on empty waveform clears the selection, but it makes an undo step only if there
        // was something narrower than the full range to clear.
        if (! editor.isFullRange (pad))
        {
            const auto before = capturePadPoints (*params);
            editor.applyDefaultPoints (*params, length);
            performTrim (*params, before, "Clear Selection");
            editor.syncSelectionFromPad();
        }
        // The length itself is allowed, so a click at the far right sets the insert point after
        // the last sample.
        editor.setInsertPoint (std::clamp<juce::int64> (selectionAnchor, 0, length));
    }
}

// All three can be called without asking which gesture runs, as each does nothing when its own is
// idle. The middle one also ends a region being drawn with the secondary button.
void WaveformGestures::primaryCancel()
{
    cancelLoopDrag();
    cancelRegionGesture();
    cancelSelectionGesture();
}

void WaveformGestures::cancelSelectionGesture()
{
    // The points are put back only while the pressed pad is still selected; the selection on
    // screen is refreshed either way.
    if (std::exchange (selectionDragMode, 0) == 0)
        return;
    if (selectedPad() == dragPad)
        if (auto* params = editor.pointParamsFor (dragPad))
            applyPadPoints (*params, pointsBeforeSelection);
    editor.syncSelectionFromPad();
}

//==============================================================================
void WaveformGestures::cancelRegionGesture()
{
    // Serves both a region being drawn and one being dragged. The flags are read before they are
    // cleared, because the two are undone differently below.
    const auto wasDrawing = regionDrawing;
    const auto wasDragging = regionDragMode != 0;
    regionDragMode = 0;
    regionDrawing = false;
    if (! (wasDrawing || wasDragging) || editor.gesturePads() == nullptr || selectedPad() != dragPad)
        return;
    auto* params = dragParams();
    if (params == nullptr)
        return;
    params->setRegions (regionsBeforeGesture);
    // Drawing does not touch the pad's start and end until release, so restoring the region list,
    // which drops the new region, is enough.
    if (wasDrawing)
    {
        editor.markSelectedRegion (-1);
        editor.pushRegionsToDisplay();
        return;
    }
    // The press selected a region and may have changed the points with it. They are restored
    // first, so that the region marked next is matched against the old selection.
    applyPadPoints (*params, pointsBeforeGesture);
    editor.markSelectedRegion (editor.findRegionMatchingPoints());
    editor.syncSelectionFromPad();
    editor.pushRegionsToDisplay();
}

void WaveformGestures::endRegionGesture (double x)
{
    const auto mode = std::exchange (regionDragMode, 0);
    if (editor.gesturePads() == nullptr || selectedPad() != dragPad)
        return;
    auto* params = dragParams();
    if (params == nullptr)
        return;
    // A press without movement is only a click: the regions are put back as they were, no step is
    // made, and the region selected by the press stays selected.
    if (! regionDragMoved || regionDragIndex < 0 || regionDragIndex >= params->getNumRegions())
    {
        params->setRegions (regionsBeforeGesture);
        editor.pushRegionsToDisplay();
        return;
    }
    const auto pointer = pointerSample (x);
    auto current = params->getRegion (regionDragIndex);
    // The edge or the whole region is worked out once more for the release position and only then
    // snapped; during the drag it follows the pointer freely.
    const auto range = editor.snapRegionRange (draggedRegion (mode, pointer, current), mode);
    current.start = toFraction (range.start);
    current.end = toFraction (range.end);
    params->setRegion (regionDragIndex, current);

    // Compared in whole samples. If snapping or the way back led to the old place, the original
    // fractions are restored and no undo step is made.
    if (rangesOf (params->getRegions()) == rangesOf (regionsBeforeGesture))
    {
        params->setRegions (regionsBeforeGesture);
        editor.pushRegionsToDisplay();
        return;
    }
    // The selection follows its region. The points must be written before the command is built,
    // since it reads them as the state after the edit.
    if (const auto selected = editor.getSelectedRegion(); selected >= 0 && selected < params->getNumRegions())
    {
        const auto region = params->getRegion (selected);
        editor.setPointsFromRange (*params, toSample (region.start), toSample (region.end));
        editor.syncSelectionFromPad();
    }
    editor.performEdit (new RegionCommand (editor.gesturePads(), dragPad, regionsBeforeGesture, params->getRegions(), pointsBeforeGesture, capturePadPoints (*params)),
                        mode == waveformEdit::RegionHit::inside ? "Move Region" : "Resize Region");
    editor.pushRegionsToDisplay();
}

void WaveformGestures::secondaryDown (double x)
{
    const auto pad = selectedPad();
    auto* pads = editor.gesturePads();
    auto* params = pads != nullptr && validPad (pad) ? pads->getPadParametersByIndex (pad) : nullptr;
    const auto length = editor.shownLength();
    // A pad holds at most eight regions, as many as there are colours. Regions are not drawn in a
    // multi bank, in loop mode or while a question is open.
    if (params == nullptr || editor.isQuestionOpen() || editor.isSetLoopMode() || ! editor.hasShownSample() || length <= 1 || params->getNumRegions() >= 8
        || editor.isMultiBank (pad))
        return;
    dragPad = pad;
    regionDragAnchor = pointerSample (x);
    regionDragMoved = false;
    regionsBeforeGesture = params->getRegions();
    pointsBeforeGesture = capturePadPoints (*params);
    // Both ends are the pressed position, so the region starts at the smallest size
    // regionFromPoints gives. It is added at once so that it shows from the press on.
    const auto range = waveformEdit::regionFromPoints (regionDragAnchor, regionDragAnchor, length);
    PadRegion region;
    region.start = toFraction (range.start);
    region.end = toFraction (range.end);
    region.colorIndex = nextFreeColour (*params);
    // Numbered by count: with three regions present the new one becomes "Chop 4".
    region.label = chopLabel (static_cast<int> (regionsBeforeGesture.size()) + 1);
    const auto index = params->addRegion (region);
    // regionDrawing is still false here, so the drag and release that follow a failed add are
    // ignored.
    if (index < 0)
        return;
    regionDrawing = true;
    regionDragIndex = index;
    editor.markSelectedRegion (index);
    editor.pushRegionsToDisplay();
    editor.repaintEditor();
}

void WaveformGestures::secondaryDrag (double x)
{
    if (! regionDrawing || editor.gesturePads() == nullptr || selectedPad() != dragPad)
        return;
    auto* params = dragParams();
    if (params == nullptr || regionDragIndex >= params->getNumRegions())
        return;
    const auto pointer = pointerSample (x);
    if (pointer != regionDragAnchor)
        regionDragMoved = true;
    // The pressed position stays fixed and the region is rebuilt between it and the pointer on
    // each drag.
    const auto range = waveformEdit::regionFromPoints (regionDragAnchor, pointer, editor.shownLength());
    auto region = params->getRegion (regionDragIndex);
    region.start = toFraction (range.start);
    region.end = toFraction (range.end);
    params->setRegion (regionDragIndex, region);
    editor.pushRegionsToDisplay();
}

void WaveformGestures::secondaryUp (double x)
{
    if (! std::exchange (regionDrawing, false))
        return;
    if (editor.gesturePads() == nullptr || selectedPad() != dragPad)
        return;
    auto* params = dragParams();
    if (params == nullptr)
        return;
    // A click without movement takes the region added by the press away again, leaving no undo
    // step.
    if (! regionDragMoved || regionDragIndex >= params->getNumRegions())
    {
        params->setRegions (regionsBeforeGesture);
        editor.markSelectedRegion (-1);
        editor.pushRegionsToDisplay();
        editor.updateRegionNameEditor();
        editor.repaintEditor();
        return;
    }
    const auto range = editor.snapRegionRange (waveformEdit::regionFromPoints (regionDragAnchor, pointerSample (x), editor.shownLength()), 0);
    auto region = params->getRegion (regionDragIndex);
    region.start = toFraction (range.start);
    region.end = toFraction (range.end);
    params->setRegion (regionDragIndex, region);
    // The new region also becomes the selection. Points and region are both in place before the
    // command captures them, so one undo takes back the two together.
    editor.markSelectedRegion (regionDragIndex);
    editor.setPointsFromRange (*params, range.start, range.end);
    editor.syncSelectionFromPad();
    editor.performEdit (new RegionCommand (editor.gesturePads(), dragPad, regionsBeforeGesture, params->getRegions(), pointsBeforeGesture, capturePadPoints (*params)), "Add Region");
    editor.pushRegionsToDisplay();
    editor.updateRegionNameEditor();
    editor.repaintEditor();
}

void WaveformGestures::secondaryCancel()
{
    cancelRegionGesture();
}

//==============================================================================
juce::int64 WaveformGestures::clampLoopPosition (const PadParameters& params, juce::int64 p) const
{
    // Keeps the loop point strictly between start and end: with 100 to 200 it may lie from 101 to
    // 199. If the ends are less than two samples apart there is no such place, and -1 says so.
    const auto points = capturePadPoints (params);
    const auto s = toSample (points.startPoint);
    const auto e = toSample (points.endPoint);
    if (e - s < 2)
        return -1;
    return std::clamp (p, s + 1, e - 1);
}

void WaveformGestures::setLoopFromSample (PadParameters& params, juce::int64 p) const
{
    params.setLoopPoint (editor.shownLength() < 1 ? 0.0f : toFraction (p));
    const auto points = capturePadPoints (params);
    const auto s = toSample (points.startPoint);
    const auto e = toSample (points.endPoint);
    auto coarse = 0;
    auto fine = 0;
    if (e - s > 1 && p > s)
    {
        // The loop faders count 127 steps over the play range, each fine step a 127th of 16 of them.
        const auto step = static_cast<double> (e - s) / 127.0;
        // With a range of 0 to 12700 a coarse step is 100 samples. A loop point at 1650 gives
        // coarse 16 and a rest of 50; a fine step is 100 * 16 / 127, about 12.6 samples, so fine
        // becomes 4.
        const auto offset = static_cast<double> (std::min (p, e - 1) - s);
        coarse = std::clamp (static_cast<int> (std::floor (offset / step)), 0, 127);
        const auto rest = std::max (offset - coarse * step, 0.0);
        fine = std::clamp (static_cast<int> (std::llround (rest / (step * 16.0 / 127.0))), 0, 127);
        // A loop point close to the start would round to zero on both faders, the same as having
        // no loop offset. In the range above, position 5 would do so, and fine is raised to 1.
        if (coarse == 0 && fine == 0)
            fine = 1;
    }
    params.setLoopFader (coarse);
    params.setFineLoopFader (fine);
}

void WaveformGestures::restoreLoop (PadParameters& params) const
{
    params.setLoopPoint (loopBeforeDrag.loopPoint);
    params.setLoopFader (loopBeforeDrag.loopFader);
    params.setFineLoopFader (loopBeforeDrag.fineLoopFader);
}

void WaveformGestures::beginLoopDrag (double x)
{
    const auto pad = selectedPad();
    auto* params = editor.pointParamsFor (pad);
    if (params == nullptr)
        return;
    const auto p = clampLoopPosition (*params, pointerSample (x));
    // The play range is too short for a loop point, so no drag begins and the events that follow
    // find nothing to do.
    if (p < 0)
        return;
    dragOnMultiMode = editor.isMultiBank (pad);
    loopDragActive = true;
    dragPad = pad;
    // Loop point and both faders are stored before the first write below; undo and cancel depend
    // on these values.
    loopBeforeDrag = TruncationValues::capture (*params);
    params->setLoopPoint (toFraction (p));
    editor.showLoopMarker();
}

void WaveformGestures::endLoopDrag (double x)
{
    loopDragActive = false;
    auto* params = editor.pointParamsFor (dragPad);
    if (params == nullptr || selectedPad() != dragPad)
        return;
    auto p = clampLoopPosition (*params, pointerSample (x));
    if (p >= 0)
        if (const auto* snap = editor.snapSource (dragPad))
        {
            const auto end = toSample (capturePadPoints (*params).endPoint);
            // The selection snap is borrowed by passing the loop point as the start of a range
            // that ends at the pad's end point, dragged by its start.
            const auto snapped = waveformEdit::snapSelectionToZeroCrossings (*snap, editor.shownRate(), waveformEdit::dragStart, { p, end }, editor.shownLength());
            // Clamped a second time, as the snapped position may lie on or beyond the limits.
            p = clampLoopPosition (*params, snapped.start);
        }
    // A step is made if there was no loop point before or if it landed on another sample. Released
    // at 500 where it was 500 already, it gets its old values back exactly, and so it does when p
    // is -1.
    if (p >= 0 && (! (loopBeforeDrag.loopPoint > 0.0f) || p != toSample (loopBeforeDrag.loopPoint)))
    {
        // The faders are set together with the loop point before the capture in the next line, so
        // redo brings back all three.
        setLoopFromSample (*params, p);
        editor.performEdit (makeLoopCommand (editor.gesturePads(), dragPad, dragOnMultiMode, loopBeforeDrag, TruncationValues::capture (*params)), "Set Loop");
    }
    else
        restoreLoop (*params);
    editor.showLoopMarker();
}

void WaveformGestures::cancelLoopDrag()
{
    if (! std::exchange (loopDragActive, false))
        return;
    // Drags wrote the loop point straight to the pad, so cancelling has to write the stored values
    // back.
    if (auto* params = editor.pointParamsFor (dragPad))
        restoreLoop (*params);
    editor.showLoopMarker();
}
} // namespace tulo
