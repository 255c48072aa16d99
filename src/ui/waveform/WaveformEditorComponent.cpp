/*
 * Runs the waveform editor as a hub between the selected pad and the helper objects that do the
 * zooming, selecting, chopping and pitch or stretch work. Pad, bank and history notifications lead
 * to refreshFromPad, which drops the old sample, loads the new one from the cache and records it
 * in shownPad and sampleId. Mouse gestures and key presses go the other way, through the helpers
 * to the pad manager, the renderer or the edit history. Later edits and playback compare shownPad
 * with the manager's selection, so the two must agree before a pad is touched.
 */
#include "WaveformEditorComponent.h"

#include "edit/PadDerivedRenderer.h"
#include "edit/PadLookup.h"
#include "engine/SampleNames.h"
#include "engine/cache/SampleCache.h"
#include "engine/interfaces/IEditorPlayback.h"
#include "sampleproc/analysis/PadAnalysisController.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/face/RegionAllowance.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/waveform/ScaledArtCache.h"
#include "ui/waveform/WaveformChops.h"
#include "ui/waveform/WaveformConfirmOverlay.h"
#include "ui/waveform/WaveformEditorMenus.h"
#include "ui/waveform/WaveformEditorPainter.h"
#include "ui/waveform/WaveformFinePitch.h"
#include "ui/waveform/WaveformSampleEdits.h"
#include "ui/waveform/WaveformSelection.h"
#include "ui/waveform/WaveformTempoKey.h"
#include "ui/waveform/WaveformTimestretch.h"
#include "ui/waveform/WaveformZoom.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    /** The pad's sample id as its tree holds it; the live snapshot keeps only a bounded copy. */
    juce::String sampleIdOf (const PadParameters& params) { return params.getTree().getProperty (ids::sampleId).toString(); }
} // namespace

