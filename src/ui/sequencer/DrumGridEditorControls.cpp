/*
 * Builds the grid's popup menus, applies the item chosen from them and toggles recording. Each
 * open method builds its menu, anchors it to a rectangle from the view state and passes it to
 * `showMenu`, which returns at once; the matching handler runs later with the id of the chosen
 * item. Ids are an index plus one, because a popup menu reports 0 when it is dismissed, and the
 * handlers take the one off again.
 */
#include "DrumGridEditorComponent.h"

#include "state/IPadManager.h"
#include "ui/face/PadMenuLookAndFeel.h"
#include "ui/sequencer/DrumGridEditorServices.h"
#include "ui/sequencer/DrumGridGeometry.h"
#include "ui/sequencer/DrumGridSelection.h"

/* The grid's menus and its record button. */
namespace tulo
{
void DrumGridEditorComponent::showMenu (juce::PopupMenu menu, juce::Rectangle<int> area, std::function<void (int)> handler)
{
    menu.setLookAndFeel (menuLookAndFeel.get());
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (localAreaToGlobal (area));
    // The menu is still open after this returns. The handlers capture a bare `this`, so the safe
    // pointer has to be tested first: once the editor is deleted, the handler is not run.
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<DrumGridEditorComponent> (this), handler] (int result)
                        {
                            if (safe != nullptr && result > 0)
                                handler (result); });
}

juce::PopupMenu DrumGridEditorComponent::buildDivisionMenu() const
{
    juce::PopupMenu menu;
    for (int i = 0; i < 8; ++i)
        menu.addItem (i + 1, divisionLabel (i), true, i == viewState->division);
    return menu;
}

void DrumGridEditorComponent::openDivisionMenu()
{
    showMenu (buildDivisionMenu(), viewState->areas.divisionButton, [this] (int result)
              { handleDivisionMenuResult (result); });
}

void DrumGridEditorComponent::handleDivisionMenuResult (int result)
{
    if (result <= 0)
        return;
    // Id 3 gives index 2; ids above 8 end at index 7, the last one the menu offers.
    viewState->division = juce::jmin (result - 1, 7);
    markPlayheadStale();
    clampTimeZoomAndScroll();
    repaint();
}

juce::PopupMenu DrumGridEditorComponent::buildBankMenu() const
{
    juce::PopupMenu menu;
    // No bank is ticked while all pads are shown, since `bankFilter` keeps its last value then.
    for (int bank = 0; bank < 4; ++bank)
        menu.addItem (bank + 1, "Bank " + juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)), true,
                      ! viewState->showAllPads && bank == viewState->bankFilter);
    menu.addItem (100, "All (32 pads)", true, viewState->showAllPads);
    return menu;
}

void DrumGridEditorComponent::openBankMenu()
{
    showMenu (buildBankMenu(), viewState->areas.bankButton, [this] (int result)
              { handleBankMenuResult (result); });
}

void DrumGridEditorComponent::handleBankMenuResult (int result)
{
    // Accepts 1 to 4 and 100 only; id 3 becomes bank index 2, labelled Bank C.
    if (result <= 0 || (result > 4 && result != 100))
        return;
    // Stays -1 for "All", which leaves the pad manager's active bank as it is.
    int chosenBank = -1;
    if (result == 100)
    {
        viewState->showAllPads = true;
    }
    else
    {
        viewState->bankFilter = juce::jlimit (0, 3, result - 1);
        viewState->showAllPads = false;
        chosenBank = viewState->bankFilter;
    }
    // Rows are about to stand for other pads, so selections, scroll and a pending reveal made for
    // the old rows are dropped before the new layout.
    selection->clearAllRows();
    clearHitSelection();
    viewState->rowScroll = 0;
    pendingRevealRow = -1;
    resized();
    markPlayheadStale();
    repaint();
    // Comes last, when the view state is already consistent, because the editor is itself a bank
    // listener and may be called back.
    if (chosenBank >= 0 && services->padManager != nullptr)
        services->padManager->setActiveBank (chosenBank);
}

juce::PopupMenu DrumGridEditorComponent::buildPadMenu() const
{
    juce::PopupMenu menu;
    if (services->padManager == nullptr)
        return menu;
    const auto current = currentPad();
    for (int bank = 0; bank < 4; ++bank)
    {
        juce::PopupMenu sub;
        for (int slot = 0; slot < 8; ++slot)
        {
            // Bank 2, slot 3 is pad 19 with item id 20; the handler turns 20 back into pad 19 and
            // bank 19 / 8 = 2.
            const auto pad = bank * 8 + slot;
            auto text = padLabel (pad);
            if (const auto* parameters = services->padParameters (pad))
                if (const auto lane = laneLabel (*parameters); lane.isNotEmpty())
                    text << " - " << lane;
            sub.addItem (pad + 1, text, true, pad == current);
        }
        menu.addSubMenu ("Bank " + juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)), sub);
    }
    return menu;
}

void DrumGridEditorComponent::openPadMenu()
{
    if (services->padManager == nullptr)
        return;
    // Uses the bank button's area because that button opens this menu in piano mode.
    showMenu (buildPadMenu(), viewState->areas.bankButton, [this] (int result)
              { handlePadMenuResult (result); });
}

void DrumGridEditorComponent::handlePadMenuResult (int result)
{
    if (result <= 0 || services->padManager == nullptr)
        return;
    const auto pad = juce::jlimit (0, 31, result - 1);
    services->padManager->selectPad (pad);
    services->padManager->setActiveBank (pad / 8);
}

void DrumGridEditorComponent::toggleRecording()
{
    if (services->recording())
    {
        // Both callbacks are optional; the playhead is reset and repainted below even when one is
        // absent.
        if (services->stopRecording)
            services->stopRecording();
    }
    else if (services->startRecording)
    {
        services->startRecording();
    }
    playheadTick = -1;
    markPlayheadStale();
    repaint();
}

//==============================================================================
void DrumGridEditorComponent::openSwingMenu()
{
    showMenu (buildSwingMenu(), viewState->areas.swing, [this] (int result)
              { handleSwingMenuResult (result); });
}
} // namespace tulo
