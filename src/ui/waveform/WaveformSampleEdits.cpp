/*
 * Copies, cuts, pastes and crops the audio of a pad. Edits of existing audio start from
 * findPadBuffer, which ties the cached buffer to the shown waveform, and build a new buffer
 * instead of changing the cached one. Cut and paste end in commitEditedBuffer, both trims in
 * cropToRange. These two commit the audio under a new key first, then change the pad between two
 * snapshots and hand the pair to the host as one undoable step.
 */
#include "ui/waveform/WaveformSampleEdits.h"

#include "edit/PadEditCommand.h"
#include "edit/PadLookup.h"
#include "engine/SampleNames.h"
#include "engine/cache/SampleCache.h"
#include "engine/interfaces/IEditorPlayback.h"
#include "engine/interfaces/ISampleCommitter.h"
#include "sampleproc/AudioEdit.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/waveform/PadPoints.h"
#include "ui/waveform/WaveformSelection.h"
#include "ui/waveform/WaveformViewRange.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    juce::String dashedUuid() { return juce::Uuid().toDashedString(); }

    /** A paste into an empty pad also makes it stereo; undo gives back its old mode. */
    class PasteNewSampleCommand : public juce::UndoableAction
    {
    public:
        // Takes ownership of `action`, which must not be null: every other call is forwarded to
        // it.
        PasteNewSampleCommand (IPadManager* manager, int padIndex, juce::UndoableAction* action, int modeBefore, int modeAfter)
            : padManager (manager), pad (padIndex), wrapped (action), audioModeBefore (modeBefore), audioModeAfter (modeAfter)
        {
        }

        bool perform() override
        {
            const auto done = wrapped->perform();
            // Set after the wrapped step has run, so this is the last write to the mode; undo
            // keeps the same order.
            setMode (audioModeAfter);
            return done;
        }

        bool undo() override
        {
            const auto done = wrapped->undo();
            setMode (audioModeBefore);
            return done;
        }

        int getSizeInUnits() override { return wrapped->getSizeInUnits(); }

    private:
        void setMode (int mode)
        {
            // The parameters are looked up on each run, so the command holds no pointer to them
            // while it waits in the history.
            if (padManager != nullptr)
                if (auto* params = padManager->getPadParametersByIndex (pad))
                    params->setAudioMode (mode);
        }

        IPadManager* padManager;
        int pad;
        std::unique_ptr<juce::UndoableAction> wrapped;
        int audioModeBefore;
        int audioModeAfter;
    };
} // namespace

WaveformSampleEdits::WaveformSampleEdits (WaveformSampleEditsHost& owner, WaveformSelection& shownSelection, WaveformViewRange& shownView) noexcept
    : host (owner), selection (shownSelection), view (shownView)
{
}

bool WaveformSampleEdits::canPaste() const
{
    const auto& clip = AudioClipboard::instance();
    if (clip.buffer == nullptr || clip.buffer->getNumSamples() < 1 || host.pads() == nullptr)
        return false;
    const auto pad = host.pads()->getSelectedPad();
    if (! validPad (pad) || host.isMultiBank (pad))
        return false;
    // An empty pad needs no selection, as the clip becomes its whole sample, but it must not hold
    // an instrument. A pad with a sample must be the shown one and have a selection or an insert
    // point to paste at.
    if (host.effectiveSampleIdOf (pad).isEmpty())
        return ! padHasInstrument (*host.pads(), pad);
    return pad == host.getShownPad() && (selection.hasSelection() || selection.getInsertPoint() >= 0);
}

std::optional<WaveformSampleEdits::PadBuffer> WaveformSampleEdits::findPadBuffer() const
{
    const auto pad = host.pads() != nullptr ? host.pads()->getSelectedPad() : -1;
    if (! validPad (pad) || host.shownLength() <= 1 || host.cache() == nullptr)
        return std::nullopt;
    const auto* cached = host.cache()->find (host.effectiveSampleIdOf (pad));
    // Selection positions are frames of the shown sample. A cached buffer of another length would
    // make them point at the wrong audio, so it is not used.
    if (cached == nullptr || cached->getNumSamples() != host.shownLength())
        return std::nullopt;
    return PadBuffer { pad, cached };
}