// Members are initialised in the order the class declares them, whatever the order of this list.
// Each part must therefore be declared after the ones it is given: viewport after zoom, selection
// after viewport, gestures and edits after selection, painter after art, and tempoKey after chops.
WaveformEditorComponent::WaveformEditorComponent()
    : zoom (std::make_unique<WaveformZoom> (WaveformZoom::Views { display, overview })),
      viewport (zoom->getRange()),
      selection (std::make_unique<WaveformSelection> (static_cast<WaveformSelectionHost&> (*this), WaveformSelection::Views { display, viewport, regionNameEditor })),
      gestures (*selection, display, viewport),
      edits (std::make_unique<WaveformSampleEdits> (static_cast<WaveformSampleEditsHost&> (*this), *selection, viewport)),
      confirm (std::make_unique<WaveformConfirmOverlay>()),
      art (std::make_unique<ScaledArtCache>()),
      painter (std::make_unique<WaveformEditorPainter> (*art)),
      chops (std::make_unique<WaveformChops> (static_cast<WaveformAnalysisHost&> (*this), WaveformChops::Parts { *selection, *edits, display })),
      tempoKey (std::make_unique<WaveformTempoKey> (static_cast<WaveformAnalysisHost&> (*this), WaveformTempoKey::Parts { *this, *selection, *chops })),
      timestretch (std::make_unique<WaveformTimestretch> (static_cast<WaveformPadDialogHost&> (*this))),
      finePitch (std::make_unique<WaveformFinePitch> (static_cast<WaveformPadDialogHost&> (*this)))
{
    addAndMakeVisible (display);
    addAndMakeVisible (overview);
    addAndMakeVisible (chrome);
    addAndMakeVisible (helpButton);
    // addChildComponent leaves a child hidden, so the knob, the two dialogs and the text fields
    // further down stay out of sight until something shows them.
    addChildComponent (inputGainKnob);
    addChildComponent (timestretch->getDialog());
    addChildComponent (finePitch->getDialog());
    setComponentID ("waveformEditor");
    setWantsKeyboardFocus (true);
    editHistory->addChangeListener (this);

    WaveformDisplayComponent::Gestures canvas;
    canvas.wheel = [this] (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
    { showWheel (event, wheel); };
    canvas.zoom = [this] (float x, float scale)
    {
        // The display reports magnification while zoomAt takes the inverse, so a scale of 2
        // becomes a factor of 0.5. The check keeps zero out of the division and drops negative
        // scales.
        if (scale > 0.0f)
            zoomAt (x, display.getWidth(), 1.0 / scale);
    };
    canvas.press = [this] (double x)
    { gestures.primaryDown (x); };
    canvas.drag = [this] (double x)
    { gestures.primaryDrag (x); };
    canvas.release = [this] (double x)
    { gestures.primaryUp (x); };
    canvas.pressCancelled = [this]
    { gestures.primaryCancel(); };
    canvas.altPress = [this] (double x)
    { gestures.secondaryDown (x); };
    canvas.altDrag = [this] (double x)
    { gestures.secondaryDrag (x); };
    canvas.altRelease = [this] (double x)
    { gestures.secondaryUp (x); };
    canvas.altCancelled = [this]
    { gestures.secondaryCancel(); };
    canvas.loopClear = [this]
    { clearLoop(); };
    display.setGestures (std::move (canvas));

    addChildComponent (regionNameEditor);
    regionNameEditor.setComponentID ("regionNameEditor");
    regionNameEditor.setMultiLine (false);
    regionNameEditor.setJustification (juce::Justification::centredLeft);
    regionNameEditor.setTextToShowWhenEmpty ("Chop name", juce::Colour (0xff1a3a35).withAlpha (0.5f));
    regionNameEditor.onTextChange = [this]
    { selection->onRegionNameChanged(); };
    regionNameEditor.onReturnKey = [this]
    {
        // Taking the focus away from the text field leads to onFocusLost, which commits as well,
        // so commitRegionRename has to cope with being called again after the rename is finished.
        selection->commitRegionRename();
        if (isShowing())
            grabKeyboardFocus();
    };
    regionNameEditor.onFocusLost = [this]
    { selection->commitRegionRename(); };
    regionNameEditor.onEscapeKey = [this]
    {
        // The rename must be cancelled before the focus moves, because losing focus leads to
        // onFocusLost and its commit, which would otherwise take the abandoned text.
        selection->cancelRegionRename();
        if (isShowing())
            grabKeyboardFocus();
        selection->updateRegionNameEditor();
    };

    addChildComponent (tempoKey->getBpmEditor());
    for (auto* text : { &regionNameEditor, &tempoKey->getBpmEditor() })
    {
        text->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff459a90));
        text->setColour (juce::TextEditor::textColourId, juce::Colour (0xff1a3a35));
        text->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff1a3a35));
        text->setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
        text->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::black);
    }

    inputGainKnob.setComponentID ("inputGainKnob");
    inputGainKnob.setRange (0.0, 40.0, 1.0);
    inputGainKnob.setValue (0.0, juce::dontSendNotification);
    // Turning the knob merely redraws; the gain is applied when the drag ends, so one drag causes
    // one edit rather than one per step.
    inputGainKnob.onValueChange = [this]
    { repaint(); };
    inputGainKnob.onDragEnd = [this]
    { applyInputGain(); };

    overview.onRangeRequested = [this] (juce::int64 a, juce::int64 b)
    {
        if (viewport.totalSamples > 0)
        {
            const auto span = viewport.span();
            // Centres the view on the requested range without changing the zoom. With a = 1000, b
            // = 2000 and a span of 401, the view runs from 1300 to 1701. Adding span to the
            // computed start, rather than half of it to the centre, keeps odd spans from losing a
            // sample to integer division.
            viewport.setViewRange ((a + b) / 2 - span / 2, (a + b) / 2 - span / 2 + span);
        }
        viewChanged();
    };
}

// Unhooks the editor from the objects that call back into it. The pad manager, analysis controller
// and edit history are used here if set, so they must outlive the editor or be replaced through
// their setters first.
WaveformEditorComponent::~WaveformEditorComponent()
{
    stopTimer();
    controlRegistration.detach();
    // A preview still showing is put back on its pad while the pad manager is still reachable.
    finePitch.reset();
    if (padManager != nullptr)
        padManager->removeListener (this);
    if (analysisController != nullptr)
        analysisController->removeChangeListener (this);
    editHistory->removeChangeListener (this);
}

