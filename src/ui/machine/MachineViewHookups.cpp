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
    updateUndoRedoButtons();
    header->onViews = [this]
    { showViewsMenu(); };
}

//==============================================================================
// The settings view.

void MachineView::makeSettingsView()
{
    backgroundLibrary = tulo::CustomImageLibrary::makeBackgroundLibrary (tulo::project::backgroundsFolder());
    settingsView = std::make_unique<tulo::SettingsView> (processor);
    settingsView->setVisible (false);
    settingsView->setBackgroundLibrary (backgroundLibrary.get());
    textureLibrary = tulo::CustomImageLibrary::makeTextureLibrary (tulo::project::texturesFolder());
    settingsView->setTextureLibrary (textureLibrary.get());
    chromeImageCache = std::make_unique<tulo::LibraryImageCache>();
    settingsView->setMachineSnapshotProvider ([this] (int width)
                                              {
        // The face alone, without the faceplate's background, so a preview can put a chosen
        // texture behind it.
        tulo::MachineChromeSnapshot snapshot;
        const auto w = contentContainer.getWidth();
        const auto h = contentContainer.getHeight();
        if (w <= 0 || h <= 0 || faceplate == nullptr || width <= 0)
            return snapshot;
        faceplate->suppressBackground = true;
        snapshot.image = contentContainer.createComponentSnapshot ({ 0, 0, w, h }, true, static_cast<float> (width) / static_cast<float> (w));
        faceplate->suppressBackground = false;
        snapshot.machineBounds = { 0, 0, w, h };
        snapshot.faceBounds = faceplate->getBounds();
        return snapshot; });
    settingsView->setOnOpenManual ([this]
                                   {
        if (userManualHook)
            userManualHook(); });
    settingsView->setOnSp1200ModeRequested ([this] (int mode)
                                            { requestSp1200Mode (mode); });
    settingsView->setHelpModeViewModel (&helpMode);
}

void MachineView::setNewsAvailable (bool available)
{
    newsAvailable = available;
    if (settingsView == nullptr)
        return;
    if (! available)
    {
        settingsView->setOnShowNews ({});
        return;
    }
    settingsView->setOnShowNews ([this]
                                 {
        settingsView->close();
        if (newsHook)
            newsHook(); });
}

void MachineView::showSettings()
{
    if (processor.getMidiAssign().isAssignMode())
        processor.getMidiAssign().setAssignMode (false);
    if (settingsView == nullptr || settingsView->isVisible())
        return;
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
// The side panels.

void MachineView::wireSidePanels()
{
    editorLauncher->onOpenEditor = [this] (tulo::EditorLauncherComponent::Editor entry)
    { openView (viewIdForLauncherEntry (static_cast<int> (entry))); };
    pluginBrowser->onClose = [this]
    { closePluginBrowser(); };
    pluginBrowser->onResize = [this] (int x)
    {
        pluginPanelWidth = x; // the layout clamps it
        resized();
    };
    if (libraryBrowser != nullptr)
    {
        libraryBrowser->getHelpButton().setHelpModeViewModel (&helpMode);
        libraryBrowser->setHookups ({ .onCloseRequested = [this]
                                      { closeLibraryBrowser(); },
                                      .onWidthDragged = [this] (int x)
                                      {
                                          libraryPanelWidth = x; // the layout clamps it
                                          resized(); } });
    }
}

//==============================================================================
// The hosted plug-ins' editors.

void MachineView::wireHostedEditors()
{
    hostedEditorWindows->setInstrumentResolver ([this] (int pad)
                                                { return padInstrument (pad); });
    hostedEditorWindows->setSampleRateProvider ([this]
                                                { return sampleRate(); });
    // An instance has one editor: the view about to show it takes it from the other.
    hostedEditorWindows->onOpeningEditor = [this] (juce::AudioProcessor& instance)
    { embeddedEditorOverlay->closeForInstance (instance); };
    embeddedEditorOverlay->onOpeningEditor = [this] (juce::AudioProcessor& instance)
    { hostedEditorWindows->closeForInstance (instance); };
    embeddedEditorOverlay->onClosed = [this]
    {
        resized();
        repaint();
    };

    processor.getAudioEngine().addHostedPluginsListener (this);
}

void MachineView::hostedPluginsChanged()
{
    if (hostedEditorWindows != nullptr)
        hostedEditorWindows->pruneClosedWindows();
    if (embeddedEditorOverlay != nullptr)
        embeddedEditorOverlay->updateHeader();
}

tulo::HostedEffect* MachineView::findHostedEffect (tulo::EffectChainTarget target, int index, juce::int64 instanceId)
{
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
