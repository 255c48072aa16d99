/*
 * Forwards the editor's calls to the two objects that do the work: the selection model takes
 * regions, points, loop and insert point, and the sample edits take the clipboard, trimming and
 * buffer commits. Arguments and results pass through unchanged, and no checks or repaints are
 * added here, so conditions belong in the object called. Both pointers are dereferenced without a
 * test and must be set before any of these methods runs.
 */
#include "WaveformEditorComponent.h"

#include "ui/waveform/WaveformSampleEdits.h"
#include "ui/waveform/WaveformSelection.h"

// The editor's operations that its selection model and its sample edits carry out.
namespace tulo
{
// Hands out a reference to the model the editor holds, so it must not be kept beyond that model's
// life.
WaveformSelection& WaveformEditorComponent::getSelection() noexcept
{
    return *selection;
}

void WaveformEditorComponent::selectRegion (int index)
{
    selection->selectRegion (index);
}

void WaveformEditorComponent::addRegionAfterLast()
{
    selection->addRegionAfterLast();
}

void WaveformEditorComponent::deleteSelectedRegion()
{
    selection->deleteSelectedRegion();
}

bool WaveformEditorComponent::canAddRegion() const
{
    return selection->canAddRegion();
}

// The ranges are sample positions, and label is passed along with them for the edit.
void WaveformEditorComponent::applyChops (int pad, const std::vector<waveformEdit::SampleRange>& ranges, const juce::String& label)
{
    selection->applyChops (pad, ranges, label);
}

void WaveformEditorComponent::syncSelectedRegionFromPoints()
{
    selection->syncSelectedRegionFromPoints();
}

void WaveformEditorComponent::setPointsFromRange (PadParameters& params, juce::int64 a, juce::int64 b, juce::int64 length)
{
    selection->setPointsFromRange (params, a, b, length);
}

// The name editor is a member of the component itself, so this getter does not go through the
// selection model.
juce::TextEditor& WaveformEditorComponent::getRegionNameEditor() noexcept
{
    return regionNameEditor;
}

bool WaveformEditorComponent::canEdit() const
{
    return selection->canEdit();
}

bool WaveformEditorComponent::canTrim() const
{
    return selection->canTrim();
}

bool WaveformEditorComponent::isFullRange (int pad) const
{
    return selection->isFullRange (pad);
}

bool WaveformEditorComponent::hasSelection() const
{
    return selection->hasSelection();
}

void WaveformEditorComponent::setInsertPoint (juce::int64 p)
{
    selection->setInsertPoint (p);
}

void WaveformEditorComponent::toggleSetLoopMode()
{
    selection->toggleSetLoopMode();
}

void WaveformEditorComponent::clearLoop()
{
    selection->clearLoop();
}

void WaveformEditorComponent::toggleLoopPlayback()
{
    selection->toggleLoopPlayback();
}

void WaveformEditorComponent::syncSelectionFromPad()
{
    selection->syncSelectionFromPad();
}

bool WaveformEditorComponent::canPaste() const
{
    return edits->canPaste();
}

void WaveformEditorComponent::copyToClipboard()
{
    edits->copyToClipboard();
}

void WaveformEditorComponent::cutToClipboard()
{
    edits->cutToClipboard();
}

void WaveformEditorComponent::pasteFromClipboard()
{
    edits->pasteFromClipboard();
}

void WaveformEditorComponent::trimToSelection()
{
    edits->trimToSelection();
}

void WaveformEditorComponent::trimSilence()
{
    edits->trimSilence();
}

// The caller gets the sample edits' own success flag and has to test it before relying on the new
// audio.
bool WaveformEditorComponent::commitEditedBuffer (int pad, const juce::AudioBuffer<float>& buffer, double rate, const juce::String& label, juce::int64 a, juce::int64 b)
{
    return edits->commitEditedBuffer (pad, buffer, rate, label, a, b);
}
} // namespace tulo