void WaveformEditorComponent::setAnalysisController (PadAnalysisController* controller)
{
    if (controller == analysisController)
        return;
    if (analysisController != nullptr)
        analysisController->removeChangeListener (this);
    analysisController = controller;
    if (analysisController != nullptr)
        analysisController->addChangeListener (this);
}

void WaveformEditorComponent::setEditHistory (EditHistory* history)
{
    // The rest of the class uses editHistory without a null check, so passing null switches to the
    // editor's own localHistory instead of leaving no history.
    auto* next = history != nullptr ? history : &localHistory;
    if (next == editHistory)
        return;
    editHistory->removeChangeListener (this);
    editHistory = next;
    editHistory->addChangeListener (this);
    // The new history may have different steps available, so the cached undo and redo flags are
    // compared again at once rather than at its next change message.
    updateUndoRedoState();
}

void WaveformEditorComponent::setPadManager (IPadManager* manager)
{
    if (manager == padManager)
        return;
    if (padManager != nullptr)
        padManager->removeListener (this);
    padManager = manager;
    if (padManager != nullptr)
        padManager->addListener (this);
}

// Turns a zero-based pad index into its bank letter and one-based position, with eight pads to a
// bank: pad 0 is "A1" and pad 13 is "B6" (13 / 8 = 1, 13 % 8 + 1 = 6). From pad 32 on the letter
// becomes "?".
juce::String WaveformEditorComponent::padLabel (int pad)
{
    const auto bank = pad / 8;
    const juce::String letter = bank >= 0 && bank < 4 ? juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)) : "?";
    return letter + juce::String (pad % 8 + 1);
}

bool WaveformEditorComponent::isMultiBank (int pad) const
{
    if (padManager == nullptr || ! validPad (pad))
        return false;
    const auto* multi = padManager->getBankMultiMode (pad / 8);
    return multi != nullptr && multi->getActiveMode() != 0;
}

// Finds the pad whose parameters stand behind the given one. In a multi bank that is the bank's
// source pad, stored as a position within the bank: for pad 10 with source 3 the result is 8 + 3 =
// 11. Outside a multi bank, or for an invalid pad, the index comes back unchanged.
int WaveformEditorComponent::dataPadFor (int pad) const
{
    if (! isMultiBank (pad))
        return pad;
    return (pad / 8) * 8 + padManager->getBankMultiMode (pad / 8)->getSourcePad();
}

// Follows the source pad of a multi bank, unlike storedSampleIdOf, which reads the pad's own
// entry. An empty string means no manager, an invalid pad, or no sample.
juce::String WaveformEditorComponent::effectiveSampleIdOf (int pad) const
{
    if (padManager == nullptr || ! validPad (pad))
        return {};
    const auto* params = padManager->getPadParametersByIndex (dataPadFor (pad));
    return params != nullptr ? sampleIdOf (*params) : juce::String();
}

// Edits are refused in a multi bank because the waveform there belongs to the source pad, not to
// the pad that is selected. They are also refused while the selection has moved away from the pad
// on display.
bool WaveformEditorComponent::canEditPad() const
{
    return padManager != nullptr && shownPad >= 0 && padManager->getSelectedPad() == shownPad && ! isMultiBank (shownPad);
}

void WaveformEditorComponent::openForPad (int pad)
{
    if (padManager != nullptr && validPad (pad))
        padManager->selectPad (pad);
    // The editor must be visible before refreshFromPad runs, since a hidden editor returns from it
    // without loading the sample. The explicit refresh also covers a pad that was already
    // selected. An invalid pad number leaves the selection alone, and the editor opens on whatever
    // is selected.
    setVisible (true);
    toFront (true);
    selection->resetModes();
    refreshFromPad();
    attachAssignControls();
    startTimer (16);
    if (isShowing())
        grabKeyboardFocus();
    requestAnalysisIfVisible();
}

