/*
 * Keeps the selected pad's regions, its start and end points, the display and the name editor in
 * step. Regions are stored as fractions of the sample and converted to sample positions for
 * comparing, snapping and drawing. Selecting a region copies its range into the pad's points; in
 * the other direction, the points are matched against the regions to find the selected one. An
 * edit captures regions and points first, changes the pad live, then records both states in one
 * command. selectedRegion is -1 when no region is selected.
 */
#include "WaveformEditorComponent.h"

#include "edit/SamplePoint.h"
#include "engine/cache/SampleCache.h"
#include "engine/interfaces/IEditorPlayback.h"
#include "state/IPadManager.h"
#include "state/PadParameters.h"
#include "ui/face/RegionAllowance.h"
#include "ui/waveform/RegionCommand.h"
#include "ui/waveform/WaveformConfirmOverlay.h"

#include <algorithm>

// The regions (chops) of the selected pad: selecting, adding, deleting, dragging, drawing and
// naming them. Every edit is one RegionCommand; the values are written live first.
namespace tulo
{
namespace
{
    bool isPadIndex (int pad) { return pad >= 0 && pad < WaveformEditorComponent::numPads; }

    juce::String chopName (int number) { return "Chop " + juce::String (number); }

    // True for "Chop 3", false for "Chop 3b", "chop 3" and "Chop ". The empty test is needed
    // because containsOnly accepts an empty string. Deleting uses this to tell names it may
    // renumber from names the user typed.
    bool isGeneratedName (const juce::String& label)
    {
        if (! label.startsWith ("Chop "))
            return false;
        const auto digits = label.substring (5);
        return digits.isNotEmpty() && digits.containsOnly ("0123456789");
    }
} // namespace

// A non-null result also proves that padManager is set and the selected pad is in range, which
// callers rely on when they use padManager without another test.
PadParameters* WaveformEditorComponent::selectedParams() const
{
    if (padManager == nullptr)
        return nullptr;
    const auto pad = padManager->getSelectedPad();
    return isPadIndex (pad) ? padManager->getPadParametersByIndex (pad) : nullptr;
}

// Keeps the order of the pad's regions, so an index into the result is also a region index.
std::vector<waveformEdit::SampleRange> WaveformEditorComponent::regionRangesInSamples (const PadParameters& params) const
{
    std::vector<waveformEdit::SampleRange> ranges;
    for (const auto& region : params.getRegions())
        ranges.push_back ({ toSample (region.start), toSample (region.end) });
    return ranges;
}

// Writes one range in two forms, as fractions and as coarse and fine faders, so that both describe
// the same points. The end is shortened first, since both forms are derived from it.
void WaveformEditorComponent::setPointsFromRange (PadParameters& params, juce::int64 a, juce::int64 b, juce::int64 length)
{
    const auto pad = padManager != nullptr ? padManager->getSelectedPad() : -1;
    if (regionAllowance && isPadIndex (pad))
    {
        // Engine frames from the binding; the points index the pad's stored audio, at its rate.
        const auto allowance = sampleCache != nullptr ? allowanceInStoredFrames (regionAllowance (pad), *sampleCache, effectiveSampleIdOf (pad)) : regionAllowance (pad);
        // An allowance of 0 or less means no limit. With an allowance of 1000, the range 500 to
        // 4000 becomes 500 to 1500.
        if (allowance > 0 && a + allowance < b)
            b = a + allowance;
    }
    // Position 250 of 1000 gives 0.25; positions outside the sample are held to 0 or 1, and a
    // length of 0 gives 0 instead of a division by zero.
    const auto fraction = [length] (juce::int64 v)
    { return length > 0 ? juce::jlimit (0.0f, 1.0f, static_cast<float> (static_cast<double> (v) / static_cast<double> (length))) : 0.0f; };
    const auto [coarseStart, fineStart] = samplePoint::startToCoarseFine (static_cast<int> (a), static_cast<int> (length));
    const auto [coarseEnd, fineEnd] = samplePoint::endToCoarseFine (static_cast<int> (b), static_cast<int> (length));
    params.setStartPoint (fraction (a));
    params.setEndPoint (fraction (b));
    params.setCoarseStartFader (coarseStart);
    params.setFineStartFader (fineStart);
    params.setCoarseEndFader (coarseEnd);
    params.setFineEndFader (fineEnd);
}

waveformEdit::SampleRange WaveformEditorComponent::snapRegionRange (waveformEdit::SampleRange range, int mode) const
{
    if (padManager == nullptr || ! padManager->isZeroCrossingSnapEnabled() || sampleLength <= 0 || sampleCache == nullptr)
        return range;
    const auto* cached = sampleCache->find (sampleId);
    // The range counts frames of a sample that is sampleLength long, so a cached buffer of another
    // length cannot be used to move it.
    if (cached == nullptr || cached->getNumSamples() != sampleLength)
        return range;
    return waveformEdit::snapRegionToZeroCrossings (*cached, sampleRate, mode, range, sampleLength);
}

// With no pad, no sample or a multi-bank pad, an empty list is sent, which clears chops drawn
// earlier.
void WaveformEditorComponent::pushRegionsToDisplay()
{
    std::vector<WaveformDisplayComponent::Chop> chops;
    auto selected = -1;
    const auto pad = padManager != nullptr ? padManager->getSelectedPad() : -1;
    if (auto* params = selectedParams(); params != nullptr && sampleLength > 0 && ! isMultiBank (pad))
    {
        for (const auto& region : params->getRegions())
            chops.push_back ({ toSample (region.start), toSample (region.end), region.colorIndex, region.label });
        selected = selectedRegion < static_cast<int> (chops.size()) ? selectedRegion : -1;
    }
    display.setChops (std::move (chops), selected);
    display.repaint();
}

void WaveformEditorComponent::updateRegionNameEditor()
{
    auto* params = selectedParams();
    const auto pad = padManager != nullptr ? padManager->getSelectedPad() : -1;
    if (params == nullptr || isMultiBank (pad) || selectedRegion < 0 || selectedRegion >= params->getNumRegions())
    {
        regionNameEditor.setVisible (false);
        return;
    }
    regionNameEditor.setVisible (true);
    // While the user is typing, the text is left alone so that the caret and the entry are not
    // disturbed. Otherwise it is filled in without notifying, so that it is not taken for a
    // rename.
    if (! regionNameEditor.hasKeyboardFocus (true))
        regionNameEditor.setText (params->getRegion (selectedRegion).label, juce::dontSendNotification);
}

// An index out of range deselects: the pad's points stay as they are, but the display and name
// editor are still refreshed.
void WaveformEditorComponent::selectRegion (int index)
{
    auto* params = selectedParams();
    const auto count = params != nullptr ? params->getNumRegions() : 0;
    selectedRegion = index >= 0 && index < count ? index : -1;
    if (selectedRegion >= 0 && sampleLength > 0)
    {
        const auto region = params->getRegion (selectedRegion);
        // The points are written before the selection is synced from the pad, so that the sync
        // finds the new range.
        setPointsFromRange (*params, toSample (region.start), toSample (region.end));
        syncSelectionFromPad();
    }
    pushRegionsToDisplay();
    updateRegionNameEditor();
    repaint();
}

void WaveformEditorComponent::selectRegionAndAudition (int index)
{
    auto* params = selectedParams();
    if (params == nullptr || index < 0 || index >= params->getNumRegions())
        return;
    selectRegion (index);
    // Plays only when the selected pad is the one shown; otherwise the region is selected
    // silently.
    if (editorPlayback != nullptr && padManager->getSelectedPad() == shownPad)
        editorPlayback->playPadFromEditor (shownPad);
}

bool WaveformEditorComponent::canAddRegion() const
{
    if (padManager == nullptr || shownPad < 0 || isMultiBank (padManager->getSelectedPad()))
        return false;
    const auto* params = padManager->getPadParametersByIndex (shownPad);
    if (params == nullptr || params->getNumRegions() >= 8)
        return false;
    if (params->getNumRegions() == 0 || sampleLength < 1)
        return true;
    // There has to be room after the last region: in a sample of 1000 frames, an end at 998 allows
    // another region and an end at 999 does not.
    return toSample (params->getRegion (params->getNumRegions() - 1).end) < sampleLength - 1;
}

// Takes the state after the edit from the live pad, so it must be called once regions and points
// are both written. The two "before" arguments must have been captured ahead of the first change.
void WaveformEditorComponent::performRegionCommand (int pad, std::vector<PadRegion> before, PadPoints pointsBefore, const juce::String& label)
{
    auto* params = padManager->getPadParametersByIndex (pad);
    if (params == nullptr)
        return;
    performEdit (new RegionCommand (padManager, pad, std::move (before), params->getRegions(), pointsBefore, capturePadPoints (*params)), label);
}

void WaveformEditorComponent::addRegionAfterLast()
{
    auto* params = selectedParams();
    if (params == nullptr || sampleLength <= 1 || params->getNumRegions() >= 8)
        return;
    const auto pad = padManager->getSelectedPad();
    const auto pointsBefore = capturePadPoints (*params);
    const auto regionsBefore = params->getRegions();
    // With no regions yet, the new one begins at the pad's start point. Otherwise it begins at the
    // largest end of all regions, which need not belong to the last one in the list.
    auto furthest = static_cast<double> (pointsBefore.startPoint);
    if (! regionsBefore.empty())
    {
        furthest = regionsBefore.front().end;
        for (const auto& region : regionsBefore)
            furthest = std::max (furthest, static_cast<double> (region.end));
    }
    // The new region takes an eighth of the sample and is at least one frame long before snapping.
    // With 8000 frames and a furthest end of 3000 it is 3000 to 4000; with a furthest end of 7999
    // it is 7998 to 7999.
    const auto s = std::min (toSample (furthest), std::max<juce::int64> (sampleLength - 2, 0));
    const auto e = std::max (std::min (s + std::max<juce::int64> (sampleLength / 8, 1), sampleLength - 1), s + 1);
    const auto snapped = snapRegionRange ({ s, e }, 0);

    PadRegion region;
    region.start = toFraction (snapped.start);
    region.end = toFraction (snapped.end);
    region.colorIndex = WaveformGestures::nextFreeColour (*params);
    region.label = chopName (static_cast<int> (regionsBefore.size()) + 1);
    const auto index = params->addRegion (region);
    // A refused region leaves the pad unselected and unrecorded, as nothing was changed.
    if (index < 0)
        return;
    selectRegion (index);
    // The view moves only if part of the new region lies outside it, so the user's zoom and scroll
    // are otherwise kept.
    if (! (viewport.contains (snapped.start) && snapped.end <= viewport.viewEnd))
    {
        viewport.ensureVisible (snapped.start, snapped.end);
        viewport.clampToContent();
    }
    viewChanged();
    // Recorded after selectRegion, which has moved the points to the new region; redo needs those
    // points too.
    performRegionCommand (pad, regionsBefore, pointsBefore, "Add Region");
}

void WaveformEditorComponent::deleteSelectedRegion()
{
    auto* params = selectedParams();
    if (params == nullptr)
        return;
    const auto count = params->getNumRegions();
    // A stale index is dropped without touching the pad.
    if (selectedRegion < 0 || selectedRegion >= count)
    {
        selectedRegion = -1;
        return;
    }
    const auto pad = padManager->getSelectedPad();
    const auto pointsBefore = capturePadPoints (*params);
    const auto regionsBefore = params->getRegions();
    const auto index = selectedRegion;
    params->removeRegion (index);

    auto remaining = params->getRegions();
    auto renamed = false;
    // Renumbers generated and empty names by position and keeps typed ones. Deleting the first of
    // "Chop 1", "Kick", "Chop 3" leaves "Kick" and "Chop 2".
    for (size_t i = 0; i < remaining.size(); ++i)
    {
        auto& label = remaining[i].label;
        const auto wanted = chopName (static_cast<int> (i) + 1);
        if ((label.isEmpty() || isGeneratedName (label)) && label != wanted)
        {
            label = wanted;
            renamed = true;
        }
    }
    if (renamed)
        params->setRegions (remaining);

    // Selection moves to the region before the deleted one: deleting index 2 selects 1, deleting
    // index 0 selects the new first. When none remain, the points keep their last values.
    selectedRegion = remaining.empty() ? -1 : std::max (index - 1, 0);
    if (selectedRegion >= 0)
    {
        const auto& region = remaining[static_cast<size_t> (selectedRegion)];
        setPointsFromRange (*params, toSample (region.start), toSample (region.end));
        syncSelectionFromPad();
    }
    performRegionCommand (pad, regionsBefore, pointsBefore, "Delete Region");
    pushRegionsToDisplay();
    updateRegionNameEditor();
    repaint();
}

// Replaces all the pad's regions with the given ranges, numbered from "Chop 1", and records that
// as one edit. An empty list is ignored and does not clear the regions.
void WaveformEditorComponent::applyChops (int pad, const std::vector<waveformEdit::SampleRange>& ranges, const juce::String& label)
{
    if (pad < 0 || sampleLength <= 1 || padManager == nullptr || ranges.empty())
        return;
    auto* params = padManager->getPadParametersByIndex (pad);
    if (params == nullptr)
        return;
    const auto pointsBefore = capturePadPoints (*params);
    const auto regionsBefore = params->getRegions();
    params->clearRegions();
    const auto length = static_cast<double> (sampleLength);
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        PadRegion region;
        region.start = static_cast<float> (juce::jlimit (0.0, 1.0, static_cast<double> (ranges[i].start) / length));
        region.end = static_cast<float> (juce::jlimit (0.0, 1.0, static_cast<double> (ranges[i].end) / length));
        region.colorIndex = static_cast<int> (i);
        region.label = chopName (static_cast<int> (i) + 1);
        params->addRegion (region);
    }
    // Selecting works on the selected pad, not on the pad argument, so the two have to be the same
    // for the points to follow the first chop.
    selectRegion (0);
    performRegionCommand (pad, regionsBefore, pointsBefore, label);
    pushRegionsToDisplay();
    noticeText = {};
    // Ends the countdown along with the text, so the timer has no notice left to clear.
    noticeTicks = 0;

