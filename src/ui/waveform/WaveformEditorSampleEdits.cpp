/*
 * Copies, cuts, pastes and crops the audio of the selected pad. Sample data is not changed in
 * place: an edit builds another buffer, commits it under another sample id and records the pad's
 * state before and after as one undoable step. Cut and paste meet in commitEditedBuffer and the
 * trims in cropToRange; work on a loaded pad starts from findPadBuffer, which hands out a buffer
 * only if it is as long as the waveform on screen. Selection ranges have an inclusive end, while
 * replaceRange and cropToRange take an exclusive one, hence the + 1 where they meet.
 */
#include "WaveformEditorComponent.h"

#include "edit/PadEditCommand.h"
#include "edit/PadLookup.h"
#include "engine/cache/SampleCache.h"
#include "engine/interfaces/ISampleCommitter.h"
#include "sampleproc/AudioEdit.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/waveform/TrimCommand.h"
#include "ui/waveform/WaveformConfirmOverlay.h"

#include <algorithm>
#include <cmath>

// The selection (the pad's start and end points), the loop point, the clipboard and the
// crops of the waveform editor.
namespace tulo
{
namespace
{
    juce::String dashedUuid() { return juce::Uuid().toDashedString(); }

    /** A paste into an empty pad also makes it stereo; undo gives back its old mode. */
    class PasteNewSampleCommand : public juce::UndoableAction
    {
    public:
        PasteNewSampleCommand (IPadManager* manager, int padIndex, juce::UndoableAction* action, int modeBefore, int modeAfter)
            : padManager (manager), pad (padIndex), wrapped (action), audioModeBefore (modeBefore), audioModeAfter (modeAfter)
        {
        }

        bool perform() override
        {
            // The wrapped step runs first and the mode is written last, so the mode set here
            // stands whatever the wrapped step leaves behind. undo() keeps the same order.
            const auto done = wrapped->perform();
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
            if (padManager != nullptr)
                if (auto* params = padManager->getPadParametersByIndex (pad))
                    params->setAudioMode (mode);
        }

