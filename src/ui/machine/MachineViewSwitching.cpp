#include "ui/machine/MachineView.h"

#include "processor/PluginProcessor.h"
#include "state/BankMultiMode.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "ui/face/DrumGridEditorComponent.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/TurntableComponent.h"
#include "ui/face/WaveformEditorComponent.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/plugins/EmbeddedPluginEditorOverlay.h"
#include "ui/plugins/PluginBrowserComponent.h"

namespace
{
// Shown as far as the view is concerned: visible within it.
bool isOnScreen (const juce::Component* view)
{
    return view != nullptr && view->isVisible();
}
} // namespace

MachineView::ViewId MachineView::viewIdForLauncherEntry (int entry)
{
    return static_cast<ViewId> (tulo::EditorLauncherComponent::viewIndexForEntry (entry));
}

tulo::help::HelpContext MachineView::makeStatusSnapshot() const
{
    tulo::help::HelpContext status;
    status.openMenu = 0;
    status.performanceMode = faceplate != nullptr ? faceplate->getTop().getPerformanceModeManager().getMode() : 2;
    status.songMode = 0;

    const auto& pads = processor.getPadManager();
    const auto selected = pads.getSelectedPad();
    if (selected >= 0 && selected < tulo::numPads)
        if (auto* bank = pads.getBankPads (selected / tulo::padsPerBank); bank != nullptr && bank->getMultiMode() != nullptr)
            status.multiMode = bank->getMultiMode()->getActiveMode();

    status.activeView = openViewNumber();
    status.available = true;
    status.songEditOpen = false;
    status.recording = processor.isRecorderRecording();
    return status;
}

int MachineView::openViewNumber() const
{
    if (embeddedEditorOverlay != nullptr && embeddedEditorOverlay->isOpen())
        return 10;
    if (isOnScreen (waveformEditor.get()))
        return 1;
    if (isOnScreen (drumGridEditor.get()))
        return 2;
    if (isOnScreen (mixerDesk.getComponent()))
        return 6;
    if (isOnScreen (turntable.get()))
        return 7;
    return 0;
}

bool MachineView::isAnyEditorShowing() const
{
    return isEditorViewOrMixerOpen() || (embeddedEditorOverlay != nullptr && embeddedEditorOverlay->isOpen());
}

void MachineView::showOnly (juce::Component* keep)
{
    for (auto* view : { static_cast<juce::Component*> (waveformEditor.get()), static_cast<juce::Component*> (drumGridEditor.get()),
                        static_cast<juce::Component*> (turntable.get()), mixerDesk.getComponent() })
        if (view != keep && isOnScreen (view))
            view->setVisible (false);
    if (embeddedEditorOverlay != nullptr && embeddedEditorOverlay.get() != keep && embeddedEditorOverlay->isOpen())
        embeddedEditorOverlay->close();
}

void MachineView::openView (ViewId view)
{
    const auto present = [this] (juce::Component* editor)
    {
        showOnly (editor);
        fitEditorToView (editor);
        editor->setVisible (true);
        editor->toFront (true);
    };

    switch (view)
    {
        case ViewId::sequencer:
            if (drumGridEditor != nullptr && ! isOnScreen (drumGridEditor.get()))
                present (drumGridEditor.get());
            break;
        case ViewId::mixer:
            if (mixerDesk != nullptr && ! isOnScreen (mixerDesk.getComponent()))
                present (mixerDesk.getComponent());
            break;
        case ViewId::turntable:
            if (turntable != nullptr && ! isOnScreen (turntable.get()))
                present (turntable.get());
            break;
        case ViewId::waveformEditor:
            // Opened again while it shows, it follows the selected pad.
            if (waveformEditor != nullptr)
                present (waveformEditor.get());
            break;
        case ViewId::library:
            toggleSampleLibrary();
            break;
        case ViewId::pianoRoll: // the step grid has no piano-roll mode yet
        case ViewId::songTimeline:
        case ViewId::songTracker:
        case ViewId::effects:
            break;
        case ViewId::plugins:
            openPluginBrowser();
            break;
    }
}

bool MachineView::openView (int viewId, int origin, juce::Component* anchor)
{
    juce::ignoreUnused (origin, anchor);
    const auto view = viewId >= 0 && viewId < viewsMenuEntryCount ? static_cast<ViewId> (viewId) : ViewId::sequencer;
    if (! hasView (view))
        return false;
    openView (view);
    return true;
}

bool MachineView::hasView (ViewId view) const
{
    switch (view)
    {
        case ViewId::sequencer: return drumGridEditor != nullptr;
        case ViewId::mixer: return mixerDesk != nullptr;
        case ViewId::turntable: return turntable != nullptr;
        case ViewId::waveformEditor: return waveformEditor != nullptr;
        case ViewId::pianoRoll:
        case ViewId::library:
        case ViewId::songTimeline:
        case ViewId::songTracker:
        case ViewId::effects: break;
        case ViewId::plugins: return pluginBrowser != nullptr;
    }
    return false;
}

void MachineView::updateSidePanels()
{
    const auto mode = isAnyEditorShowing() ? 0 : libraryPanelOpen ? 3
                                             : pluginPanelOpen    ? 2
                                                                  : 1;
    if (pluginBrowser != nullptr)
        pluginBrowser->setVisible (mode == 2);
    if (editorLauncher != nullptr)
        editorLauncher->setVisible (mode == 1);
}

void MachineView::openPluginBrowser()
{
    if (pluginBrowser == nullptr || pluginPanelOpen)
        return;
    pluginPanelOpen = true;
    pluginBrowser->show(); // refreshes its status, and follows a running scan
    if (! pluginBrowser->isVisible())
    {
        pluginPanelOpen = false;
        return;
    }
    updateSidePanels();
    resized();
}

void MachineView::closePluginBrowser()
{
    if (pluginBrowser == nullptr || ! pluginPanelOpen)
        return;
    pluginPanelOpen = false;
    pluginBrowser->hide();
    updateSidePanels();
    resized();
}

void MachineView::enableLauncherViews()
{
    if (editorLauncher != nullptr)
    {
        constexpr auto libraryEntry = static_cast<int> (tulo::EditorLauncherComponent::Editor::library);
        const auto standalone = isStandaloneHost();
        for (int entry = 0; entry < tulo::EditorLauncherComponent::numEntries; ++entry)
            editorLauncher->setEntryEnabled (entry, entry != libraryEntry || standalone);
    }
    updateSidePanels();
    resized();
    repaint();
}

juce::Component* MachineView::findShowingAnchor()
{
    // Shown as far as this view goes: a size, and visible up to the view.
    const auto shownHere = [this] (juce::Component* component)
    {
        if (component == nullptr || component->getBounds().isEmpty())
            return false;
        for (auto* part = component; part != this; part = part->getParentComponent())
            if (part == nullptr || ! part->isVisible())
                return false;
        return true;
    };
    if (shownHere (helpToggle.get()))
        return helpToggle.get();
    if (header == nullptr || header->getBounds().isEmpty() || ! header->isShowing())
        return nullptr;
    if (header->getHelpButton().isShowing())
        return &header->getHelpButton();
    if (header->getMenuButton().isShowing())
        return &header->getMenuButton();
    return nullptr;
}