// Settles open work before hiding: a half-typed chop name or tempo is committed, while a pending
// question, a fine pitch session and a waiting grid chop are cancelled. Playback is cut only if
// playing is set, and the playhead is cleared by hand.
void WaveformEditorComponent::closeEditor()
{
    selection->commitRegionRename();
    commitTempoEntry();
    cancelOverlay();
    timestretch->getDialog().setVisible (false);
    finePitch->cancel();
    cancelPendingGridChop();
    juce::PopupMenu::dismissAllActiveMenus();
    stopTimer();
    controlRegistration.detach();
    setVisible (false);
    if (playing && editorPlayback != nullptr && shownPad >= 0)
        editorPlayback->cutPadFromEditor (shownPad);
    playing = false;
    display.setPlayhead (0, false);
    playheadShown = false;
    keys.releaseAll();
    noticeText = {};
    noticeTicks = 0;
    chops->editorClosed();
}

// Rebuilds the view for the selected pad. Work belonging to the previous pad is finished or
// dropped first, while shownPad and the sample fields still describe that pad; after that the old
// sample is released. Then it either clears the view for an invalid selection, stops early when
// hidden, or loads the sample.
void WaveformEditorComponent::refreshFromPad()
{
    chops->padChanging();
    cancelOverlay();
    timestretch->close();
    cancelPendingGridChop();
    selection->commitRegionRename();
    tempoKey->getBpmEditor().setVisible (false);
    gestures.primaryCancel();
    gestures.secondaryCancel();
    gestures.forget();
    selection->markSelectedRegion (-1);
    sampleBuffer = nullptr;
    sampleLength = 0;
    sampleRate = 0.0;
    sampleId = {};
    display.setPlayhead (0, false);
    playheadShown = false;
    playing = false;

    selection->forgetInsertPoint();
    display.setPositionLine (0, false);
    const auto clearSample = [this]
    {
        display.clear();
        overview.clear();
        viewport.resetToLength (0);
    };

    const auto selected = padManager != nullptr ? padManager->getSelectedPad() : -1;
    if (! validPad (selected))
    {
        clearSample();
        updateUndoRedoState();
        finePitch->followShownPad();
        repaint();
        return;
    }
    // Loading waits until the editor is visible; openForPad calls this method again after showing
    // it.
    if (! isVisible())
    {
        updateUndoRedoState();
        finePitch->followShownPad();
        return;
    }

    // Audio and name come from the data pad, but the label stays that of the selected pad.
    // Selecting pad 10 in a multi bank with source 3 reads pad 11, yet the caption starts with
    // "B3" and ends in "(Multi)".
    const auto dataPad = dataPadFor (selected);
    const auto* params = padManager->getPadParametersByIndex (dataPad);
    const auto id = params != nullptr ? sampleIdOf (*params) : juce::String();
    auto name = params != nullptr ? params->getPadName() : juce::String();
    if (name.isEmpty() && params != nullptr)
        name = samplenames::padDisplayName (*params);
    padCaption = padLabel (selected) + (name.isNotEmpty() ? " - " + name : juce::String());
    if (isMultiBank (selected))
        padCaption << " (Multi)";

    if (sampleCache != nullptr && id.isNotEmpty())
    {
        // An id missing from the cache gives a null buffer with zero length and rate, yet sampleId
        // and shownPad are still set. changeListenerCallback then finds matching ids and does not
        // reload on each history change.
        sampleBuffer = sampleCache->find (id);
        sampleRate = sampleBuffer != nullptr ? sampleCache->sourceRateFor (id) : 0.0;
        sampleLength = sampleBuffer != nullptr ? sampleBuffer->getNumSamples() : 0;
        sampleId = id;
        display.setSample (sampleBuffer, 0, sampleRate);
        overview.setSample (sampleBuffer, 0);
        // shownPad has to be set before viewChanged, which publishes the zoom under that pad
        // number.
        shownPad = selected;
        zoom->showSample (selected, sampleLength);
        viewChanged();
        syncSelectionFromPad();
        selection->pushRegionsToDisplay();
    }
    else
    {
        clearSample();
        shownPad = -1;
    }
    selection->updateRegionNameEditor();
    updateUndoRedoState();
    requestAnalysisIfVisible();
    refreshInputGainKnob();
    finePitch->followShownPad();
    repaint();
}

void WaveformEditorComponent::updateUndoRedoState()
{
    const auto& steps = editHistory->getUndoManager();
    const auto canUndo = steps.canUndo();
    const auto canRedo = steps.canRedo();
    // History messages can arrive without either flag changing, so the editor redraws only when a
    // button would look different.
    if (canUndo != undoAvailable || canRedo != redoAvailable)
    {
        undoAvailable = canUndo;
        redoAvailable = canRedo;
        repaint();
    }
}