    const auto first = std::clamp<juce::int64> (ranges.front().start, 0, sampleLength);
    const auto last = std::clamp<juce::int64> (ranges.back().end, first + 1, sampleLength);
    // Shows the span from the first range's start to the last range's end, so the ranges are
    // expected in ascending order.
    viewport.setViewRange (first, last);
    viewport.clampToContent();
    viewChanged();
    repaint();
}

int WaveformEditorComponent::findRegionMatchingPoints() const
{
    const auto* params = selectedParams();
    if (params == nullptr)
        return -1;
    const auto points = capturePadPoints (*params);
    const auto start = toSample (points.startPoint);
    const auto end = toSample (points.endPoint);
    const auto ranges = regionRangesInSamples (*params);
    // Compared as sample positions, so tiny differences between the stored fractions do not
    // matter. The search runs backwards: of several regions with the same range, the last one is
    // found.
    for (auto i = static_cast<int> (ranges.size()) - 1; i >= 0; --i)
        if (ranges[static_cast<size_t> (i)].start == start && ranges[static_cast<size_t> (i)].end == end)
            return i;
    return -1;
}

// Points that match no region exactly leave nothing selected, which also hides the name editor.
void WaveformEditorComponent::syncSelectedRegionFromPoints()
{
    selectedRegion = findRegionMatchingPoints();
    pushRegionsToDisplay();
    updateRegionNameEditor();
    repaint();
}

