/*
 * Connects the header, the settings view and the hosted plug-in editors to the machine view.
 * Header and master control buttons share the same actions, and updateUndoRedoButtons sets the
 * enabled state of both from the one undo manager. Plug-in lookups go to hostedPluginLookup with
 * the processor, while editor windows are left to hostedEditorWindows. The header, faceplate and
 * edit history are used unchecked, so they must exist before the wiring runs.
 */
#include "ui/machine/MachineView.h"

#include "engine/AudioEngine.h"
#include "hosting/HostedEffect.h"
#include "processor/PluginProcessor.h"
#include "project/document/ProjectFolders.h"
#include "ui/dialogs/LibraryImage.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/HeaderComponent.h"
#include "ui/library/LibraryBrowserComponent.h"
#include "ui/plugins/EmbeddedPluginEditorOverlay.h"
#include "ui/plugins/HostedEditorWindowManager.h"
#include "ui/plugins/HostedPluginLookup.h"
#include "ui/plugins/PluginBrowserComponent.h"
#include "ui/settings/CustomImageLibrary.h"
#include "ui/settings/SettingsView.h"
#include "ui/waveform/WaveformEditorComponent.h"

//==============================================================================
// The face and the header.

void MachineView::wireHeaderButtons()
{
    faceplate->setPaintOverride ([this] (juce::Graphics& g, juce::Rectangle<int> bounds)
                                 { return drawTexture (g, bounds); });

    const auto settings = [this]
    { showSettings(); };
    // Undo and redo go through the waveform editor, which may refuse during its own gestures.
    const auto undo = [this]
    {
        // The editor is looked up at the click, not at the wiring, so it may be made later;
        // without one the click does nothing.
        if (waveformEditor != nullptr)
            waveformEditor->performUndo();
    };
    const auto redo = [this]
    {
        if (waveformEditor != nullptr)
            waveformEditor->performRedo();
    };
    header->onSettings = settings;
    header->onUndo = undo;
    header->onRedo = redo;
    // The master control's buttons of the compact layout do the same.
    if (auto* panel = getMasterControl())
        panel->setTitleButtonActions (settings, undo, redo);
    // Sets the buttons right at once instead of leaving them until the next history change.
    updateUndoRedoButtons();
    header->onViews = [this]
    { showViewsMenu(); };
}

//==============================================================================
// The settings view and the history buttons.

void MachineView::showSettings()
{
    // Assign mode ends even if the settings are already open, because this comes before the test
    // for that.
    if (processor.getMidiAssign().isAssignMode())
        processor.getMidiAssign().setAssignMode (false);
    if (settingsView == nullptr || settingsView->isVisible())
        return;
    // The view is shown and fitted before open() runs, and the assign toggle is raised last so
    // that the settings do not cover it.
    showOnly (settingsView.get());
    fitEditorToView (settingsView.get());
    settingsView->open();
    bringMidiAssignToggleToFront();
}

void MachineView::updateUndoRedoButtons()
{
    const auto& undo = editHistory->getUndoManager();
    header->getUndoButton().setEnabled (undo.canUndo());
    header->getRedoButton().setEnabled (undo.canRedo());
    if (auto* panel = getMasterControl())
        panel->setUndoRedoEnabled (undo.canUndo(), undo.canRedo());
}

//==============================================================================
// The hosted plug-ins' editors.

void MachineView::hostedPluginsChanged()
{
    // Closed windows are pruned before the embedded overlay refreshes its header; either part may
    // be absent.
    if (hostedEditorWindows != nullptr)
        hostedEditorWindows->pruneClosedWindows();
    if (embeddedEditorOverlay != nullptr)
        embeddedEditorOverlay->updateHeader();
}

tulo::HostedEffect* MachineView::findHostedEffect (tulo::EffectChainTarget target, int index, juce::int64 instanceId)
{
    // Index and instance id both go to the lookup, which decides what matches.
    return tulo::hostedPluginLookup::chainEffect (processor, target, index, instanceId);
}

tulo::IEditableHostedPlugin* MachineView::padInstrument (int pad)
{
    return tulo::hostedPluginLookup::padInstrument (processor, pad);
}

double MachineView::sampleRate() const
{
    return tulo::hostedPluginLookup::hostedSampleRate (processor);
}

void MachineView::openPadInstrumentEditor (int pad)
{
    if (hostedEditorWindows != nullptr)
        hostedEditorWindows->openInstrumentEditor (pad);
}