void WaveformEditorComponent::performUndo()
{
    performHistoryStep (false);
}

void WaveformEditorComponent::performRedo()
{
    performHistoryStep (true);
}

// Shared by undo and redo. Nothing happens without a step to take or while a drag edit is still
// open, as the step would alter the points that the gesture is working on.
void WaveformEditorComponent::performHistoryStep (bool redo)
{
    const auto& steps = editHistory->getUndoManager();
    if (! (redo ? steps.canRedo() : steps.canUndo()) || gestures.isEditOpen())
        return;
    const auto selected = padManager != nullptr ? padManager->getSelectedPad() : -1;
    // The sample id and the step's description are read before the step runs; afterwards the id
    // may have changed and the history would describe a different step.
    const auto shownBefore = effectiveSampleIdOf (shownPad);
    const auto name = redo ? steps.getRedoDescription() : steps.getUndoDescription();
    if (! (redo ? editHistory->redo() : editHistory->undo()))
        return;
    const auto stepPad = editHistory->getCurrentPad();
    // A step made on another pad brings that pad into view so the result can be seen. On the same
    // pad, a changed sample id calls for a full reload; otherwise only the points moved, and
    // syncing them keeps the loaded sample and the zoom.
    if (stepPad >= 0 && stepPad != selected && padManager != nullptr && validPad (stepPad))
    {
        padManager->setActiveBank (stepPad / 8);
        padManager->selectPad (stepPad);
        refreshFromPad();
    }
    else if (isVisible() && effectiveSampleIdOf (shownPad) != shownBefore)
    {
        refreshFromPad();
    }
    else if (isVisible())
    {
        syncSelectionFromPad();
        syncSelectedRegionFromPoints();
    }
    updateUndoRedoState();
    if (onNotice)
        onNotice (juce::String (redo ? "Redo" : "Undo") + (name.isNotEmpty() ? ": " + name : juce::String())
                  + (validPad (stepPad) ? " (" + padLabel (stepPad) + ")" : juce::String()));
}

// Returns 0 when no allowance callback is set or the pad is invalid. Without a cache there is no
// stored rate to convert to, so the engine frames are returned as they are.
juce::int64 WaveformEditorComponent::regionAllowanceInFrames (int pad) const
{
    if (! regionAllowance || ! validPad (pad))
        return 0;
    // Engine frames from the binding; the points index the pad's stored audio, at its rate.
    return sampleCache != nullptr ? allowanceInStoredFrames (regionAllowance (pad), *sampleCache, effectiveSampleIdOf (pad)) : regionAllowance (pad);
}

void WaveformEditorComponent::selectRegionAndAudition (int index)
{
    auto* params = selection->selectedParams();
    if (params == nullptr || index < 0 || index >= params->getNumRegions())
        return;
    selectRegion (index);
    if (editorPlayback != nullptr && padManager->getSelectedPad() == shownPad)
        editorPlayback->playPadFromEditor (shownPad);
}

bool WaveformEditorComponent::isQuestionOpen() const
{
    return confirm->isShowing();
}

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

juce::String WaveformEditorComponent::storedSampleIdOf (int pad) const
{
    const auto* params = padManager != nullptr && validPad (pad) ? padManager->getPadParametersByIndex (pad) : nullptr;
    return params != nullptr ? sampleIdOf (*params) : juce::String();
}

// Must be called before the change it names, so that the checkpoint holds the earlier state. The
// pad label is appended: "Trim" on pad 13 becomes "Trim B6".
void WaveformEditorComponent::checkpointBefore (const juce::String& label, int pad)
{
    if (captureCheckpoint)
        captureCheckpoint (label + " " + padLabel (pad));
}

void WaveformEditorComponent::showNotice (const juce::String& text)
{
    noticeText = text;
    noticeTicks = 120;
    repaint();
}

// Does not repaint, so the old text stays on screen until something else redraws the editor.
void WaveformEditorComponent::clearNotice()
{
    noticeText = {};
    noticeTicks = 0;
}

