/*
 * Switches the editor views over the face, driven by a table of rows whose callbacks find, open,
 * close and test each view. A request by id or menu item is turned into a row; showOnly then
 * closes the other showing views, and the row's open callback or a plain setVisible brings up the
 * one asked for. The side panels are two flags, which updateSidePanels combines with the state of
 * the views to pick the one panel that shows. Rows have to be set before they can be watched or
 * opened; fitting, adopting and watching are left to the host.
 */
#include "ui/machine/MachineViewSwitcher.h"

#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/PadMenuLookAndFeel.h"
#include "ui/face/help/HelpModeViewModel.h"
#include "ui/library/LibraryBrowserComponent.h"
#include "ui/plugins/PluginBrowserComponent.h"
#include "ui/rack/EffectsRackComponent.h"

#include <algorithm>

namespace tulo
{
using Place = ViewRow::Place;

// Keeps references only, so the parts and the host must outlive the switcher. The table stays
// empty until setRows.
MachineViewSwitcher::MachineViewSwitcher (Parts partsToSwitch, Host& owner) : parts (partsToSwitch), host (owner) {}

// Defined here because the header only forward-declares PadMenuLookAndFeel, and its unique_ptr
// needs the complete type to delete it.
MachineViewSwitcher::~MachineViewSwitcher() = default;

//==============================================================================
void MachineViewSwitcher::setRows (std::vector<ViewRow> rows)
{
    viewRows = std::move (rows);
    // Adopts without watching: visibility is followed only once watchViews has run over the table.
    for (const auto& row : viewRows)
        adoptViewRow (row);
}

void MachineViewSwitcher::addViewRow (ViewRow row)
{
    // A row without an id matches nothing, so it is appended each time it is added.
    const auto same = std::find_if (viewRows.begin(), viewRows.end(), [&row] (const auto& r)
                                    { return row.id.has_value() && r.id == row.id; });
    if (same == viewRows.end())
    {
        // The row is moved from here, so the stored one is adopted and watched. Growing the table
        // can move its rows, which ends pointers taken earlier from findViewRow.
        viewRows.push_back (std::move (row));
        adoptViewRow (viewRows.back());
        watchViewRow (viewRows.back(), true);
    }
    else
    {
        // A view built later takes the place of its row, keeping the row's menu entry and
        // status number unless it names its own.
        if (row.menu.itemId == 0)
            row.menu = same->menu;
        if (row.statusNumber == 0)
            row.statusNumber = same->statusNumber;
        // The old view is let go while its row is still in the table, since its component and
        // close callback are reached through that row.
        if (auto* old = componentOf (*same))
        {
            if (isRowShowing (*same))
                showOnly (nullptr);
            watchViewRow (*same, false);
            removeFaceCoveringView (*old);
        }
        *same = std::move (row);
        adoptViewRow (*same);
        watchViewRow (*same, true);
    }
    // A new or replaced row can change what exists, so the launcher's offers are worked out again.
    enableLauncherViews();
}

const ViewRow* MachineViewSwitcher::findViewRow (ViewId view) const
{
    // Rows without an id compare unequal to every view. The pointer returned leads into the table
    // and lasts only until the table changes.
    const auto found = std::find_if (viewRows.begin(), viewRows.end(), [view] (const auto& row)
                                     { return row.id == view; });
    return found != viewRows.end() ? &*found : nullptr;
}

void MachineViewSwitcher::adoptLateView (ViewId view)
{
    // The row's component callback gave null when the table was set, so adoption was skipped then.
    // If it still gives null, both steps do nothing again.
    if (const auto* row = findViewRow (view))
    {
        adoptViewRow (*row);
        watchViewRow (*row, true);
    }
}

void MachineViewSwitcher::watchViews()
{
    for (const auto& row : viewRows)
        watchViewRow (row, true);
}

void MachineViewSwitcher::releaseViews()
{
    // The rows stay in the table; only the watching and the covering end. Rows without a component
    // are passed over.
    for (const auto& row : viewRows)
        if (auto* view = componentOf (row))
        {
            watchViewRow (row, false);
            removeFaceCoveringView (*view);
        }
}

int MachineViewSwitcher::launcherEntryOf (const ViewRow& row)
{
    if (! row.id.has_value())
        return -1;
    // Searches the launcher's mapping in reverse, from view to entry; the first entry that opens
    // the view wins, and -1 means that none does.
    for (int entry = 0; entry < EditorLauncherComponent::numEntries; ++entry)
        if (viewIdForLauncherEntry (entry) == *row.id)
            return entry;
    return -1;
}

juce::Component* MachineViewSwitcher::componentOf (const ViewRow& row)
{
    // Asked afresh on each call, so a view built later is found without touching its row.
    return row.component ? row.component() : nullptr;
}

bool MachineViewSwitcher::isRowShowing (const ViewRow& row)
{
    const auto* view = componentOf (row);
    // The row's own test goes before isVisible, which reads just the view's own flag and stays
    // true under a hidden parent.
    return view != nullptr && (row.showing ? row.showing() : view->isVisible());
}

bool MachineViewSwitcher::isRowOffered (const ViewRow& row) const
{
    // A view that does not exist is not offered: an entry that opened nothing, or an empty
    // panel, would leave the user without the face.
    return componentOf (row) != nullptr && (! row.menu.standaloneOnly || host.isStandaloneHost());
}

void MachineViewSwitcher::adoptViewRow (const ViewRow& row)
{
    auto* view = componentOf (row);
    // Side panels stop here: they are not handed to the host and do not count as covering the
    // face.
    if (view == nullptr || row.place == Place::sidePanel)
        return;
    host.adoptView (*view);
    if (row.place == Place::coversFace)
        addFaceCoveringView (*view);
}

void MachineViewSwitcher::watchViewRow (const ViewRow& row, bool watch)
{
    // A side panel's visibility is the panel layout's own business.
    auto* view = componentOf (row);
    if (view == nullptr || row.place == Place::sidePanel)
        return;
    host.watchView (*view, watch);
}

//==============================================================================
void MachineViewSwitcher::addFaceCoveringView (juce::Component& view)
{
    // Held as a SafePointer, so a deleted view turns into null instead of dangling; the loops over
    // this list test for that.
    coveringViews.emplace_back (&view);
}

void MachineViewSwitcher::removeFaceCoveringView (juce::Component& view)
{
    // Also sweeps out entries whose view has been deleted meanwhile.
    std::erase_if (coveringViews, [&view] (const auto& entry)
                   { return entry == nullptr || entry.getComponent() == &view; });
}

bool MachineViewSwitcher::isEditorViewOrMixerOpen() const
{
    return std::any_of (coveringViews.begin(), coveringViews.end(), [] (const auto& view)
                        { return view != nullptr && view->isVisible(); });
}

bool MachineViewSwitcher::isEditorViewOpen() const
{
    // Before the desk is built mixerDesk() is null, which equals no live entry, so any visible
    // covering view counts.
    return std::any_of (coveringViews.begin(), coveringViews.end(), [this] (const auto& view)
                        { return view != nullptr && view.getComponent() != host.mixerDesk() && view->isVisible(); });
}

bool MachineViewSwitcher::isMixerDeskVisible() const
{
    const auto* desk = host.mixerDesk();
    return desk != nullptr && desk->isVisible();
}

void MachineViewSwitcher::closeEditorViewsButMixer()
{
    // Hides the views directly: unlike showOnly, it runs no close callback and does not tell the
    // host that the face shows again.
    for (auto& covering : coveringViews)
        if (covering != nullptr && covering.getComponent() != host.mixerDesk())
            covering->setVisible (false);
}

//==============================================================================
ViewId MachineViewSwitcher::viewIdForLauncherEntry (int entry)
{
    return static_cast<ViewId> (EditorLauncherComponent::viewIndexForEntry (entry));
}

std::optional<ViewId> MachineViewSwitcher::showingView() const
{
    // The first showing row in table order decides. If that row has no id the result is empty
    // although a view shows, so isAnyEditorShowing is the test for a covered face.
    for (const auto& row : viewRows)
        if (row.place != Place::sidePanel && isRowShowing (row))
            return row.id;
    return std::nullopt;
}

int MachineViewSwitcher::openViewNumber() const
{
    // Side panel rows are not left out here, so one that has a status number counts while it
    // shows.
    for (const auto& row : viewRows)
        if (row.statusNumber != 0 && isRowShowing (row))
            return row.statusNumber;
    return 0;
}

bool MachineViewSwitcher::isAnyEditorShowing() const
{
    // Both lists are asked: a covering view can be registered without a row, and a row's own
    // showing test can be true while its component is hidden.
    return isEditorViewOrMixerOpen() || std::any_of (viewRows.begin(), viewRows.end(), [] (const auto& row)
                                                     { return row.place != Place::sidePanel && isRowShowing (row); });
}

void MachineViewSwitcher::showOnly (juce::Component* keep)
{
    // The host hears of the covering before any view closes, and of the face's return only after
    // the last has closed. With a null keep the second call comes even if nothing was open.
    if (keep != nullptr)
        host.faceAboutToBeCovered();
    for (const auto& row : viewRows)
    {
        auto* view = componentOf (row);
        // Rows without a component never get past this line, so the view is not null below. Side
        // panels stay as they are.
        if (row.place == Place::sidePanel || view == keep || ! isRowShowing (row))
            continue;
        if (row.close)
            row.close();
        else
            view->setVisible (false);
    }
    if (keep == nullptr)
        host.faceShownAgain();
}

void MachineViewSwitcher::openView (ViewId view)
{
    if (const auto* row = findViewRow (view))
        openViewRow (*row);
}

void MachineViewSwitcher::openViewRow (const ViewRow& row)
{
    // A side panel covers nothing, so no editor view is closed on this path.
    if (row.place == Place::sidePanel)
    {
        if (row.open)
            row.open();
        host.bringMidiAssignToggleToFront();
        return;
    }
    auto* view = componentOf (row);
    // A row that sets reopens runs its open callback again while it shows; showOnly leaves it open
    // meanwhile, as it is the one to keep.
    if (view == nullptr || (isRowShowing (row) && ! row.reopens))
        return;
    showOnly (view);
    if (row.open)
        row.open();
    else
    {
        // Fitted before it becomes visible, so it first appears at its final size.
        host.fitEditorToView (*view);
        view->setVisible (true);
        // Passing true also gives the view the keyboard focus.
        view->toFront (true);
    }
    // Raised last, or a view just brought to the front would lie over it.
    host.bringMidiAssignToggleToFront();
}

bool MachineViewSwitcher::openView (int viewId)
{
    if (! canOpenView (viewId))
        return false;
    // Uses the same fallback as canOpenView, so the two must change together. True means that the
    // view exists, not that anything changed, as it may already have been showing.
    const auto asked = static_cast<ViewId> (viewId);
    openView (findViewRow (asked) != nullptr ? asked : ViewId::sequencer);
    return true;
}

bool MachineViewSwitcher::canOpenView (int viewId) const
{
    // Only a number without a row falls back to the sequencer. A row whose component is still null
    // gives false.
    const auto asked = static_cast<ViewId> (viewId);
    return hasView (findViewRow (asked) != nullptr ? asked : ViewId::sequencer);
}

bool MachineViewSwitcher::hasView (ViewId view) const
{
    const auto* row = findViewRow (view);
    return row != nullptr && componentOf (*row) != nullptr;
}

void MachineViewSwitcher::enableLauncherViews()
{
    // Rows that no launcher entry opens are skipped, and an entry without a row keeps the state it
    // had.
    for (const auto& row : viewRows)
        if (const auto entry = launcherEntryOf (row); entry >= 0)
            parts.launcher.setEntryEnabled (entry, isRowOffered (row));
    updateSidePanels();
    host.launcherChanged();
}

void MachineViewSwitcher::updateSidePanels()
{
    // 0 hides all three, 1 shows the launcher, 2 the plug-in browser, 3 the library. With both
    // flags set the library wins with 3, and closing it gives 2, so the plug-in browser returns.
    // An open editor gives 0 but leaves the flags alone, so the panel comes back on the next
    // update after the editor closes.
    const auto mode = isAnyEditorShowing() ? 0 : libraryPanelOpen ? 3
                                             : pluginPanelOpen    ? 2
                                                                  : 1;
    parts.pluginBrowser.setVisible (mode == 2);
    if (parts.libraryBrowser != nullptr)
        parts.libraryBrowser->setVisible (mode == 3);
    // The narrow face gives the launcher's column to the face; its header's Views button
    // offers the same entries.
    parts.launcher.setVisible (mode == 1 && ! parts.faceplate.isNarrowLayout());
}

void MachineViewSwitcher::repaintEditedViews()
{
    // isShowing also asks the parents, so a view inside a hidden parent is not repainted.
    for (const auto& row : viewRows)
        if (auto* view = componentOf (row); row.repaintsOnEdit && view != nullptr && view->isShowing())
            view->repaint();
}

//==============================================================================
void MachineViewSwitcher::openPluginBrowser()
{
    if (pluginPanelOpen)
        return;
    pluginPanelOpen = true;
    parts.pluginBrowser.show(); // refreshes its status, and follows a running scan
    // The browser can decline to show; the flag is then taken back, and neither the panels nor the
    // face layout change.
    if (! parts.pluginBrowser.isVisible())
    {
        pluginPanelOpen = false;
        return;
    }
    updateSidePanels();
    host.sidePanelsChanged();
}

void MachineViewSwitcher::closePluginBrowser()
{
    if (! pluginPanelOpen)
        return;
    // Cleared before updateSidePanels, which then picks the library if its flag is set and
    // otherwise the launcher.
    pluginPanelOpen = false;
    parts.pluginBrowser.hide();
    updateSidePanels();
    host.sidePanelsChanged();
}

void MachineViewSwitcher::toggleSampleLibrary()
{
    if (libraryPanelOpen)
        closeLibraryBrowser();
    else
        openLibraryBrowser();
}

void MachineViewSwitcher::openLibraryBrowser()
{
    // Without a library browser the flag can never be set, so updateSidePanels does not choose a
    // panel that is not there.
    if (parts.libraryBrowser == nullptr || libraryPanelOpen)
        return;
    libraryPanelOpen = true;
    updateSidePanels();
    host.sidePanelsChanged();
    // Passing false leaves the keyboard focus where it is. The panel is told last, once it has
    // been laid out.
    parts.libraryBrowser->toFront (false);
    parts.libraryBrowser->panelShown();
}

void MachineViewSwitcher::closeLibraryBrowser()
{
    if (parts.libraryBrowser == nullptr || ! libraryPanelOpen)
        return;
    libraryPanelOpen = false;
    parts.libraryBrowser->panelHidden();
    updateSidePanels();
    host.sidePanelsChanged();
}

//==============================================================================
void MachineViewSwitcher::openEffectsRackFor (int pad, juce::int64 instanceId)
{
    auto& rack = parts.effectsRack;
    // A rack that already shows stays on its present chain, whichever pad is asked for.
    if (rack.isVisible())
        return;
    showOnly (&rack);
    host.fitEditorToView (rack);
    rack.openForTarget (static_cast<int> (EffectChainTarget::pad), pad);
    // Runs after openForTarget, so the effect is looked for in the pad's chain; 0 means no
    // particular effect.
    if (instanceId != 0)
        rack.revealEffect (instanceId);
    updateSidePanels();
}

void MachineViewSwitcher::openRack (EffectChainTarget target, int index)
{
    // The rack is the view to keep, so one that is already open stays open and is just turned to
    // the new chain, unlike in openEffectsRackFor.
    showOnly (&parts.effectsRack);
    parts.effectsRack.openForTarget (static_cast<int> (target), index);
    host.fitEditorToView (parts.effectsRack);
    updateSidePanels();
}

void MachineViewSwitcher::openEffectsRack (EffectChainTarget target, int index)
{
    // The desk's menu is still closing; open once it has.
    juce::MessageManager::callAsync ([switcher = juce::WeakReference<MachineViewSwitcher> (this), target, index]
                                     {
                                         // The switcher may be gone by the time the message
                                         // arrives; the weak reference is then null and nothing
                                         // opens.
                                         if (switcher != nullptr)
                                             switcher->openRack (target, index); });
}

void MachineViewSwitcher::openEffectFaceplate (EffectChainTarget target, int index, int slot)
{
    juce::MessageManager::callAsync ([switcher = juce::WeakReference<MachineViewSwitcher> (this), target, index, slot]
                                     {
                                         if (switcher == nullptr)
                                             return;
                                         // Both calls share one message, so the slot is selected
                                         // in the chain that was just opened.
                                         switcher->openRack (target, index);
                                         switcher->parts.effectsRack.selectSlot (slot); });
}

//==============================================================================
std::vector<MachineViewSwitcher::ViewsMenuEntry> MachineViewSwitcher::viewsMenuEntries() const
{
    // Pointers into the table, good for this call because nothing here changes the rows. Item id 0
    // keeps a row out of the menu.
    std::vector<const ViewRow*> listed;
    for (const auto& row : viewRows)
        if (row.menu.itemId != 0)
            listed.push_back (&row);
    // Stable, so rows with equal positions keep their table order: A, B and C at 2, 1 and 2 come
    // out as B, A, C.
    std::stable_sort (listed.begin(), listed.end(), [] (const auto* a, const auto* b)
                      { return a->menu.position < b->menu.position; });

    std::vector<ViewsMenuEntry> entries;
    for (const auto* row : listed)
    {
        auto& entry = entries.emplace_back();
        entry.itemId = row->menu.itemId;
        entry.label = row->menu.label;
        // A launcher entry is offered and lit as the launcher shows it.
        const auto launcherEntry = launcherEntryOf (*row);
        // tickedWhileShowing affects only the tick, which then follows the view itself; whether
        // the entry is offered still comes from the launcher.
        const auto lit = launcherEntry >= 0 && ! row->menu.tickedWhileShowing;
        entry.offered = launcherEntry >= 0 ? parts.launcher.isEntryEnabled (launcherEntry) : isRowOffered (*row);
        entry.open = lit ? parts.launcher.isEntryLit (launcherEntry) : isRowShowing (*row);
    }
    return entries;
}

juce::PopupMenu MachineViewSwitcher::buildViewsMenu (const std::vector<ViewsMenuEntry>& entries, bool helpModeOn)
{
    juce::PopupMenu menu;
    // An entry that is not offered is left out, not greyed.
    for (const auto& entry : entries)
        if (entry.offered)
            menu.addItem (entry.itemId, entry.label, true, entry.open);
    menu.addSeparator();
    menu.addItem (helpModeItemId, "Help mode", true, helpModeOn);
    return menu;
}

juce::PopupMenu MachineViewSwitcher::makeViewsMenu() const
{
    auto menu = buildViewsMenu (viewsMenuEntries(), parts.helpMode.isEnabled());
    // The narrow header has no Menu button; without this the plug-in's menu would be lost.
    if (headerMenuHandler && parts.header.isNarrowLayout())
        menu.addItem (headerMenuItemId, "Menu");
    return menu;
}

void MachineViewSwitcher::handleViewsMenuResult (int result)
{
    // The two fixed ids are tested before the table, so a row with item id 1001 or 1002 could not
    // be reached from the menu.
    if (result == helpModeItemId)
    {
        parts.helpMode.toggle();
        return;
    }
    if (result == headerMenuItemId)
    {
        if (headerMenuHandler)
            headerMenuHandler (parts.header.getViewsButton());
        return;
    }
    if (result <= 0)
        return;
    const auto row = std::find_if (viewRows.begin(), viewRows.end(), [result] (const auto& r)
                                   { return r.menu.itemId == result; });
    if (row == viewRows.end())
        return;
    // A launcher entry sends the same request as a press on the launcher's button.
    if (const auto entry = launcherEntryOf (*row); entry >= 0)
    {
        // The view is not opened directly here, so without this callback the choice does nothing.
        if (parts.launcher.onOpenEditor)
            parts.launcher.onOpenEditor (static_cast<EditorLauncherComponent::Editor> (entry));
        return;
    }
    openViewRow (*row);
}

void MachineViewSwitcher::showViewsMenu()
{
    // Kept as a member because the menu holds only a pointer to its look and is still on screen
    // after this method returns.
    if (menuLookAndFeel == nullptr)
        menuLookAndFeel = std::make_unique<PadMenuLookAndFeel> (false);

    auto menu = makeViewsMenu();
    menu.setLookAndFeel (menuLookAndFeel.get());
    const auto options = juce::PopupMenu::Options().withTargetComponent (&parts.header.getViewsButton()).withMinimumWidth (220).withStandardItemHeight (40);
    menu.showMenuAsync (options, [switcher = juce::WeakReference<MachineViewSwitcher> (this)] (int result)
                        {
                            if (switcher != nullptr)
                                switcher->handleViewsMenuResult (result); });
}

void MachineViewSwitcher::setHeaderMenuHandler (std::function<void (juce::Component&)> handler)
{
    // Copied, not moved: the views menu keeps this one, and the original goes into the header's
    // callback below.
    headerMenuHandler = handler;
    if (! handler)
    {
        // An empty handler clears both ways in, as makeViewsMenu then leaves out its "Menu" item
        // too.
        parts.header.setMenuHandler ({});
        return;
    }
    // The callback can outlive this call, so it reaches the header through a pointer that turns
    // null when the header is deleted.
    juce::Component::SafePointer<HeaderComponent> safeHeader (&parts.header);
    parts.header.setMenuHandler ([safeHeader, handler = std::move (handler)]
                                 {
                                     if (safeHeader != nullptr)
                                         handler (safeHeader->getMenuButton()); });
}
} // namespace tulo
