// Truncation: six faders move the selected pad's start, end and loop at once, the moved point
// snaps to a zero crossing 100 ms after the last move, and a confirmed truncation cuts the
// sample to its region for good.

#include "PerformanceModeManager.h"

#include "edit/EditHistory.h"
#include "edit/PadAddress.h"
#include "edit/PadLookup.h"
#include "edit/PadModeCommands.h"
#include "edit/SamplePoint.h"
#include "engine/SampleNames.h"
#include "engine/cache/SampleCache.h"
#include "engine/interfaces/ISampleCommitter.h"
#include "sampleproc/SampleEdit.h"
#include "state/BankMultiMode.h"
#include "state/PadParameters.h"
#include "ui/face/RegionAllowance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tulo
{
namespace
{
    // Each fader move restarts this countdown, so a steady drag is not pulled to a crossing while
    // it is under way.
    constexpr int snapDelayMs = 100;
    // Fader indices 0 to 5 stand for coarse start, fine start, coarse end, fine end, loop and fine
    // loop; higher indices are ignored in truncate handling.
    constexpr int truncateFaders = 6;

    // Accepts null, so callers can pass the bank lookup straight in. An active mode without a
    // first instance does not count.
    bool inMultiMode (const BankMultiMode* multi) { return multi != nullptr && multi->getActiveMode() != 0 && multi->getInstance (0) != nullptr; }

    // Takes 64 bits so that a rounded product is limited before it is narrowed to int. A length of
    // 0 gives index 0.
    int clampIndex (juce::int64 index, int length) { return static_cast<int> (juce::jlimit<juce::int64> (0, juce::jmax (0, length - 1), index)); }

    // Turns a stored point, a fraction of the sample, into a frame. A point of 1.0 lands on the
    // last frame: with length 1000 it rounds to 1000 and is clamped to 999.
    int indexOf (double position, int length) { return length < 1 ? 0 : clampIndex (std::llround (position * length), length); }

    // One coarse step is 1/127 of the length, and the full fine travel adds 16 such steps. With
    // length 12700, coarse 10 gives 1000 and fine 127 adds 1600, so the start is frame 2600.
    int startFromFaders (int coarse, int fine, int length)
    {
        const auto c = juce::jlimit (0, 127, coarse);
        const auto f = juce::jlimit (0, 127, fine);
        return clampIndex (std::llround (c * length / 127.0 + f * length / 127.0 * 16.0 / 127.0), length);
    }

    // Mirrors the start: the fine fader subtracts as it goes down, so 127/127 reaches the last
    // frame. With length 12700, coarse 100 and fine 0 give 10000 - 1600 = 8400.
    int endFromFaders (int coarse, int fine, int length)
    {
        const auto c = juce::jlimit (0, 127, coarse);
        const auto f = juce::jlimit (0, 127, fine);
        return clampIndex (std::llround (c * length / 127.0 - (127 - f) * length / 127.0 * 16.0 / 127.0), length);
    }

    // The smallest region a coarse move may leave is one coarse step, 100 frames for a length of
    // 12700, and at least one frame for very short samples.
    int coarseGap (int length) { return juce::jmax (1, static_cast<int> (std::lround (length / 127.0))); }

    // Compares points and faders exactly, so a fader that moved while its point was held back
    // still counts as a change worth an undo step.
    bool sameTruncation (const TruncationValues& a, const TruncationValues& b)
    {
        return a.startPoint == b.startPoint && a.endPoint == b.endPoint && a.loopPoint == b.loopPoint && a.coarseStartFader == b.coarseStartFader
               && a.fineStartFader == b.fineStartFader && a.coarseEndFader == b.coarseEndFader && a.fineEndFader == b.fineEndFader
               && a.loopFader == b.loopFader && a.fineLoopFader == b.fineLoopFader;
    }

    // Working copy of the six faders, in fader index order; fadersOf relies on that order in its
    // braces.
    struct FaderSet
    {
        int coarseStart, fineStart, coarseEnd, fineEnd, loop, fineLoop;
    };

    FaderSet fadersOf (const PadParameters& pad)
    {
        const auto& live = pad.getLiveSnapshot();
        return { live.coarseStartFader.get(), live.fineStartFader.get(), live.coarseEndFader.get(),
                 live.fineEndFader.get(), live.loopFader.get(), live.fineLoopFader.get() };
    }
} // namespace

void PerformanceModeManager::SnapTimer::timerCallback()
{
    // A JUCE timer repeats until stopped; stopping it first makes this a one-shot.
    stopTimer();
    manager.snapTruncatePoint();
}

// Finds the one target that fader moves, snapping, fader loading and gestures share. Null covers a
// missing pad store, a selection out of range and an address that does not resolve, so a non-null
// result also proves that pads is set.
PadParameters* PerformanceModeManager::truncatedParameters() const
{
    if (pads == nullptr)
        return nullptr;
    const auto pad = pads->getSelectedPad();
    if (pad < 0 || pad >= numPads)
        return nullptr;
    // A bank in a multi mode truncates the voice of the slot, over its source pad's sample.
    if (inMultiMode (pads->getBankMultiMode (pad / padsPerBank)))
        return PadAddress::ofSlot (pad / padsPerBank, pad % padsPerBank).resolve (pads);
    return PadAddress::ofPad (pad).resolve (pads);
}

// Returns 0 when there is no sample to index, which callers must check before dividing by the
// length.
int PerformanceModeManager::truncateSampleLength() const
{
    if (sampleStore == nullptr || pads == nullptr)
        return 0;
    const auto id = effectiveSampleIdForPad (*pads, pads->getSelectedPad());
    const auto* buffer = id.isNotEmpty() ? sampleStore->find (id) : nullptr;
    return buffer != nullptr ? buffer->getNumSamples() : 0;
}

// Stores the moved fader, derives its point from coarse and fine together, limits that point
// against the opposite one, then places the loop again. The fader keeps the value it was given
// even where the point is held back, so the two may disagree.
void PerformanceModeManager::applyTruncateFader (int fader, int value)
{
    auto* pad = truncatedParameters();
    if (pad == nullptr || fader >= truncateFaders)
        return;
    const auto len = truncateSampleLength();
    if (len < 1)
    {
        // With no audio the faders return to the full-range position. The start and end points are
        // left alone and no snap is scheduled.
        pad->setCoarseStartFader (0);
        pad->setFineStartFader (0);
        pad->setCoarseEndFader (127);
        pad->setFineEndFader (127);
        pad->setLoopFader (0);
        pad->setFineLoopFader (0);
        pad->setLoopPoint (0.0f);
        return;
    }

    // The switch writes each value both to the pad and to this copy, so the arithmetic below sees
    // the move at once.
    auto faders = fadersOf (*pad);
    switch (fader)
    {
        case 0: pad->setCoarseStartFader (faders.coarseStart = value); break;
        case 1: pad->setFineStartFader (faders.fineStart = value); break;
        case 2: pad->setCoarseEndFader (faders.coarseEnd = value); break;
        case 3: pad->setFineEndFader (faders.fineEnd = value); break;
        case 4: pad->setLoopFader (faders.loop = value); break;
        default: pad->setFineLoopFader (faders.fineLoop = value); break;
    }

    // Only a positive allowance limits the region here.
    const auto allowance = truncateAllowance();
    auto startIndex = indexOf (pad->getLiveSnapshot().startPoint.get(), len);
    auto endIndex = indexOf (pad->getLiveSnapshot().endPoint.get(), len);
    if (fader <= 1)
    {
        auto start = startFromFaders (faders.coarseStart, faders.fineStart, len);
        // The start yields and the end stays put. With length 12700 and the end at 5000, a coarse
        // move stops at 4900 and a fine move at 4999.
        start = juce::jmin (start, endIndex - (fader == 1 ? 1 : coarseGap (len)));
        if (allowance > 0)
            start = juce::jmax (start, endIndex - allowance);
        // The allowance is applied after the gap, so it wins if it is the smaller of the two.
        // Subtracting from a low end can go below zero, which the clamp turns into frame 0.
        startIndex = clampIndex (start, len);
        pad->setStartPoint (static_cast<float> (startIndex) / static_cast<float> (len));
    }
    else if (fader <= 3)
    {
        auto end = endFromFaders (faders.coarseEnd, faders.fineEnd, len);
        // Same rules mirrored: the end is pushed up to keep the gap, then pulled back to the
        // allowance, and the start does not move.
        end = juce::jmax (end, startIndex + (fader == 3 ? 1 : coarseGap (len)));
        if (allowance > 0)
            end = juce::jmin (end, startIndex + allowance);
        endIndex = clampIndex (end, len);
        pad->setEndPoint (static_cast<float> (endIndex) / static_cast<float> (len));
    }

    // The loop keeps its place within the region after every move.
    if ((faders.loop == 0 && faders.fineLoop == 0) || endIndex - startIndex <= 1)
    {
        // Point 0.0 has a meaning of its own: snapTruncatePoint leaves a loop at 0.0 where it is.
        pad->setLoopPoint (0.0f);
    }
    else
    {
        // The loop faders divide the region, not the sample. For a region from 1000 to 2270 a step
        // is 10 frames: loop 64 gives 1640, and fine 127 adds 16 steps to reach 1800.
        const auto span = (endIndex - startIndex) / 127.0;
        const auto loop = startIndex + std::llround (faders.fineLoop * span * 16.0 / 127.0 + faders.loop * span);
        // A fine loop move, or a start or end move while the fine loop fader is up, may bring the
        // loop within one frame of the end. Otherwise a whole step is kept: in the region 1000 to
        // 2270, loop 127 stops at 2260.
        const auto fineMove = fader == 5 || (fader < 4 && faders.fineLoop > 0);
        const auto loopGap = fineMove ? 1 : juce::jmax (1, static_cast<int> (std::lround (span)));
        const auto clamped = juce::jlimit<juce::int64> (startIndex, juce::jmax (startIndex, endIndex - loopGap), loop);
        pad->setLoopPoint (static_cast<float> (clamped) / static_cast<float> (len));
    }

    // Remembers which point to snap: 0 start, 1 end, 2 loop. There is one slot, so the latest move
    // decides.
    snapTarget = fader <= 1 ? 0 : (fader <= 3 ? 1 : 2);
    snapTimer.startTimer (snapDelayMs);
}

// Returns the longest permitted region in frames of the stored audio, or -1 for no limit. The
// early return on a negative pad also covers null pads, which is dereferenced further down.
int PerformanceModeManager::truncateAllowance() const
{
    const auto pad = pads != nullptr ? pads->getSelectedPad() : -1;
    if (! regionAllowance || pad < 0 || pad >= numPads)
        return -1;
    const auto allowance = regionAllowance (pad);
    if (allowance < 0)
        return -1;
    // The points index the stored audio: the allowance is counted at that audio's own rate.
    if (sampleStore == nullptr)
        return allowance;
    const auto frames = allowanceInStoredFrames (allowance, *sampleStore, effectiveSampleIdForPad (*pads, pad));
    return static_cast<int> (std::min<juce::int64> (frames, std::numeric_limits<int>::max()));
}

// Runs from the timer or early from finalizeTruncateGesture, and reads pad, sample and points
// afresh because they may have changed since the move. It writes only the point, not its faders.
void PerformanceModeManager::snapTruncatePoint()
{
    auto* pad = truncatedParameters();
    if (pad == nullptr || sampleStore == nullptr || ! pads->isZeroCrossingSnapEnabled())
        return;
    const auto id = effectiveSampleIdForPad (*pads, pads->getSelectedPad());
    const auto* buffer = id.isNotEmpty() ? sampleStore->find (id) : nullptr;
    const auto len = buffer != nullptr ? buffer->getNumSamples() : 0;
    if (len < 1)
        return;

    const auto& live = pad->getLiveSnapshot();
    const auto point = snapTarget == 0 ? live.startPoint.get() : (snapTarget == 1 ? live.endPoint.get() : live.loopPoint.get());
    if (snapTarget == 2 && point <= 0.0f)
        return;
    // The radius is counted in the frames of the audio searched, at that audio's own rate.
    const auto rate = sampleStore->sourceRateFor (id);
    // The search reaches 5.8 ms either way: 278 frames at 48000 Hz and 256 at 44100 Hz, which is
    // also the fallback for an unknown rate.
    const auto radius = rate > 0.0 ? juce::jmax (1, static_cast<int> (std::lround (rate * 5.8 / 1000.0))) : 256;
    const auto index = static_cast<int> (juce::jlimit<juce::int64> (0, len - 1, std::llround (point * len)));
    const auto zero = clampIndex (sampleEdit::nearestZeroCrossing (*buffer, index, radius), len);

    const auto startIndex = indexOf (live.startPoint.get(), len);
    const auto endIndex = indexOf (live.endPoint.get(), len);
    const auto allowance = truncateAllowance();
    int result = zero;
    if (snapTarget == 0)
    {
        // The crossing found may lie beyond the opposite point, so the limits are applied again.
        // With the end at 500 and a crossing at 510 the start becomes 499. These limits outrank
        // the crossing, so the result need not sit on one.
        result = juce::jmax (0, juce::jmin (zero, endIndex - 1));
        if (allowance > 0)
            result = juce::jmax (result, endIndex - allowance);
        pad->setStartPoint (static_cast<float> (result) / static_cast<float> (len));
    }
    else if (snapTarget == 1)
    {
        result = juce::jmin (len - 1, juce::jmax (zero, startIndex + 1));
        if (allowance > 0)
            result = juce::jmin (result, startIndex + allowance);
        pad->setEndPoint (static_cast<float> (result) / static_cast<float> (len));
    }
    else
    {
        // If start and end fall on the same frame, the inner maximum keeps the upper limit from
        // dropping below the lower one.
        result = juce::jlimit (startIndex, juce::jmax (startIndex, endIndex - 1), zero);
        pad->setLoopPoint (static_cast<float> (result) / static_cast<float> (len));
    }
}

void PerformanceModeManager::loadTruncateFaders()
{
    // Clearing first leaves zeros when no pad resolves, and in the entries past the six faders.
    faderValues.fill (0);
    auto* pad = truncatedParameters();
    if (pad == nullptr)
        return;
    const auto len = truncateSampleLength();
    const auto selected = pads->getSelectedPad();
    if (len > 0 && inMultiMode (pads->getBankMultiMode (selected / padsPerBank)))
    {
        // A spread sets its voices' points without their faders: the faders follow the points.
        const auto faders = fadersOf (*pad);
        const auto& live = pad->getLiveSnapshot();
        const auto startIndex = indexOf (live.startPoint.get(), len);
        const auto endIndex = indexOf (live.endPoint.get(), len);
        // A mismatch of up to one coarse step is tolerated, 100 frames for a length of 12700, so
        // faders that roughly fit their points are not rewritten.
        const auto tolerance = len / 127.0;
        if (std::abs (startIndex - startFromFaders (faders.coarseStart, faders.fineStart, len)) > tolerance
            || std::abs (endIndex - endFromFaders (faders.coarseEnd, faders.fineEnd, len)) > tolerance)
        {
            const auto [coarseStart, fineStart] = samplePoint::startToCoarseFine (startIndex, len);
            const auto [coarseEnd, fineEnd] = samplePoint::endToCoarseFine (endIndex, len);
            int loop = 0;
            // Inverts the placement in applyTruncateFader: in a region from 1000 to 2270, a loop
            // at frame 1640 gives 640 / 10 = 64. A loop at or before the start gives 0, and the
            // fine part is dropped.
            if (live.loopPoint.get() > live.startPoint.get() && endIndex - startIndex > 1)
                loop = juce::jlimit (0, 127, juce::roundToInt ((indexOf (live.loopPoint.get(), len) - startIndex) / ((endIndex - startIndex) / 127.0)));
            pad->setCoarseStartFader (coarseStart);
            pad->setFineStartFader (fineStart);
            pad->setCoarseEndFader (coarseEnd);
            pad->setFineEndFader (fineEnd);
            pad->setLoopFader (loop);
            pad->setFineLoopFader (0);
        }
    }
    // Read again because the block above may just have rewritten the pad's faders.
    const auto faders = fadersOf (*pad);
    const int values[] = { faders.coarseStart, faders.fineStart, faders.coarseEnd, faders.fineEnd, faders.loop, faders.fineLoop };
    for (int i = 0; i < truncateFaders; ++i)
        faderValues[static_cast<size_t> (i)] = juce::jlimit (0, 127, values[i]);
}

// Captures the values to return to on undo, so it has to run before the gesture's first move
// reaches the pad. False means nothing was recorded.
bool PerformanceModeManager::recordTruncateGesture (int fader)
{
    if (editHistory == nullptr || pads == nullptr || fader >= truncateFaders)
        return false;
    const auto selected = pads->getSelectedPad();
    const auto* target = truncatedParameters();
    if (target == nullptr)
        return false;
    Gesture g;
    g.fader = fader;
    g.mode = truncate;
    g.pad = selected;
    g.truncate = true;
    const auto bank = selected / padsPerBank;
    if (const auto* multi = pads->getBankMultiMode (bank); inMultiMode (multi))
    {
        // The voice is kept as bank and slot rather than as a pointer, so that
        // finalizeTruncateGesture can resolve it again later.
        g.onMultiVoice = true;
        g.bank = bank;
        g.slot = selected % padsPerBank;
        g.sourcePad = bank * padsPerBank + multi->getSourcePad() % padsPerBank;
    }
    g.truncateBefore = std::make_shared<TruncationValues> (TruncationValues::capture (*target));
    gesture = g;
    return true;
}

void PerformanceModeManager::finalizeTruncateGesture (int fader)
{
    juce::ignoreUnused (fader);
    if (! gesture.has_value() || ! gesture->truncate)
    {
        resetGesture();
        return;
    }
    // Copied and reset up front, so each return below leaves no gesture behind.
    const auto g = *gesture;
    resetGesture();
    // If the mode or selection changed meanwhile, the gesture is dropped without an undo step. The
    // check also ensures that the snap below acts on the pad the gesture began on.
    if (pads == nullptr || currentMode != truncate || pads->getSelectedPad() != g.pad)
        return;
    const auto address = g.onMultiVoice ? PadAddress::ofSlot (g.bank, g.slot) : PadAddress::ofPad (g.pad);
    if (address.resolve (pads) == nullptr)
        return;

    // A snap still pending is done now, so the captured end state includes it and the timer cannot
    // shift the point after the undo step is stored.
    if (snapTimer.isTimerRunning())
    {
        snapTimer.stopTimer();
        snapTruncatePoint();
    }
    const auto after = TruncationValues::capture (*address.resolve (pads));
    if (editHistory == nullptr || g.truncateBefore == nullptr || sameTruncation (*g.truncateBefore, after))
        return;

    auto command = g.onMultiVoice ? std::make_unique<TruncateCommand> (pads, g.bank, g.slot, *g.truncateBefore, after)
                                  : std::make_unique<TruncateCommand> (pads, g.pad, *g.truncateBefore, after);
    // The command may outlive this manager in the history, hence the weak reference instead of a
    // plain this.
    command->onChanged = [weak = juce::WeakReference<PerformanceModeManager> (this)]
    {
        if (auto* self = weak.get())
        {
            self->setMode (truncate);
            self->loadFaderValues();
            if (self->onFaderValuesReloaded)
                self->onFaderValuesReloaded();
        }
    };
    // A voice's edit is recorded under the source pad of its bank.
    const auto recordedPad = g.onMultiVoice ? g.sourcePad : g.pad;
    editHistory->perform (command.release(), recordedPad, "Truncate");
}

// Checks everything first, then takes the checkpoint, copies the region, commits it and resets the
// points to suit the shorter sample. Returns before the commit leave the pad's sample and points
// as they were.
PerformanceModeManager::TruncateOutcome PerformanceModeManager::applyTruncate()
{
    if (sampleStore == nullptr || sampleCommitter == nullptr || pads == nullptr)
        return TruncateOutcome::nothingToCut;
    const auto padIndex = pads->getSelectedPad();
    auto* pad = PadAddress::ofPad (padIndex).resolve (pads);
    if (pad == nullptr)
        return TruncateOutcome::nothingToCut;
    // The faders of a spread bank move its voices' points, not the pad's: the pad's own
    // points are not what was heard.
    if (inMultiMode (pads->getBankMultiMode (padIndex / padsPerBank)))
        return TruncateOutcome::multiBank;

    const auto id = pad->getSampleId();
    const auto* source = id.isNotEmpty() ? sampleStore->find (id) : nullptr;
    const auto len = source != nullptr ? source->getNumSamples() : 0;
    if (len < 1)
        return TruncateOutcome::nothingToCut;
    const auto& live = pad->getLiveSnapshot();
    const auto s = indexOf (live.startPoint.get(), len);
    const auto e = indexOf (live.endPoint.get(), len);
    // Both ends are inclusive, so a region from 0 to the last frame already is the whole sample.
    if (s >= e || (s == 0 && e == len - 1))
        return TruncateOutcome::nothingToCut;

    // The cut is no undo step: without a checkpoint there would be no way back.
    const auto label = "Truncate " + padLabel (padIndex);
    if (! captureCheckpoint || ! captureCheckpoint (label).has_value())
        return TruncateOutcome::busy;

    // The end frame is kept: 100 to 599 makes 500 frames.
    const auto frames = e - s + 1;
    auto cut = std::make_unique<juce::AudioBuffer<float>> (source->getNumChannels(), frames);
    // A new JUCE buffer has undefined contents, so silence must be written explicitly.
    if (source->hasBeenCleared())
        cut->clear();
    else
        for (int channel = 0; channel < source->getNumChannels(); ++channel)
            cut->copyFrom (channel, 0, *source, channel, s, frames);

    // The id carries the frame range, such as "#trunc:100-599" after the old id. The rate is
    // looked up under the old id because the cut keeps the rate of its source.
    const auto newId = id + "#trunc:" + juce::String (s) + "-" + juce::String (e);
    const auto rate = sampleStore->sourceRateFor (id);
    sampleCommitter->cutPadForCommit (padIndex);
    if (! sampleCommitter->commitSampleToPad (newId, std::move (cut), rate).ok)
        return TruncateOutcome::failed;

    // A snap left pending from the last move would otherwise shift a point on the new sample after
    // the reset below.
    snapTimer.stopTimer();
    samplenames::assignDerivedSample (*pad, newId);

    // Asked only after the new id is assigned, since the allowance is counted for the sample the
    // pad currently uses.
    const auto allowance = truncateAllowance();
    if (allowance >= 1 && allowance < frames)
    {
        // The cut can still be longer than the allowance: with 1000 frames and an allowance of 800
        // the end point becomes 0.8, and its faders are derived to match.
        const auto [coarse, fine] = samplePoint::endToCoarseFine (allowance, frames);
        pad->setEndPoint (static_cast<float> (allowance) / static_cast<float> (frames));
        pad->setCoarseEndFader (coarse);
        pad->setFineEndFader (fine);
    }
    else
    {
        // A point of 1.0 resolves to the last frame, so confirming again straight away finds
        // nothing to cut.
        pad->setEndPoint (1.0f);
        pad->setCoarseEndFader (127);
        pad->setFineEndFader (127);
    }
    pad->setStartPoint (0.0f);
    pad->setLoopPoint (0.0f);
    pad->setCoarseStartFader (0);
    pad->setFineStartFader (0);
    pad->setLoopFader (0);
    pad->setFineLoopFader (0);

    // Follows the setters so that the reload sees the reset values, and precedes the callback so
    // that listeners do too.
    loadFaderValues();
    if (onTruncated)
        onTruncated();
    return TruncateOutcome::cut;
}
} // namespace tulo
