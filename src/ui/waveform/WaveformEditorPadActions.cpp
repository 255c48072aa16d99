/*
 * Carries out the editor's actions on a whole pad: changing its input gain, deleting it and
 * exporting its chops to a bank. Deleting and exporting share one confirm overlay: opening it
 * settles any text entry and stops the child components taking clicks, and confirming or
 * cancelling gives the clicks back. The overlay holds the pad or bank in question until the answer
 * comes, and confirmOverlay() then branches to one action or the other.
 */
#include "WaveformEditorComponent.h"

#include "edit/PadDerivedRenderer.h"
#include "engine/interfaces/IEditorPlayback.h"
#include "sampleproc/RenderVariantKey.h"
#include "state/IPadManager.h"
#include "state/PadParameters.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/waveform/ChopExportAction.h"
#include "ui/waveform/WaveformConfirmOverlay.h"
#include "ui/waveform/WaveformEditorMenus.h"
#include "ui/waveform/WaveformFinePitch.h"
#include "ui/waveform/WaveformSelection.h"
#include "ui/waveform/WaveformTempoKey.h"
#include "ui/waveform/WaveformTimestretch.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    juce::String bankLetter (int bank) { return bank >= 0 && bank < 4 ? juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)) : juce::String ("?"); }
} // namespace

void WaveformEditorComponent::padResampled (int pad)
{
    // News about another pad, or news that comes while the editor is hidden, is dropped here.
    if (! isVisible() || pad != shownPad)
        return;
    refreshFromPad();
    if (onResampleReloaded)
        onResampleReloaded();
}

//==============================================================================
void WaveformEditorComponent::refreshInputGainKnob()
{
    // The callback is optional: when it is unset, input gain counts as available.
    if (isInputGainAvailable && ! isInputGainAvailable())
    {
        inputGainKnob.setVisible (false);
        return;
    }
    inputGainKnob.setVisible (true);
    const auto editable = padManager != nullptr && shownPad >= 0 && ! isMultiBank (shownPad);
    inputGainKnob.setEnabled (editable);
    // The gain is read back from the pad's effective sample id. Setting it silently keeps a mere
    // refresh from being taken for a turn of the knob.
    inputGainKnob.setValue (editable ? renderKey::inputGainOf (effectiveSampleIdOf (shownPad)) : 0, juce::dontSendNotification);
}

void WaveformEditorComponent::applyInputGain()
{
    if (derivedRenderer == nullptr || ! canEditPad() || (isInputGainAvailable && ! isInputGainAvailable()))
        return;
    if (editorPlayback != nullptr)
        editorPlayback->cutPadFromEditor (shownPad);
    // The knob's value is rounded to a whole number, halves away from zero: 2.5 becomes 3 and -2.5
    // becomes -3.
    derivedRenderer->setInputGain (shownPad, static_cast<int> (std::lround (inputGainKnob.getValue())));
}

//==============================================================================
void WaveformEditorComponent::openTimestretchDialog() { timestretch->open(); }

void WaveformEditorComponent::openFinePitchDialog() { finePitch->open(); }

//==============================================================================
void WaveformEditorComponent::askToDeletePad()
{
    if (! onDeletePad || ! canEditPad() || confirm->isShowing())
        return;
    // Text still being typed is committed first, because both text editors stop taking clicks once
    // the overlay is up.
    selection->commitRegionRename();
    commitTempoEntry();
    confirm->openDeletePad (shownPad);
    setChildrenTakeClicks (false);
    confirm->layout (display.getBounds());
    repaint();
}

void WaveformEditorComponent::setChildrenTakeClicks (bool take)
{
    // With both flags false a component and its children let clicks pass through to what lies
    // behind. Each call with false must be matched by one with true, or the waveform stays dead to
    // the mouse.
    for (auto* child : std::initializer_list<juce::Component*> { &display, &overview, &regionNameEditor, &tempoKey->getBpmEditor() })
        child->setInterceptsMouseClicks (take, take);
}

void WaveformEditorComponent::cancelOverlay()
{
    if (! confirm->isShowing())
        return;
    setChildrenTakeClicks (true);
    confirm->close();
    repaint();
}

