/*
 * Keeps a pad's start, end and loop points and its region list in step with what the waveform
 * canvas shows. The pad stores positions as fractions of the sample, while the work here is done
 * in sample indices converted with the host's shown length. An edit captures the old points and
 * regions, writes the new ones to the pad and then hands the host a command holding both states,
 * so the captures have to come first. After points move, syncSelectionFromPad redraws them; after
 * regions change, pushRegionsToDisplay sends the canvas a fresh list. In a multi bank the points
 * belong to the bank's instance instead of the pad, and no regions are shown.
 */
#include "ui/waveform/WaveformSelection.h"

#include "edit/SamplePoint.h"
#include "engine/cache/SampleCache.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/waveform/RegionCommand.h"
#include "ui/waveform/WaveformDisplayComponent.h"
#include "ui/waveform/WaveformViewRange.h"

#include <algorithm>

// Every region edit is one RegionCommand and every loop edit one loop step; the values are
// written live first.
namespace tulo
{
namespace
{
    juce::String chopName (int number) { return "Chop " + juce::String (number); }

    // Tells numbered names from other labels so that a deletion can renumber them. "Chop 12"
    // passes, "Chop 2b" fails on its letter, and a name typed by hand as "Chop 7" counts as
    // generated too.
    bool isGeneratedName (const juce::String& label)
    {
        if (! label.startsWith ("Chop "))
            return false;
        const auto digits = label.substring (5);
        // containsOnly is true for an empty string, so a bare "Chop " has to be turned away by the
        // first test.
        return digits.isNotEmpty() && digits.containsOnly ("0123456789");
    }
} // namespace

WaveformSelection::WaveformSelection (WaveformSelectionHost& owner, Views shownIn) noexcept : host (owner), views (shownIn)
{
}

int WaveformSelection::selectedPad() const
{
    return pads() != nullptr ? pads()->getSelectedPad() : -1;
}

void WaveformSelection::setPointsFromRange (PadParameters& params, juce::int64 a, juce::int64 b)
{
    setPointsFromRange (params, a, b, host.shownLength());
}

// Alt presses are enabled on the display while Set Loop is off, the same pairing toggleSetLoopMode
// keeps. Loop playback is not reset here.
void WaveformSelection::resetModes()
{
    moveMode = true;
    setLoopMode = false;
    views.display.setAltPressEnabled (true);
}

// Gives the pad's own parameters even in a multi bank, which is where the regions are kept; point
// edits go through pointParamsFor instead.
PadParameters* WaveformSelection::selectedParams() const
{
    if (pads() == nullptr)
        return nullptr;
    const auto pad = pads()->getSelectedPad();
    return validPad (pad) ? pads()->getPadParametersByIndex (pad) : nullptr;
}

std::vector<waveformEdit::SampleRange> WaveformSelection::regionRangesInSamples (const PadParameters& params) const
{
    std::vector<waveformEdit::SampleRange> ranges;
    for (const auto& region : params.getRegions())
        ranges.push_back ({ toSample (region.start), toSample (region.end) });
    return ranges;
}

// Writes the range twice, as fractions and as coarse and fine fader pairs, and both must describe
// the same position. The indices count against the given length, which need not be the shown one.
// The allowance is looked up for the selected pad, so params should belong to that pad.
void WaveformSelection::setPointsFromRange (PadParameters& params, juce::int64 a, juce::int64 b, juce::int64 length)
{
    const auto pad = selectedPad();
    // An allowance of zero or less sets no limit. With an allowance of 48000, a range from 10000
    // to 100000 is cut to end at 58000, and the start stays where it is.
    if (validPad (pad))
        if (const auto allowance = host.regionAllowanceInFrames (pad); allowance > 0 && a + allowance < b)
            b = a + allowance;
    // Sample 24000 of 96000 becomes 0.25. A length of zero gives 0 instead of a division by zero,
    // and indices outside the sample are held to 0 and 1. The division runs in double because a
    // float cannot hold every index above 16777216.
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

waveformEdit::SampleRange WaveformSelection::snapRegionRange (waveformEdit::SampleRange range, int mode) const
{
    if (pads() == nullptr || ! pads()->isZeroCrossingSnapEnabled() || host.shownLength() <= 0 || host.cache() == nullptr)
        return range;
    const auto* cached = host.cache()->find (host.shownSampleId());
    // The range counts in shown samples, so a cached buffer of another length would be searched at
    // the wrong places; the range then comes back unchanged.
    if (cached == nullptr || cached->getNumSamples() != host.shownLength())
        return range;
    return waveformEdit::snapRegionToZeroCrossings (*cached, host.shownRate(), mode, range, host.shownLength());
}

// Without parameters, without a shown length or in a multi bank the list stays empty and is still
// sent, which clears chops left from the pad shown before.
void WaveformSelection::pushRegionsToDisplay()
{
    std::vector<WaveformDisplayComponent::Chop> chops;
    auto selected = -1;
    const auto pad = selectedPad();
    if (auto* params = selectedParams(); params != nullptr && host.shownLength() > 0 && ! host.isMultiBank (pad))
    {
        for (const auto& region : params->getRegions())
            chops.push_back ({ toSample (region.start), toSample (region.end), region.colorIndex, region.label });
        // An index past the end of the list is sent as no selection, while the member itself keeps
        // its value.
        selected = selectedRegion < static_cast<int> (chops.size()) ? selectedRegion : -1;
    }
    views.display.setChops (std::move (chops), selected);
    views.display.repaint();
}

void WaveformSelection::updateRegionNameEditor()
{
    auto* params = selectedParams();
    const auto pad = selectedPad();
    if (params == nullptr || host.isMultiBank (pad) || selectedRegion < 0 || selectedRegion >= params->getNumRegions())
    {
        views.regionName.setVisible (false);
        return;
    }
    views.regionName.setVisible (true);
    // Text is not replaced while the field has the keyboard focus, so a refresh cannot disturb
    // typing. Without dontSendNotification the refresh would be reported as a change of name.
    if (! views.regionName.hasKeyboardFocus (true))
        views.regionName.setText (params->getRegion (selectedRegion).label, juce::dontSendNotification);
}

// Makes no history step, so a caller that wants the point change in its command captures the
// points before calling. Selecting none leaves the points alone but still refreshes the canvas and
// the name field.
void WaveformSelection::selectRegion (int index)
{
    auto* params = selectedParams();
    const auto count = params != nullptr ? params->getNumRegions() : 0;
    selectedRegion = index >= 0 && index < count ? index : -1;
    if (selectedRegion >= 0 && host.shownLength() > 0)
    {
        const auto region = params->getRegion (selectedRegion);
        // The allowance may cut the end, so the pad's play range can stop before the region does.
        setPointsFromRange (*params, toSample (region.start), toSample (region.end));
        syncSelectionFromPad();
    }
    pushRegionsToDisplay();
    updateRegionNameEditor();
    host.repaintEditor();
}

bool WaveformSelection::canAddRegion() const
{
    if (pads() == nullptr || host.getShownPad() < 0 || host.isMultiBank (pads()->getSelectedPad()))
        return false;
    const auto* params = pads()->getPadParametersByIndex (host.getShownPad());
    if (params == nullptr || params->getNumRegions() >= 8)
        return false;
    if (params->getNumRegions() == 0 || host.shownLength() < 1)
        return true;
    // With a shown length of 48000, a last region ending at 47998 leaves room for another, and one
    // ending at 47999 does not.
    return toSample (params->getRegion (params->getNumRegions() - 1).end) < host.shownLength() - 1;
}

// The old state comes in as arguments and the new one is read from the pad here, so call this
// after both the regions and the points have been written.
void WaveformSelection::performRegionCommand (int pad, std::vector<PadRegion> before, PadPoints pointsBefore, const juce::String& label)
{
    auto* params = pads()->getPadParametersByIndex (pad);
    if (params == nullptr)
        return;
    host.performEdit (new RegionCommand (pads(), pad, std::move (before), params->getRegions(), pointsBefore, capturePadPoints (*params)), label);
}

void WaveformSelection::addRegionAfterLast()
{
    auto* params = selectedParams();
    if (params == nullptr || host.shownLength() <= 1 || params->getNumRegions() >= 8)
        return;
    const auto pad = pads()->getSelectedPad();
    const auto pointsBefore = capturePadPoints (*params);
    const auto regionsBefore = params->getRegions();
    // The first region begins at the pad's start point; later ones begin at the furthest end found
    // below, since list order need not follow position.
    auto furthest = static_cast<double> (pointsBefore.startPoint);
    if (! regionsBefore.empty())
    {
        furthest = regionsBefore.front().end;
        for (const auto& region : regionsBefore)
            furthest = std::max (furthest, static_cast<double> (region.end));
    }
    // Stopping two short of the length leaves room for at least one sample between start and end.
    const auto s = std::min (toSample (furthest), std::max<juce::int64> (host.shownLength() - 2, 0));
    // With a length of 80000 a start at 20000 gives an end at 30000, while a start at 75000 would
    // reach 85000 and is held to 79999. The outer max keeps the end past the start.
    const auto e = std::max (std::min (s + std::max<juce::int64> (host.shownLength() / 8, 1), host.shownLength() - 1), s + 1);
    const auto snapped = snapRegionRange ({ s, e }, 0);

    PadRegion region;
    region.start = toFraction (snapped.start);
    region.end = toFraction (snapped.end);
    region.colorIndex = WaveformGestures::nextFreeColour (*params);
    region.label = chopName (static_cast<int> (regionsBefore.size()) + 1);
    const auto index = params->addRegion (region);
    // A negative index means the region was not added, so nothing is selected and no step is made.
    if (index < 0)
        return;
    selectRegion (index);
    // The view moves when some part of the new region lies outside it; a region ending exactly at
    // the view's end counts as visible.
    if (! (views.view.contains (snapped.start) && snapped.end <= views.view.viewEnd))
    {
        views.view.ensureVisible (snapped.start, snapped.end);
        views.view.clampToContent();
    }
    host.viewChanged();
    // Comes after selectRegion so that the step also holds the play range moved onto the new
    // region.
    performRegionCommand (pad, regionsBefore, pointsBefore, "Add Region");
}

void WaveformSelection::deleteSelectedRegion()
{
    auto* params = selectedParams();
    if (params == nullptr)
        return;
    const auto count = params->getNumRegions();
    // A stale index is dropped here without touching the regions or the history.
    if (selectedRegion < 0 || selectedRegion >= count)
    {
        selectedRegion = -1;
        return;
    }
    const auto pad = pads()->getSelectedPad();
    const auto pointsBefore = capturePadPoints (*params);
    const auto regionsBefore = params->getRegions();
    const auto index = selectedRegion;
    params->removeRegion (index);

    auto remaining = params->getRegions();
    auto renamed = false;
    for (size_t i = 0; i < remaining.size(); ++i)
    {
        auto& label = remaining[i].label;
        const auto wanted = chopName (static_cast<int> (i) + 1);
        // Deleting the second of "Chop 1", "Chop 2", "Kick", "Chop 4" leaves "Chop 1", "Kick",
        // "Chop 3": numbers follow the place in the list and typed names stay. Empty labels get a
        // number as well.
        if ((label.isEmpty() || isGeneratedName (label)) && label != wanted)
        {
            label = wanted;
            renamed = true;
        }
    }
    if (renamed)
        params->setRegions (remaining);

    // The region before the deleted one is selected, so deleting index 2 selects 1, and deleting
    // index 0 selects the one that moved up into its place. When none remain, the points are left
    // as they were.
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
    host.repaintEditor();
}

// An empty list of ranges returns early and keeps the existing regions instead of clearing them.
void WaveformSelection::applyChops (int pad, const std::vector<waveformEdit::SampleRange>& ranges, const juce::String& label)
{
    if (pad < 0 || host.shownLength() <= 1 || pads() == nullptr || ranges.empty())
        return;
    auto* params = pads()->getPadParametersByIndex (pad);
    if (params == nullptr)
        return;
    // Both captures must come before clearRegions and selectRegion, which overwrite the regions
    // and the play range that undo needs.
    const auto pointsBefore = capturePadPoints (*params);
    const auto regionsBefore = params->getRegions();
    params->clearRegions();
    const auto length = static_cast<double> (host.shownLength());
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        PadRegion region;
        region.start = static_cast<float> (juce::jlimit (0.0, 1.0, static_cast<double> (ranges[i].start) / length));
        region.end = static_cast<float> (juce::jlimit (0.0, 1.0, static_cast<double> (ranges[i].end) / length));
        region.colorIndex = static_cast<int> (i);
        region.label = chopName (static_cast<int> (i) + 1);
        params->addRegion (region);
    }
    selectRegion (0);
    performRegionCommand (pad, regionsBefore, pointsBefore, label);
    pushRegionsToDisplay();
    host.clearNotice();

    // The view spans from the first range's start to the last one's end, which takes in the whole
    // set when the ranges come in ascending order.
    const auto first = std::clamp<juce::int64> (ranges.front().start, 0, host.shownLength());
    const auto last = std::clamp<juce::int64> (ranges.back().end, first + 1, host.shownLength());
    views.view.setViewRange (first, last);
    views.view.clampToContent();
    host.viewChanged();
    host.repaintEditor();
}

// Compares sample indices, not the stored fractions, so tiny float differences do not prevent a
// match. The search runs backwards: of two regions with the same range, the later one in the list
// wins.
int WaveformSelection::findRegionMatchingPoints() const
{
    const auto* params = selectedParams();
    if (params == nullptr)
        return -1;
    const auto points = capturePadPoints (*params);
    const auto start = toSample (points.startPoint);
    const auto end = toSample (points.endPoint);
    const auto ranges = regionRangesInSamples (*params);
    for (auto i = static_cast<int> (ranges.size()) - 1; i >= 0; --i)
        if (ranges[static_cast<size_t> (i)].start == start && ranges[static_cast<size_t> (i)].end == end)
            return i;
    return -1;
}

// The reverse of selectRegion: the points decide which region is marked, and they are not moved.
void WaveformSelection::syncSelectedRegionFromPoints()
{
    selectedRegion = findRegionMatchingPoints();
    pushRegionsToDisplay();
    updateRegionNameEditor();
    host.repaintEditor();
}

void WaveformSelection::onRegionNameChanged()
{
    auto* params = selectedParams();
    if (params == nullptr || host.shownLength() <= 0 || selectedRegion < 0 || selectedRegion >= params->getNumRegions())
        return;
    // The first change takes the snapshot and later ones leave it alone, so the step made at
    // commit spans the whole rename. The pad is remembered because the selected pad may differ by
    // then.
    if (! renameOpen)
    {
        renameOpen = true;
        renamePad = pads()->getSelectedPad();
        regionsBeforeRename = params->getRegions();
        pointsBeforeRename = capturePadPoints (*params);
    }
    auto region = params->getRegion (selectedRegion);
    region.label = views.regionName.getText();
    params->setRegion (selectedRegion, region);
    pushRegionsToDisplay();
}

void WaveformSelection::commitRegionRename()
{
    // The flag is cleared before anything else, so a second commit, or a cancel after a commit,
    // returns at once.
    if (! std::exchange (renameOpen, false) || pads() == nullptr || ! validPad (renamePad))
        return;
    auto* params = pads()->getPadParametersByIndex (renamePad);
    if (params == nullptr)
        return;
    const auto now = params->getRegions();
    // Equal sizes are checked first so that one index fits both lists. Typing a new name and then
    // restoring the old one makes no step.
    auto unchanged = now.size() == regionsBeforeRename.size();
    for (size_t i = 0; unchanged && i < now.size(); ++i)
        unchanged = now[i].label == regionsBeforeRename[i].label;
    if (! unchanged)
        host.performEdit (new RegionCommand (pads(), renamePad, regionsBeforeRename, now, pointsBeforeRename, capturePadPoints (*params)), "Rename Region");
}

// Puts the saved regions back on the pad where the rename began and makes no step. Without an open
// rename it does nothing, so a later cancel cannot bring back an old snapshot.
void WaveformSelection::cancelRegionRename()
{
    if (! std::exchange (renameOpen, false))
        return;
    if (pads() != nullptr && validPad (renamePad))
        if (auto* params = pads()->getPadParametersByIndex (renamePad))
        {
            params->setRegions (regionsBeforeRename);
            pushRegionsToDisplay();
        }
    updateRegionNameEditor();
}

PadParameters* WaveformSelection::pointParamsFor (int pad) const
{
    if (pads() == nullptr || ! validPad (pad))
        return nullptr;
    // Banks hold eight pads, so pad 19 is instance 3 of bank 2.
    if (host.isMultiBank (pad))
        return pads()->getBankMultiMode (pad / 8)->getInstance (pad % 8);
    return pads()->getPadParametersByIndex (pad);
}

bool WaveformSelection::canEdit() const
{
    const auto pad = selectedPad();
    return validPad (pad) && ! host.isMultiBank (pad) && host.shownLength() > 1;
}

// True when the points leave out some of the sample. With 48000 samples, a start at 0 and an end
// at 47999 or beyond count as the whole.
bool WaveformSelection::canTrim() const
{
    if (! canEdit())
        return false;
    const auto points = capturePadPoints (*selectedParams());
    return toSample (points.startPoint) > 0 || toSample (points.endPoint) < host.shownLength() - 1;
}

// The end changes just when the allowance is shorter than the sample: 48000 of 96000 frames gives
// an end point of 0.5 with its matching fader pair. Otherwise the values of a new PadPoints stand.
PadPoints WaveformSelection::defaultPointsFor (int pad, juce::int64 length) const
{
    PadPoints points;
    if (validPad (pad) && length > 0)
    {
        const auto allowance = host.regionAllowanceInFrames (pad);
        if (allowance > 0 && allowance < length)
        {
            points.endPoint = static_cast<float> (static_cast<double> (allowance) / static_cast<double> (length));
            const auto [coarse, fine] = samplePoint::endToCoarseFine (static_cast<int> (allowance), static_cast<int> (length));
            points.coarseEndFader = coarse;
            points.fineEndFader = fine;
        }
    }
    return points;
}

void WaveformSelection::applyDefaultPoints (PadParameters& params, juce::int64 length)
{
    const auto pad = selectedPad();
    applyPadPoints (params, defaultPointsFor (pad, length));
}

// Measures against the pad's default end, not the sample's: with 96000 samples and an allowance of
// 48000, the range 0 to 48000 is full. A missing pad, sample or parameter set also counts as full,
// so no selection is reported for it.
bool WaveformSelection::isFullRange (int pad) const
{
    if (pads() == nullptr || ! validPad (pad) || host.shownLength() < 1)
        return true;
    const auto* params = pointParamsFor (pad);
    if (params == nullptr)
        return true;
    const auto points = capturePadPoints (*params);
    return toSample (points.startPoint) == 0 && toSample (points.endPoint) == toSample (defaultPointsFor (pad, host.shownLength()).endPoint);
}

// Both tests are needed: a pad cut to its allowance leaves audio out and so passes canTrim, yet
// that is its default range and not a selection.
bool WaveformSelection::hasSelection() const
{
    return canTrim() && ! isFullRange (pads()->getSelectedPad());
}

std::optional<waveformEdit::SampleRange> WaveformSelection::getSelectionRange() const
{
    if (! hasSelection())
        return std::nullopt;
    const auto points = capturePadPoints (*selectedParams());
    const waveformEdit::SampleRange range { toSample (points.startPoint), toSample (points.endPoint) };
    // Crossed points give no range, while a start equal to the end is returned as an empty one.
    if (range.end < range.start)
        return std::nullopt;
    return range;
}

bool WaveformSelection::hasSampleLoaded() const
{
    const auto pad = selectedPad();
    return validPad (pad) && host.hasShownSample() && host.shownLength() > 1;
}

void WaveformSelection::setInsertPoint (juce::int64 p)
{
    // Negative positions are folded into -1, so setting -5 when there is no insert point changes
    // nothing and skips the redraw.
    const auto next = p < 0 ? juce::int64 { -1 } : p;
    if (next == insertPoint)
        return;
    insertPoint = next;
    views.display.setPositionLine (std::max<juce::int64> (insertPoint, 0), insertPoint >= 0);
    views.display.repaint();
    host.repaintEditor();
}

void WaveformSelection::syncSelectionFromPad()
{
    const auto pad = selectedPad();
    const auto* params = pointParamsFor (pad);
    if (params != nullptr && host.hasShownSample() && host.shownLength() > 0)
    {
        const auto points = capturePadPoints (*params);
        views.display.setSelection (toSample (points.startPoint), toSample (points.endPoint), true);
        views.display.repaint();
        showLoopMarker();
        // A selection and an insert point exclude each other. In a multi bank hasSelection is
        // false, so the insert point stays.
        if (hasSelection())
            setInsertPoint (-1);
    }
    else
    {
        views.display.setSelection (0, 0, false);
        views.display.setLoopMarker (-1, false);
    }
    host.updateGridLines();
}

void WaveformSelection::showLoopMarker()
{
    const auto* params = pointParamsFor (selectedPad());
    if (params != nullptr && host.shownLength() > 0)
    {
        const auto values = TruncationValues::capture (*params);
        const auto start = toSample (values.startPoint);
        const auto end = toSample (values.endPoint);
        // A loop point of 0 means no loop. The start must lie before the end, or the clamp below
        // would get its bounds in the wrong order.
        if (values.loopPoint > 0.0f && start < end)
        {
            // For a range of 1000 to 5000, a loop point at 6000 is drawn at 4999. Just the marker
            // is held inside; the pad's value is not changed.
            views.display.setLoopMarker (std::clamp (toSample (values.loopPoint), start, end - 1), true);
            return;
        }
    }
    views.display.setLoopMarker (-1, false);
}

const juce::AudioBuffer<float>* WaveformSelection::snapSource (int pad) const
{
    if (pads() == nullptr || ! pads()->isZeroCrossingSnapEnabled() || host.cache() == nullptr)
        return nullptr;
    const auto* cached = host.cache()->find (host.effectiveSampleIdOf (pad));
    // A buffer whose length differs from the shown one is refused, because positions on the canvas
    // would not match its samples.
    return cached != nullptr && cached->getNumSamples() == host.shownLength() ? cached : nullptr;
}

// Draws a range without writing it to the pad; the next syncSelectionFromPad replaces it with the
// stored points.
void WaveformSelection::showSelection (juce::int64 start, juce::int64 end)
{
    views.display.setSelection (start, end, true);
    views.display.repaint();
}

void WaveformSelection::clearLoop()
{
    // A loop drag or an open question blocks the clearing, so it cannot change values in the
    // middle of either.
    if (host.isLoopDragActive() || host.isQuestionOpen() || pads() == nullptr)
        return;
    const auto pad = pads()->getSelectedPad();
    auto* params = pointParamsFor (pad);
    if (params == nullptr)
        return;
    const auto before = TruncationValues::capture (*params);
    // The faders are tested too, since one may be off zero while the loop point is 0. When the
    // three are already zero, no step is made.
    if (before.loopPoint > 0.0f || before.loopFader != 0 || before.fineLoopFader != 0)
    {
        params->setLoopPoint (0.0f);
        params->setLoopFader (0);
        params->setFineLoopFader (0);
        host.performEdit (WaveformGestures::makeLoopCommand (pads(), pad, host.isMultiBank (pad), before, TruncationValues::capture (*params)), "Clear Loop");
    }
    showLoopMarker();
}

void WaveformSelection::toggleSetLoopMode()
{
    if (! hasSampleLoaded())
        return;
    setLoopMode = ! setLoopMode;
    views.display.setAltPressEnabled (! setLoopMode);
    host.repaintEditor();
}

void WaveformSelection::toggleMoveMode()
{
    // The same test as hasSelection, so Move cannot be switched while the pad plays its full
    // range.
    if (! canTrim() || isFullRange (pads()->getSelectedPad()))
        return;
    moveMode = ! moveMode;
    host.repaintEditor();
}

void WaveformSelection::toggleLoopPlayback()
{
    loopPlayback = ! loopPlayback;
    host.repaintEditor();
}
} // namespace tulo