void WaveformEditorComponent::onRegionNameChanged()
{
    auto* params = selectedParams();
    if (params == nullptr || sampleLength <= 0 || selectedRegion < 0 || selectedRegion >= params->getNumRegions())
        return;
    // The first change of a rename captures the pad and its state. Later keystrokes reuse that
    // capture, so the whole rename becomes one undo step.
    if (! renameOpen)
    {
        renameOpen = true;
        renamePad = padManager->getSelectedPad();
        regionsBeforeRename = params->getRegions();
        pointsBeforeRename = capturePadPoints (*params);
    }
    auto region = params->getRegion (selectedRegion);
    region.label = regionNameEditor.getText();
    params->setRegion (selectedRegion, region);
    pushRegionsToDisplay();
}

void WaveformEditorComponent::commitRegionRename()
{
    // The flag is cleared before anything else, so a second commit, or a cancel after it, does
    // nothing. The remembered pad is used because the selection may have moved since typing began.
    if (! std::exchange (renameOpen, false) || padManager == nullptr || ! isPadIndex (renamePad))
        return;
    auto* params = padManager->getPadParametersByIndex (renamePad);
    if (params == nullptr)
        return;
    const auto now = params->getRegions();
    auto unchanged = now.size() == regionsBeforeRename.size();
    // Only labels are compared, and only while the counts match. Typing a name and then restoring
    // the old one records no edit.
    for (size_t i = 0; unchanged && i < now.size(); ++i)
        unchanged = now[i].label == regionsBeforeRename[i].label;
    if (! unchanged)
        performEdit (new RegionCommand (padManager, renamePad, regionsBeforeRename, now, pointsBeforeRename, capturePadPoints (*params)), "Rename Region");
}

// Puts back the captured regions and records nothing. The points need no restoring, since a rename
// writes only labels.
void WaveformEditorComponent::cancelRegionRename()
{
    if (! std::exchange (renameOpen, false))
        return;
    if (padManager != nullptr && isPadIndex (renamePad))
        if (auto* params = padManager->getPadParametersByIndex (renamePad))
        {
            params->setRegions (regionsBeforeRename);
            pushRegionsToDisplay();
        }
    updateRegionNameEditor();
}
} // namespace tulo