void WaveformEditorComponent::confirmOverlay()
{
    if (! confirm->isShowing())
        return;
    // The answers are copied before close(), so nothing below depends on what the overlay keeps
    // after it.
    const auto bank = confirm->getBank();
    const auto pad = confirm->getPad();
    const auto deletes = confirm->deletesPad();
    const auto sameChannel = confirm->isSameChannelTicked();
    confirm->close();
    setChildrenTakeClicks (true);
    repaint();
    if (! deletes)
    {
        exportChops (bank, sameChannel);
        return;
    }
    if (pad < 0 || ! onDeletePad)
        return;
    playStartedFromButton = false;
    // Uses the pad the question was asked about, not shownPad. Its sound is cut and the play state
    // cleared before the owner deletes it.
    if (editorPlayback != nullptr)
        editorPlayback->cutPadFromEditor (pad);
    playing = false;
    onDeletePad (pad);
    showNotice ("Pad deleted");
}

//==============================================================================
juce::PopupMenu WaveformEditorComponent::buildExportBankMenu() const
{
    // No bank has index -1, so without a pad manager none is marked as current.
    return WaveformEditorMenus::exportBankMenu (padManager != nullptr ? padManager->getActiveBank() : -1);
}

void WaveformEditorComponent::showExportBankMenu()
{
    if (! canExportChops())
        return;
    auto menu = buildExportBankMenu();
    menu.setLookAndFeel (&padSelectorLookAndFeel);
    // The menu answers later, when the editor may already be gone. The safe pointer is null by
    // then, and exportBankChosen() does nothing.
    juce::Component::SafePointer<WaveformEditorComponent> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (localAreaToGlobal (getControlBounds (WaveformControl::exportToBank))),
                        [safe] (int result)
                        { exportBankChosen (safe, result); });
}

void WaveformEditorComponent::exportBankChosen (juce::Component::SafePointer<WaveformEditorComponent> editor, int result)
{
    if (editor != nullptr && result >= 1 && result <= 4)
        editor->openExportConfirm (result - 1);
}

void WaveformEditorComponent::openExportConfirm (int bank)
{
    // Checked again although the menu was guarded too, since the pad may have changed while the
    // menu was open.
    if (! canExportChops() || bank < 0 || bank > 3 || confirm->isShowing())
        return;
    selection->commitRegionRename();
    commitTempoEntry();
    // JUCE expects a component to be showing when it asks for keyboard focus.
    if (isShowing())
        grabKeyboardFocus();
    confirm->openExport (bank);
    setChildrenTakeClicks (false);
    confirm->layout (display.getBounds());
    repaint();
}

juce::String WaveformEditorComponent::exportConfirmText() const
{
    const auto* params = padManager != nullptr && shownPad >= 0 ? padManager->getPadParametersByIndex (shownPad) : nullptr;
    const auto n = params != nullptr ? params->getNumRegions() : 0;
    const auto letter = bankLetter (confirm->getBank());
    // With one region and bank 1 this reads "Export 1 chop to Bank B?" and "Overwrites pad B1.";
    // with five regions the second line names "pads B1-B5."
    return "Export " + juce::String (n) + (n == 1 ? " chop" : " chops") + " to Bank " + letter + "?\nOverwrites "
           + (n == 1 ? "pad " + letter + "1" : "pads " + letter + "1-" + letter + juce::String (n)) + ".";
}

void WaveformEditorComponent::toggleSameChannel()
{
    if (! confirm->isShowing() || confirm->deletesPad())
        return;
    confirm->toggleSameChannel();
    repaint();
}

void WaveformEditorComponent::exportChops (int bank, bool sameChannel)
{
    if (padManager == nullptr)
        return;
    // The exporter is given the editor's current collaborators before each export, so a change
    // made since the last one is picked up.
    chopExporter.setPadManager (padManager);
    chopExporter.setSampleCache (sampleCache);
    chopExporter.setSampleCommitter (sampleCommitter);
    chopExporter.setRegionAllowance (regionAllowance);
    chopExporter.setCheckpointCapture (captureCheckpoint);
    const auto source = shownPad;
    noticeText = exportChopsToBank (chopExporter, *padManager, sampleCommitter, *editHistory, source, bank, sameChannel);
    noticeTicks = 120;
    updateUndoRedoState();
    repaint();
}
} // namespace tulo
