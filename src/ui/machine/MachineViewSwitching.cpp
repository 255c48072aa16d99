#include "ui/machine/MachineView.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/BankMultiMode.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/library/LibraryBrowserComponent.h"
#include "ui/plugins/PluginBrowserComponent.h"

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
    for (const auto& row : viewRows)
        if (row.statusNumber != 0 && isRowShowing (row))
            return row.statusNumber;
    return 0;
}

bool MachineView::isAnyEditorShowing() const
{
    return isEditorViewOrMixerOpen() || std::any_of (viewRows.begin(), viewRows.end(), [] (const auto& row)
                                                     { return row.place != tulo::ViewRow::Place::sidePanel && isRowShowing (row); });
}

void MachineView::showOnly (juce::Component* keep)
{
    // A prompt on the LCD is about the face the view is about to cover.
    if (keep != nullptr)
        if (auto* panel = getMasterControl())
            panel->dropPendingLcdState();
    for (const auto& row : viewRows)
    {
        auto* view = componentOf (row);
        if (row.place == tulo::ViewRow::Place::sidePanel || view == keep || ! isRowShowing (row))
            continue;
        if (row.close)
            row.close();
        else
            view->setVisible (false);
    }
    // The face shows again: its Metronome and Mix Volume knobs may have been set meanwhile.
    if (keep == nullptr)
        if (auto* panel = getMasterControl())
        {
            panel->syncMetronomeKnob();
            panel->setMixVolumeKnob (processor.getAudioEngine().getMasterFaderGain());
        }
}

void MachineView::openView (ViewId view)
{
    if (const auto* row = findViewRow (view))
        openViewRow (*row);
}

void MachineView::openViewRow (const tulo::ViewRow& row)
{
    if (row.place == tulo::ViewRow::Place::sidePanel)
    {
        if (row.open)
            row.open();
        bringMidiAssignToggleToFront();
        return;
    }
    auto* view = componentOf (row);
    if (view == nullptr || (isRowShowing (row) && ! row.reopens))
        return;
    showOnly (view);
    if (row.open)
        row.open();
    else
    {
        fitEditorToView (view);
        view->setVisible (true);
        view->toFront (true);
    }
    bringMidiAssignToggleToFront();
}

bool MachineView::openView (int viewId, int origin, juce::Component* anchor)
{
    juce::ignoreUnused (origin, anchor);
    if (! canOpenView (viewId))
        return false;
    const auto asked = static_cast<ViewId> (viewId);
    openView (findViewRow (asked) != nullptr ? asked : ViewId::sequencer);
    return true;
}

bool MachineView::canOpenView (int viewId) const
{
    const auto asked = static_cast<ViewId> (viewId);
    return hasView (findViewRow (asked) != nullptr ? asked : ViewId::sequencer);
}

bool MachineView::hasView (ViewId view) const
{
    const auto* row = findViewRow (view);
    return row != nullptr && componentOf (*row) != nullptr;
}

void MachineView::updateSidePanels()
{
    const auto mode = isAnyEditorShowing() ? 0 : libraryPanelOpen ? 3
                                             : pluginPanelOpen    ? 2
                                                                  : 1;
    if (pluginBrowser != nullptr)
        pluginBrowser->setVisible (mode == 2);
    if (libraryBrowser != nullptr)
        libraryBrowser->setVisible (mode == 3);
    // The narrow face gives the launcher's column to the face; its header's Views button
    // offers the same entries.
    if (editorLauncher != nullptr)
        editorLauncher->setVisible (mode == 1 && (faceplate == nullptr || ! faceplate->isNarrowLayout()));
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

void MachineView::toggleSampleLibrary()
{
    if (libraryPanelOpen)
        closeLibraryBrowser();
    else
        openLibraryBrowser();
}

void MachineView::openLibraryBrowser()
{
    if (libraryBrowser == nullptr || libraryPanelOpen)
        return;
    libraryPanelOpen = true;
    updateSidePanels();
    resized();
    libraryBrowser->toFront (false);
    libraryBrowser->panelShown();
}

void MachineView::closeLibraryBrowser()
{
    if (libraryBrowser == nullptr || ! libraryPanelOpen)
        return;
    libraryPanelOpen = false;
    libraryBrowser->panelHidden();
    updateSidePanels();
    resized();
}

void MachineView::enableLauncherViews()
{
    if (editorLauncher != nullptr)
    {
        for (const auto& row : viewRows)
            if (const auto entry = launcherEntryOf (row); entry >= 0)
                editorLauncher->setEntryEnabled (entry, isRowOffered (row));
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
    // The narrow header has neither a help nor a Menu button, but its Views button.
    if (header->getViewsButton().isShowing())
        return &header->getViewsButton();
    if (header->getMenuButton().isShowing())
        return &header->getMenuButton();
    return nullptr;
}