std::optional<juce::AudioBuffer<float>> WaveformSampleEdits::copySelectionToBuffer (double& rate)
{
    const auto range = selection.getSelectionRange();
    const auto found = findPadBuffer();
    if (! range || ! found)
        return std::nullopt;
    rate = host.cache()->sourceRateFor (host.effectiveSampleIdOf (found->pad));
    // Written as a negated comparison so that a NaN rate is caught as well as zero and negative
    // ones.
    if (! (rate > 0.0))
        rate = host.shownRate();
    if (! (rate > 0.0))
    {
        host.showNotice ("Copy failed: unknown sample rate");
        return std::nullopt;
    }
    const auto& source = *found->buffer;
    // The selection's end is inclusive: 100 to 199 is 100 frames.
    const auto length = static_cast<int> (range->end - range->start + 1);
    juce::AudioBuffer<float> copy (source.getNumChannels(), length);
    for (int c = 0; c < source.getNumChannels(); ++c)
        copy.copyFrom (c, 0, source, c, static_cast<int> (range->start), length);
    return copy;
}

void WaveformSampleEdits::copyToClipboard()
{
    double rate = 0.0;
    if (const auto copy = copySelectionToBuffer (rate))
    {
        AudioClipboard::instance().set (*copy, rate);
        host.showNotice ("Copied " + juce::String (copy->getNumSamples()) + " samples");
    }
}

void WaveformSampleEdits::cutToClipboard()
{
    if (host.committer() == nullptr || host.cache() == nullptr)
        return;
    const auto range = selection.getSelectionRange();
    const auto found = findPadBuffer();
    double rate = 0.0;
    const auto copy = copySelectionToBuffer (rate);
    if (! copy || ! range || ! found)
        return;
    const juce::AudioBuffer<float> nothing (found->buffer->getNumChannels(), 0);
    // replaceRange takes an exclusive end, hence the + 1. Replacing 100 to 199 of 1000 frames with
    // an empty buffer leaves 900.
    const auto remaining = audioEdit::replaceRange (*found->buffer, static_cast<int> (range->start), static_cast<int> (range->end + 1), nothing);
    // A cut of the whole sample stops here, because a pad cannot be given an empty buffer.
    if (! remaining || remaining->getNumSamples() < 1)
        return;
    if (! commitEditedBuffer (found->pad, *remaining, rate, "Cut", -1, -1))
        return;
    // The clipboard changes only after the commit went through, so a refused cut leaves its old
    // content in place.
    AudioClipboard::instance().set (*copy, rate);
    // Leaves the insert point where the audio was taken out. After cutting 900 to 999 of 1000
    // frames it is 900, the end of what remains, which is still a valid place to paste.
    selection.setInsertPoint (std::clamp<juce::int64> (range->start, 0, remaining->getNumSamples()));
    host.showNotice ("Cut " + juce::String (range->end - range->start + 1) + " samples");
}

void WaveformSampleEdits::pasteFromClipboard()
{
    const auto& clip = AudioClipboard::instance();
    if (! canPaste() || clip.buffer == nullptr || clip.buffer->getNumSamples() < 1 || host.cache() == nullptr || host.committer() == nullptr)
        return;
    const auto clipBuffer = clip.buffer; // a commit may replace the clipboard's buffer
    const auto clipRate = clip.sampleRate;
    const auto pad = host.pads()->getSelectedPad();
    if (host.effectiveSampleIdOf (pad).isEmpty())
    {
        // The clip is committed at its own rate without conversion, since there is no other audio
        // to match. The -1 pair keeps the default points.
        if (! (clipRate > 0.0) || ! commitEditedBuffer (pad, *clipBuffer, clipRate, "Paste", -1, -1))
            host.showNotice ("Paste failed");
        return;
    }
    const auto found = findPadBuffer();
    if (! found)
        return;
    juce::int64 start = 0;
    juce::int64 end = 0;
    if (const auto range = selection.getSelectionRange())
    {
        // From here `end` is exclusive. A selection is replaced by the clip; an insert point gives
        // start == end, so nothing is removed, and a point at the buffer's length appends.
        start = range->start;
        end = range->end + 1;
    }
    else if (selection.getInsertPoint() >= 0)
    {
        start = end = std::min<juce::int64> (selection.getInsertPoint(), found->buffer->getNumSamples());
    }
    else
    {
        return;
    }
    const auto rate = host.cache()->sourceRateFor (host.effectiveSampleIdOf (pad));
    if (! (rate > 0.0))
    {
        host.showNotice ("Paste failed");
        return;
    }
    // The lengths are known before any audio is converted: a paste that could never be
    // committed is refused before it builds a clip of up to 4 GB.
    const auto clipLength = audioEdit::convertedLength (clipBuffer->getNumSamples(), clipRate, rate);
    if (! clipLength || *clipLength < 1)
    {
        host.showNotice ("Paste failed");
        return;
    }
    // The length after the paste: 1000 frames with 100 replaced by a clip of 50 gives 950. start
    // and end are 64-bit, so the sum is not limited to the int range of the buffer lengths.
    if (found->buffer->getNumSamples() - (end - start) + *clipLength >= audioEdit::maxSamples)
    {
        host.showNotice ("Paste failed: sample too long");
        return;
    }
    const auto converted = audioEdit::convertForPaste (*clipBuffer, clipRate, rate, found->buffer->getNumChannels());
    if (! converted || converted->getNumSamples() < 1)
    {
        host.showNotice ("Paste failed");
        return;
    }
    const auto result = audioEdit::replaceRange (*found->buffer, static_cast<int> (start), static_cast<int> (end), *converted);
    if (! result)
    {
        host.showNotice ("Paste failed: sample too long");
        return;
    }
    // The pasted part becomes the play range, with an inclusive end: 50 frames pasted at 100 give
    // 100 to 149.
    if (! commitEditedBuffer (pad, *result, rate, "Paste", start, start + converted->getNumSamples() - 1))
        host.showNotice ("Paste failed");
}