        IPadManager* padManager;
        int pad;
        // Owned here: the constructor takes over the raw pointer it is given.
        std::unique_ptr<juce::UndoableAction> wrapped;
        int audioModeBefore;
        int audioModeAfter;
    };
} // namespace

//==============================================================================
bool WaveformEditorComponent::canPaste() const
{
    // An empty pad takes a paste as a whole new sample, provided it holds no instrument. A loaded
    // pad must be the one on screen and needs a place for the audio: a selection to replace or an
    // insert point, where a negative insert point means none.
    const auto& clip = AudioClipboard::instance();
    if (clip.buffer == nullptr || clip.buffer->getNumSamples() < 1 || padManager == nullptr)
        return false;
    const auto pad = padManager->getSelectedPad();
    if (! validPad (pad) || isMultiBank (pad))
        return false;
    if (effectiveSampleIdOf (pad).isEmpty())
        return ! padHasInstrument (*padManager, pad);
    return pad == shownPad && (hasSelection() || getInsertPoint() >= 0);
}

// Pairs the selected pad with its cached audio. The pointer is borrowed from the cache, so callers
// build their own buffer from it before they commit anything.
std::optional<WaveformEditorComponent::PadBuffer> WaveformEditorComponent::findPadBuffer() const
{
    const auto pad = padManager != nullptr ? padManager->getSelectedPad() : -1;
    if (! validPad (pad) || sampleLength <= 1 || sampleCache == nullptr)
        return std::nullopt;
    const auto* cached = sampleCache->find (effectiveSampleIdOf (pad));
    // Selection and insert point are counted on the shown waveform. A cached buffer of another
    // length would make them point at the wrong samples, so it counts as not found.
    if (cached == nullptr || cached->getNumSamples() != sampleLength)
        return std::nullopt;
    return PadBuffer { pad, cached };
}

//==============================================================================
bool WaveformEditorComponent::isQuestionOpen() const
{
    return confirm->isShowing();
}

//==============================================================================
void WaveformEditorComponent::toggleZeroCrossingSnap()
{
    if (padManager == nullptr)
        return;
    padManager->setZeroCrossingSnapEnabled (! padManager->isZeroCrossingSnapEnabled());
    repaint();
}

void WaveformEditorComponent::toggleMakeupGain()
{
    if (padManager == nullptr)
        return;
    padManager->setMakeupGainEnabled (! padManager->isMakeupGainEnabled());
    repaint();
}

//==============================================================================
std::optional<juce::AudioBuffer<float>> WaveformEditorComponent::copySelectionToBuffer (double& rate)
{
    // Fills rate as well as returning the audio. It changes neither the pad nor the clipboard, so
    // cutToClipboard can call it before knowing whether its commit will succeed.
    const auto range = selection.getSelectionRange();
    const auto found = findPadBuffer();
    if (! range || ! found)
        return std::nullopt;
    rate = sampleCache->sourceRateFor (effectiveSampleIdOf (found->pad));
    // Written as a negated comparison so that NaN is turned down along with zero and negative
    // rates. The editor's own rate is the fallback.
    if (! (rate > 0.0))
        rate = sampleRate;
    if (! (rate > 0.0))
    {
        showNotice ("Copy failed: unknown sample rate");
        return std::nullopt;
    }
    const auto& source = *found->buffer;
    // Both ends belong to the selection: 100 to 199 gives 199 - 100 + 1 = 100 samples.
    const auto length = static_cast<int> (range->end - range->start + 1);
    juce::AudioBuffer<float> copy (source.getNumChannels(), length);
    for (int c = 0; c < source.getNumChannels(); ++c)
        copy.copyFrom (c, 0, source, c, static_cast<int> (range->start), length);
    return copy;
}

void WaveformEditorComponent::copyToClipboard()
{
    double rate = 0.0;
    if (const auto copy = copySelectionToBuffer (rate))
    {
        AudioClipboard::instance().set (*copy, rate);
        showNotice ("Copied " + juce::String (copy->getNumSamples()) + " samples");
    }
}

void WaveformEditorComponent::cutToClipboard()
{
    if (sampleCommitter == nullptr || sampleCache == nullptr)
        return;
    const auto range = selection.getSelectionRange();
    const auto found = findPadBuffer();
    double rate = 0.0;
    const auto copy = copySelectionToBuffer (rate);
    if (! copy || ! range || ! found)
        return;
    // A replacement of zero samples turns replaceRange into a deletion. Its end is exclusive, so a
    // selection of 100 to 199 is passed as 100 and 200.
    const juce::AudioBuffer<float> nothing (found->buffer->getNumChannels(), 0);
    const auto remaining = audioEdit::replaceRange (*found->buffer, static_cast<int> (range->start), static_cast<int> (range->end + 1), nothing);
    // Cutting the whole sample would leave nothing to commit, so it does nothing.
    if (! remaining || remaining->getNumSamples() < 1)
        return;
    if (! commitEditedBuffer (found->pad, *remaining, rate, "Cut", -1, -1))
        return;
    // The clipboard is written only after the commit went through; a cut that fails leaves the
    // earlier clipboard content in place.
    AudioClipboard::instance().set (*copy, rate);
    // The insert point goes to the seam, so a paste right after the cut lands where the audio was
    // taken. Cutting 900 to 999 from 1000 samples leaves 900 and puts it at 900, the very end.
    setInsertPoint (std::clamp<juce::int64> (range->start, 0, remaining->getNumSamples()));
    showNotice ("Cut " + juce::String (range->end - range->start + 1) + " samples");
}

void WaveformEditorComponent::pasteFromClipboard()
{
    const auto& clip = AudioClipboard::instance();
    if (! canPaste() || clip.buffer == nullptr || clip.buffer->getNumSamples() < 1 || sampleCache == nullptr || sampleCommitter == nullptr)
        return;
    const auto clipBuffer = clip.buffer; // a commit may replace the clipboard's buffer
    const auto clipRate = clip.sampleRate;
    const auto pad = padManager->getSelectedPad();
    // With no audio to match, the clip keeps its own rate and channel count and becomes the pad's
    // sample unconverted. The -1, -1 asks for the default start and end points.
    if (effectiveSampleIdOf (pad).isEmpty())
    {
        if (! (clipRate > 0.0) || ! commitEditedBuffer (pad, *clipBuffer, clipRate, "Paste", -1, -1))
            showNotice ("Paste failed");
        return;
    }
    const auto found = findPadBuffer();
    if (! found)
        return;
    juce::int64 start = 0;
    juce::int64 end = 0;
    if (const auto range = selection.getSelectionRange())
    {
        start = range->start;
        end = range->end + 1;
    }
    else if (getInsertPoint() >= 0)
    {
        // An empty range removes nothing, so the clip is inserted. The upper limit is the length
        // itself, which lets a paste append after the last sample.
        start = end = std::min<juce::int64> (getInsertPoint(), found->buffer->getNumSamples());
    }
    else
    {
        return;
    }
    const auto rate = sampleCache->sourceRateFor (effectiveSampleIdOf (pad));
    if (! (rate > 0.0))
    {
        showNotice ("Paste failed");
        return;
    }
    // The lengths are known before any audio is converted: a paste that could never be
    // committed is refused before it builds a clip of up to 4 GB.
    const auto clipLength = audioEdit::convertedLength (clipBuffer->getNumSamples(), clipRate, rate);
    if (! clipLength || *clipLength < 1)
    {
        showNotice ("Paste failed");
        return;
    }
    // The resulting length is what stays plus what comes in: replacing 100 to 199 of 1000 samples
    // with a clip of 500 gives 1000 - 100 + 500 = 1400.
    if (found->buffer->getNumSamples() - (end - start) + *clipLength >= audioEdit::maxSamples)
    {
        showNotice ("Paste failed: sample too long");
        return;
    }
    const auto converted = audioEdit::convertForPaste (*clipBuffer, clipRate, rate, found->buffer->getNumChannels());
    if (! converted || converted->getNumSamples() < 1)
    {
        showNotice ("Paste failed");
        return;
    }
    const auto result = audioEdit::replaceRange (*found->buffer, static_cast<int> (start), static_cast<int> (end), *converted);
    if (! result)
    {
        showNotice ("Paste failed: sample too long");
        return;
    }
    // The pasted audio becomes the selection, with an inclusive end: 500 samples pasted at 100
    // select 100 to 599.
    if (! commitEditedBuffer (pad, *result, rate, "Paste", start, start + converted->getNumSamples() - 1))
        showNotice ("Paste failed");
}

// Commits the buffer to the pad and makes one undo step of it; false means that no step was made.
// The range a to b, inclusive, becomes the pad's start and end if it fits. The buffer's length is
// read again after the commit, so the caller must keep the buffer alive for the whole call.
bool WaveformEditorComponent::commitEditedBuffer (int pad, const juce::AudioBuffer<float>& buffer, double rate, const juce::String& label, juce::int64 a, juce::int64 b)
{
    if (gestures.isEditOpen() || padManager == nullptr || sampleCache == nullptr || sampleCommitter == nullptr
        || ! validPad (pad) || ! (rate > 0.0) || buffer.getNumSamples() < 1 || buffer.getNumChannels() < 1)
        return false;
    auto* params = padManager->getPadParametersByIndex (pad);
    if (params == nullptr)
        return false;
    const auto sid = sampleIdOf (*params);
    const auto hadSample = sid.isNotEmpty();
    // The random part gives each edit its own id, so two edits of the same sample do not share a
    // key. An empty pad has no id to build on and gets a "clip:" key.
    const auto key = hadSample ? sid + "#edit:" + dashedUuid() : "clip:" + dashedUuid();
    if (! sampleCommitter->commitSampleToPad (key, std::make_unique<juce::AudioBuffer<float>> (buffer), rate).ok)
        return false;
    if (captureCheckpoint)
        captureCheckpoint (label + " " + padLabel (pad));

    // Taken before assignSampleId and the writes below, so that the step spans all of them.
    const auto before = PadEditCommand::captureSnapshot (*params);
    const auto audioModeBefore = static_cast<int> (params->getLiveSnapshot().audioMode);
    // A zoomed view of the shown pad is kept across the edit. A view of the whole sample is not,
    // since its old end would no longer match the new length. The bounds are copied now because
    // refreshFromPad comes before they are put back.
    const auto keepView = hadSample && pad == shownPad && (viewport.totalSamples == 0 || viewport.span() < viewport.totalSamples);
    const auto viewStart = viewport.viewStart;
    const auto viewEnd = viewport.viewEnd;

    const auto oldName = params->getPadName();
    params->assignSampleId (key);
    const auto n = static_cast<juce::int64> (buffer.getNumSamples());
    applyPadPoints (*params, selection.defaultPointsFor (pad, n));
    // A range counts only if it lies inside the sample and is narrower than it. With 1400 samples,
    // 100 to 599 is applied, while 0 to 1399 and -1, -1 keep the default points.
    if (a >= 0 && a <= b && b < n && (a > 0 || b < n - 1))
        setPointsFromRange (*params, a, b, n);
    // The regions were placed on the old audio, so they go with it and no region stays marked.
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
    // Taken once points, regions and name have their final values; anything written later would be
    // missing from the step.
    const auto after = PadEditCommand::captureSnapshot (*params);
    shownPad = pad;
    auto* command = new PadEditCommand (padManager, editorPlayback, pad, before, after);
    if (hadSample)
        performEdit (command, label);
    else
        performEdit (new PasteNewSampleCommand (padManager, pad, command, audioModeBefore, 0), label);

    refreshFromPad();
    if (keepView && pad == shownPad)
    {
        viewport.setViewRange (viewStart, viewEnd);
        // The new sample may be shorter than the old view reached, so the restored range is fitted
        // to it.
        viewport.clampToContent();
        viewChanged();
    }
    repaint();
    return true;
}

// Keeps the samples from a up to but not including b. The audio is copied before the commit and
// the source buffer is not read after it, so a buffer borrowed from the cache will do.
void WaveformEditorComponent::cropToRange (int pad, const juce::AudioBuffer<float>& buffer, juce::int64 a, juce::int64 b, const juce::String& label)
{
    if (padManager == nullptr || sampleCache == nullptr || sampleCommitter == nullptr)
        return;
    auto* params = padManager->getPadParametersByIndex (pad);
    if (params == nullptr)
        return;
    const auto n = static_cast<juce::int64> (buffer.getNumSamples());
    // Out-of-range limits are pulled in and at least one sample is kept: with 1000 samples, -5 to
    // 2000 becomes 0 to 1000, and 300 to 300 becomes 300 to 301.
    const auto start = a < 0 ? juce::int64 { 0 } : std::min (a, std::max<juce::int64> (n - 1, 0));
    const auto end = b < start + 1 ? start + 1 : std::min (b, n);
    const auto length = end - start;
    const auto sid = sampleIdOf (*params);
    if (length <= 0 || sid.isEmpty())
        return;
    auto cropped = std::make_unique<juce::AudioBuffer<float>> (buffer.getNumChannels(), static_cast<int> (length));
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        cropped->copyFrom (c, 0, buffer, c, static_cast<int> (start), static_cast<int> (length));
    // The key is built from the range alone: cropping the same sample to the same limits gives the
    // same key again.
    const auto key = sid + "#trim:" + juce::String (start) + "-" + juce::String (end);
    const auto rate = sampleCache->sourceRateFor (sid);
    if (captureCheckpoint)
        captureCheckpoint ("Crop " + padLabel (pad));
    if (! sampleCommitter->commitSampleToPad (key, std::move (cropped), rate).ok)
        return;
    const auto before = PadEditCommand::captureSnapshot (*params);
    const auto oldName = params->getPadName();
    params->assignSampleId (key);
    if (oldName.isNotEmpty())
        params->setPadName (oldName);
    // The default points are worked out for the cropped length, since the old ones were placed on
    // the longer sample.
    applyPadPoints (*params, selection.defaultPointsFor (pad, length));
    params->clearRegions();
    selection.markSelectedRegion (-1);
    const auto after = PadEditCommand::captureSnapshot (*params);
    performEdit (new PadEditCommand (padManager, editorPlayback, pad, before, after), label);
    refreshFromPad();
    repaint();
}

void WaveformEditorComponent::trimToSelection()
{
    if (const auto found = findPadBuffer())
    {
        // The points are read from the pad, not from the selection on screen. The end point is the
        // last sample kept, so the exclusive limit is one further.
        const auto points = capturePadPoints (*padManager->getPadParametersByIndex (found->pad));
        cropToRange (found->pad, *found->buffer, toSample (points.startPoint), toSample (points.endPoint) + 1, "Trim");
    }
}

void WaveformEditorComponent::trimSilence()
{
    const auto found = findPadBuffer();
    if (! found)
        return;
    const auto& buffer = *found->buffer;
    // 10 to the power of -2.4 is about 0.004 of full scale, or -48 dB. One channel reaching it is
    // enough to make a sample position loud.
    const auto threshold = std::pow (10.0f, -2.4f);
    const auto loud = [&buffer, threshold] (int i)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (std::abs (buffer.getSample (c, i)) >= threshold)
                return true;
        return false;
    };
    const auto n = buffer.getNumSamples();
    auto first = 0;
    while (first < n && ! loud (first))
        ++first;
    // A sample that is silent throughout is left alone instead of being cropped to nothing.
    if (first == n)
        return;
    auto last = n - 1;
    // Stops at first at the latest, which is known to be loud.
    while (last > first && ! loud (last))
        --last;
    // Without silence at either end no commit and no undo step are made.
    if (first == 0 && last == n - 1)
        return;
    // If the first loud sample is 120 and the last 879, the crop runs from 120 to 880 and keeps
    // 760 samples.
    cropToRange (found->pad, buffer, first, last + 1, "Trim Silence");
}
} // namespace tulo