// Text combined with a tick count of 0 is what marks a notice as lasting; showNotice sets 120
// instead. clearLastingNotice relies on this to leave a timed notice alone.
void WaveformEditorComponent::showLastingNotice (const juce::String& text)
{
    noticeText = text;
    noticeTicks = 0;
    repaint();
}

void WaveformEditorComponent::clearLastingNotice()
{
    if (noticeTicks == 0 && noticeText.isNotEmpty())
    {
        noticeText = {};
        repaint();
    }
}

void WaveformEditorComponent::normalizePad()
{
    if (derivedRenderer == nullptr || ! canEditPad())
        return;
    // The pad is silenced before its audio is rendered anew. Results 1 and 2 mean that there was
    // nothing to do and are explained to the user; other results pass without a notice.
    if (editorPlayback != nullptr)
        editorPlayback->cutPadFromEditor (shownPad);
    const auto result = derivedRenderer->normalizePad (shownPad);
    if (result == 2)
        showNotice ("Already maximized");
    else if (result == 1)
        showNotice ("Silent - nothing to normalize");
}

void WaveformEditorComponent::reversePad()
{
    if (derivedRenderer == nullptr || ! canEditPad())
        return;
    if (editorPlayback != nullptr)
        editorPlayback->cutPadFromEditor (shownPad);
    derivedRenderer->reversePad (shownPad);
}

bool WaveformEditorComponent::performEdit (juce::UndoableAction* action, const juce::String& label)
{
    return performEditOn (shownPad, action, label);
}

bool WaveformEditorComponent::performEditOn (int pad, juce::UndoableAction* action, const juce::String& label)
{
    const auto done = editHistory->perform (action, pad, label);
    // Updates the undo and redo flags directly, whether or not the action succeeded, instead of
    // waiting for the history's change message.
    updateUndoRedoState();
    return done;
}

void WaveformEditorComponent::takeFocusBack()
{
    if (isShowing())
        grabKeyboardFocus();
}

juce::PopupMenu WaveformEditorComponent::buildPadMenu()
{
    return WaveformEditorMenus::padMenu (padManager, padSelectorLookAndFeel);
}

void WaveformEditorComponent::showPadMenu (juce::Rectangle<int> at)
{
    if (padManager == nullptr)
        return;
    // A second press while the menu is open closes it rather than opening another.
    if (padMenuOpen)
    {
        padMenuOpen = false;
        juce::PopupMenu::dismissAllActiveMenus();
        return;
    }
    padMenuOpen = true;
    buildPadMenu().showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (at)),
                                  [safe = juce::Component::SafePointer<WaveformEditorComponent> (this)] (int result)
                                  { padMenuChosen (safe, result); });
}

void WaveformEditorComponent::padMenuChosen (juce::Component::SafePointer<WaveformEditorComponent> editor, int result)
{
    if (editor == nullptr)
        return;
    // The flag is cleared before the result is checked, because dismissing the menu gives 0 and
    // must reset it too. Menu results are one-based: 14 selects pad 13 in bank 1.
    editor->padMenuOpen = false;
    if (result < 1 || result > numPads || editor->padManager == nullptr)
        return;
    editor->padManager->selectPad (result - 1);
    editor->padManager->setActiveBank ((result - 1) / 8);
}

void WaveformEditorComponent::zoomAt (double x, int width, double factor)
{
    if (zoom->zoomAt (x, width, factor))
        viewChanged();
}

void WaveformEditorComponent::zoomInStep()
{
    if (zoom->zoomInStep())
        viewChanged();
}

void WaveformEditorComponent::zoomOutStep()
{
    if (zoom->zoomOutStep())
        viewChanged();
}

void WaveformEditorComponent::zoomToFit()
{
    if (zoom->zoomToFit())
        viewChanged();
}

// Every zoom method here ends in this step, but only when the zoom helper reports a change, so a
// zoom already at its limit causes no redraw.
void WaveformEditorComponent::viewChanged()
{
    zoom->publish (shownPad);
    repaint();
}

void WaveformEditorComponent::showWheel (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (zoom->wheel (event.position.x, display.getWidth(), wheel))
        viewChanged();
}