// The shared last stage of cut and paste. `a` and `b` are the inclusive play range in the new
// buffer, or -1 for the default points. A false return means the pad's parameters were not
// touched.
bool WaveformSampleEdits::commitEditedBuffer (int pad, const juce::AudioBuffer<float>& buffer, double rate, const juce::String& label, juce::int64 a, juce::int64 b)
{
    if (host.isGestureOpen() || host.pads() == nullptr || host.cache() == nullptr || host.committer() == nullptr
        || ! validPad (pad) || ! (rate > 0.0) || buffer.getNumSamples() < 1 || buffer.getNumChannels() < 1)
        return false;
    auto* params = host.pads()->getPadParametersByIndex (pad);
    if (params == nullptr)
        return false;
    const auto sid = host.storedSampleIdOf (pad);
    const auto hadSample = sid.isNotEmpty();
    // The uuid gives each edit a key of its own, so a second edit of the same sample does not
    // collide with the first. An empty pad has no id to build on and gets the "clip:" form.
    const auto key = hadSample ? sid + "#edit:" + dashedUuid() : "clip:" + dashedUuid();
    if (! host.committer()->commitSampleToPad (key, std::make_unique<juce::AudioBuffer<float>> (buffer), rate).ok)
        return false;
    host.checkpointBefore (label, pad);

    // Must come before assignSampleId and the other writes below, as this is the state undo goes
    // back to.
    const auto before = PadEditCommand::captureSnapshot (*params);
    const auto audioModeBefore = static_cast<int> (params->getLiveSnapshot().audioMode);
    // Only a zoomed view is worth keeping: with 1000 frames, 200 to 500 is restored after the
    // refresh, while 0 to 1000 is left to the refresh. The bounds are copied now, before the
    // refresh can change them.
    const auto keepView = hadSample && pad == host.getShownPad() && (view.totalSamples == 0 || view.span() < view.totalSamples);
    const auto viewStart = view.viewStart;
    const auto viewEnd = view.viewEnd;

    // Read while the pad still has the old id, then written back below so that an edited sample
    // keeps its shown name.
    const auto oldName = samplenames::shownName (*params);
    params->assignSampleId (key);
    const auto n = static_cast<juce::int64> (buffer.getNumSamples());
    // Points are fractions of the sample's length, so the old ones would fall on other frames in a
    // buffer of a new length.
    applyPadPoints (*params, selection.defaultPointsFor (pad, n));
    // A range over the whole buffer adds nothing to the defaults and is skipped, as is the -1
    // pair.
    if (a >= 0 && a <= b && b < n && (a > 0 || b < n - 1))
        selection.setPointsFromRange (*params, a, b, n);
    // The old regions were laid out on the old audio. The selected index is reset with them, since
    // it would refer to a region that is gone.
    params->clearRegions();
    selection.markSelectedRegion (-1);
    if (! hadSample)
    {
        params->setPadName ("Pasted");
        params->setAudioMode (0);
    }
    else if (oldName.isNotEmpty())
    {
        params->setPadName (oldName);
    }
    const auto after = PadEditCommand::captureSnapshot (*params);
    // Before the refresh, because a paste into an empty pad may target a pad other than the shown
    // one.
    host.setShownPad (pad);
    auto* command = new PadEditCommand (host.pads(), host.playback(), pad, before, after);
    if (hadSample)
        host.performEdit (command, label);
    else
        host.performEdit (new PasteNewSampleCommand (host.pads(), pad, command, audioModeBefore, 0), label);

    host.refreshFromPad();
    if (keepView && pad == host.getShownPad())
    {
        view.setViewRange (viewStart, viewEnd);
        // The edit may have shortened the sample: a kept view of 200 to 500 does not fit once only
        // 400 frames remain.
        view.clampToContent();
        host.viewChanged();
    }
    host.repaintEditor();
    return true;
}

