/*
 * Passes the machine view's opening, closing and query calls on to the switcher, which must
 * therefore exist before they are used. Two methods do more than forward: one gathers the
 * machine's state into a help context, and the other picks a component that something can be
 * anchored to. Both read the live components at the time of the call and keep nothing.
 */
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/BankMultiMode.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/help/HelpToggleButton.h"

void MachineView::openView (ViewId view) { switcher->openView (view); }
// The bool is the switcher's own answer for the number; origin and anchor play no part in the
// choice.
bool MachineView::openView (int viewId, int origin, juce::Component* anchor)
{
    juce::ignoreUnused (origin, anchor);
    return switcher->openView (viewId);
}
void MachineView::showOnly (juce::Component* keep) { switcher->showOnly (keep); }
bool MachineView::isAnyEditorShowing() const { return switcher->isAnyEditorShowing(); }
void MachineView::updateSidePanels() { switcher->updateSidePanels(); }
void MachineView::enableLauncherViews() { switcher->enableLauncherViews(); }
void MachineView::openPluginBrowser() { switcher->openPluginBrowser(); }
void MachineView::closePluginBrowser() { switcher->closePluginBrowser(); }
void MachineView::toggleSampleLibrary() { switcher->toggleSampleLibrary(); }
void MachineView::openLibraryBrowser() { switcher->openLibraryBrowser(); }
void MachineView::closeLibraryBrowser() { switcher->closeLibraryBrowser(); }
void MachineView::openEffectsRackFor (int pad, juce::int64 instanceId) { switcher->openEffectsRackFor (pad, instanceId); }
void MachineView::openEffectsRack (tulo::EffectChainTarget target, int index) { switcher->openEffectsRack (target, index); }
void MachineView::openEffectFaceplate (tulo::EffectChainTarget target, int index, int slot) { switcher->openEffectFaceplate (target, index, slot); }
bool MachineView::isEditorViewOpen() const { return switcher->isEditorViewOpen(); }
bool MachineView::isEditorViewOrMixerOpen() const { return switcher->isEditorViewOrMixerOpen(); }
void MachineView::showViewsMenu() { switcher->showViewsMenu(); }
void MachineView::setHeaderMenuHandler (std::function<void (juce::Component&)> handler) { switcher->setHeaderMenuHandler (std::move (handler)); }

tulo::help::HelpContext MachineView::makeStatusSnapshot() const
{
    tulo::help::HelpContext status;
    status.openMenu = 0;
    // Without a faceplate there is no mode manager to ask, so the mode reads 2.
    status.performanceMode = faceplate != nullptr ? faceplate->getTop().getPerformanceModeManager().getMode() : 2;
    status.songMode = 0;

    const auto& pads = processor.getPadManager();
    const auto selected = pads.getSelectedPad();
    // The range check keeps the division below from naming a wrong bank when no valid pad is
    // selected. Pads 0 to padsPerBank - 1 fall in bank 0, and pad padsPerBank starts bank 1.
    // Without a bank or its mode object, multiMode keeps the value the context was made with.
    if (selected >= 0 && selected < tulo::numPads)
        if (auto* bank = pads.getBankPads (selected / tulo::padsPerBank); bank != nullptr && bank->getMultiMode() != nullptr)
            status.multiMode = bank->getMultiMode()->getActiveMode();

    status.activeView = switcher->openViewNumber();
    status.available = true;
    status.songEditOpen = false;
    status.recording = processor.isRecorderRecording();
    return status;
}

juce::Component* MachineView::findShowingAnchor()
{
    // Shown as far as this view goes: a size, and visible up to the view.
    const auto shownHere = [this] (juce::Component* component)
    {
        if (component == nullptr || component->getBounds().isEmpty())
            return false;
        // Walks up from the component to this view, whose own visibility is not tested. Running
        // out of parents before meeting the view means that the component sits elsewhere, which
        // counts as not shown.
        for (auto* part = component; part != this; part = part->getParentComponent())
            if (part == nullptr || ! part->isVisible())
                return false;
        return true;
    };
    if (shownHere (helpToggle.get()))
        return helpToggle.get();
    // The header and its buttons are tested with isShowing(), which also needs the parents and the
    // window to be showing, so a hidden window yields no header anchor while the help toggle above
    // still can be one.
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