void WaveformEditorComponent::togglePlay()
{
    // Only the selected pad's own sample plays from here.
    if (editorPlayback == nullptr || shownPad < 0 || padManager == nullptr || padManager->getSelectedPad() != shownPad)
        return;
    if (playing)
        editorPlayback->cutPadFromEditor (shownPad);
    else
        editorPlayback->playPadFromEditor (shownPad);
    // The flag is flipped here without asking the engine, and playStartedFromButton goes true only
    // when this press started the sound.
    playing = ! playing;
    playStartedFromButton = playing;
    repaint();
}

// Offers the key to one layer after another: help, an open question, the two dialogs, then the
// editor's commands. The order matters, since a key meant for an upper layer must not also edit
// the waveform beneath it.
bool WaveformEditorComponent::keyPressed (const juce::KeyPress& key)
{
    if (help::dismissHelpOnEscape (this, key))
        return true;
    if (confirm->isShowing())
    {
        const auto mods = key.getModifiers();
        const auto bare = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
        if (bare && key.getKeyCode() == juce::KeyPress::returnKey)
            confirmOverlay();
        else if (bare && key.getKeyCode() == juce::KeyPress::escapeKey)
            cancelOverlay();
        // An open question swallows every key that reaches it. Only plain Return or Escape answers
        // it; Shift+Return, for example, does nothing.
        return true;
    }
    if (timestretch->keyPressed (key) || finePitch->keyPressed (key))
        return true;

    using Command = WaveformEditorKeys::Command;
    const auto press = keys.press (key);
    switch (press.command)
    {
        // A key can be consumed without giving a command, so the key tracker's own answer is
        // returned.
        case Command::none: return press.consumed;
        case Command::close: closeEditor(); return true;
        case Command::stepLeft:
        case Command::stepRight:
            if (zoom->arrowStep (press.command == Command::stepRight))
                viewChanged();
            return true;
        case Command::togglePlay: togglePlay(); return true;
        case Command::deleteRegion:
            if (selection->getSelectedRegion() >= 0)
                deleteSelectedRegion();
            return true;
        case Command::auditionChop: selectRegionAndAudition (press.chop); return true;
        case Command::undo: performUndo(); return true;
        case Command::redo: performRedo(); return true;
        case Command::copy:
        case Command::cut:
        case Command::toggleMove:
            // Returning false lets the key travel on to other handlers when there is nothing to
            // act on. Delete and the arrow keys differ: they are consumed even when they change
            // nothing.
            if (! hasSelection())
                return false;
            if (press.command == Command::copy)
                copyToClipboard();
            else if (press.command == Command::cut)
                cutToClipboard();
            else
                selection->toggleMoveMode();
            return true;
        case Command::paste:
            if (! canPaste())
                return false;
            pasteFromClipboard();
            return true;
        case Command::toggleSetLoop:
            if (! selection->hasSampleLoaded())
                return false;
            toggleSetLoopMode();
            return true;
    }
    return false;
}

bool WaveformEditorComponent::keyStateChanged (bool)
{
    // Lets the tracker notice released keys; false is returned so that other components still see
    // the change.
    keys.keysChanged();
    return false;
}

void WaveformEditorComponent::focusLost (FocusChangeType)
{
    // Key releases no longer reach the editor once the focus is gone, so held keys are let go here
    // to avoid leaving them stuck.
    keys.releaseAll();
}

void WaveformEditorComponent::bankSwitched (int)
{
    refreshFromPad();
}

void WaveformEditorComponent::selectedPadChanged (int)
{
    refreshFromPad();
}

void WaveformEditorComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Analysis results leave the history alone, so they are handled first and return early.
    if (analysisController != nullptr && source == analysisController)
    {
        onAnalysisChanged();
        repaint();
        return;
    }
    updateUndoRedoState();
    if (! isVisible())
        return;
    const auto selected = padManager != nullptr ? padManager->getSelectedPad() : -1;
    // Reloads only if the pad's sample is no longer the one loaded, as after an edit that swaps
    // the audio. Changes to points alone keep the same id and do not reset the view.
    if (validPad (selected) && effectiveSampleIdOf (selected) != sampleId)
        refreshFromPad();
}
} // namespace tulo