// Here `a` is inclusive and `b` exclusive, unlike the pair commitEditedBuffer takes.
void WaveformSampleEdits::cropToRange (int pad, const juce::AudioBuffer<float>& buffer, juce::int64 a, juce::int64 b, const juce::String& label)
{
    if (host.pads() == nullptr || host.cache() == nullptr || host.committer() == nullptr)
        return;
    auto* params = host.pads()->getPadParametersByIndex (pad);
    if (params == nullptr)
        return;
    const auto n = static_cast<juce::int64> (buffer.getNumSamples());
    const auto start = a < 0 ? juce::int64 { 0 } : std::min (a, std::max<juce::int64> (n - 1, 0));
    // Keeps at least one frame of a buffer that has any. With 1000 frames, -5 and 0 become 0 and
    // 1, and 2000 and 3000 become 999 and 1000.
    const auto end = b < start + 1 ? start + 1 : std::min (b, n);
    const auto length = end - start;
    const auto sid = host.storedSampleIdOf (pad);
    if (length <= 0 || sid.isEmpty())
        return;
    auto cropped = std::make_unique<juce::AudioBuffer<float>> (buffer.getNumChannels(), static_cast<int> (length));
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        cropped->copyFrom (c, 0, buffer, c, static_cast<int> (start), static_cast<int> (length));
    // Built from the range instead of a uuid, so the same crop of the same stored sample gives the
    // same key, such as "#trim:100-200" after the id.
    const auto key = sid + "#trim:" + juce::String (start) + "-" + juce::String (end);
    const auto rate = host.cache()->sourceRateFor (sid);
    host.checkpointBefore ("Crop", pad);
    if (! host.committer()->commitSampleToPad (key, std::move (cropped), rate).ok)
        return;
    const auto before = PadEditCommand::captureSnapshot (*params);
    samplenames::assignDerivedSample (*params, key);
    applyPadPoints (*params, selection.defaultPointsFor (pad, length));
    params->clearRegions();
    selection.markSelectedRegion (-1);
    const auto after = PadEditCommand::captureSnapshot (*params);
    host.performEdit (new PadEditCommand (host.pads(), host.playback(), pad, before, after), label);
    host.refreshFromPad();
    host.repaintEditor();
}

void WaveformSampleEdits::trimToSelection()
{
    if (const auto found = findPadBuffer())
    {
        const auto points = capturePadPoints (*host.pads()->getPadParametersByIndex (found->pad));
        // The range comes from the pad's start and end points, not from `selection`. The end point
        // names the last frame kept, so 1 is added for the exclusive end.
        cropToRange (found->pad, *found->buffer, fractionToSample (points.startPoint, host.shownLength()), fractionToSample (points.endPoint, host.shownLength()) + 1, "Trim");
    }
}

void WaveformSampleEdits::trimSilence()
{
    const auto found = findPadBuffer();
    if (! found)
        return;
    const auto& buffer = *found->buffer;
    // About 0.004 of full scale, which is 20 * -2.4 = -48 dB.
    const auto threshold = std::pow (10.0f, -2.4f);
    const auto loud = [&buffer, threshold] (int i)
    {
        // One channel at or over the threshold is enough, so a frame counts as silent only when
        // all channels are below it.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (std::abs (buffer.getSample (c, i)) >= threshold)
                return true;
        return false;
    };
    const auto n = buffer.getNumSamples();
    auto first = 0;
    while (first < n && ! loud (first))
        ++first;
    // A sample that is silent throughout is left alone, as no frame would remain.
    if (first == n)
        return;
    auto last = n - 1;
    while (last > first && ! loud (last))
        --last;
    // Nothing to remove at either end, so no new sample and no undo step are made.
    if (first == 0 && last == n - 1)
        return;
    // With the first loud frame at 120 and the last at 899, this keeps 120 up to 900, or 780
    // frames. Quiet passages between the two stay.
    cropToRange (found->pad, buffer, first, last + 1, "Trim Silence");
}
} // namespace tulo
