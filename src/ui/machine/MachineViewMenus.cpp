/*
 * Builds the header's Views menu from viewRows and carries out the choice made in it.
 * showViewsMenu() turns the rows into entries, the entries into a popup, and hands the
 * asynchronous result to handleViewsMenuResult(), which finds the row again by its item id. Ids
 * must therefore be unique among the rows and differ from the help mode and header menu ids.
 */
#include "ui/machine/MachineView.h"

#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/PadMenuLookAndFeel.h"

#include <algorithm>

std::vector<MachineView::ViewsMenuEntry> MachineView::viewsMenuEntries() const
{
    std::vector<const tulo::ViewRow*> listed;
    // An item id of 0 keeps a row out of the menu; a dismissed popup also returns 0.
    for (const auto& row : viewRows)
        if (row.menu.itemId != 0)
            listed.push_back (&row);
    // Stable, so rows with equal positions stay in viewRows order.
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
        // A negative launcher entry means the row has no launcher button. A launcher row marked
        // tickedWhileShowing takes its tick from whether the view is showing, yet is still offered
        // by the launcher.
        const auto lit = launcherEntry >= 0 && ! row->menu.tickedWhileShowing;
        entry.offered = launcherEntry >= 0 ? editorLauncher != nullptr && editorLauncher->isEntryEnabled (launcherEntry) : isRowOffered (*row);
        entry.open = lit ? editorLauncher != nullptr && editorLauncher->isEntryLit (launcherEntry) : isRowShowing (*row);
    }
    return entries;
}

// Entries not on offer are left out rather than greyed. Even an empty list gives a menu with Help
// mode.
juce::PopupMenu MachineView::buildViewsMenu (const std::vector<ViewsMenuEntry>& entries, bool helpModeOn)
{
    juce::PopupMenu menu;
    for (const auto& entry : entries)
        if (entry.offered)
            menu.addItem (entry.itemId, entry.label, true, entry.open);
    menu.addSeparator();
    menu.addItem (helpModeItemId, "Help mode", true, helpModeOn);
    return menu;
}

juce::PopupMenu MachineView::makeViewsMenu() const
{
    auto menu = buildViewsMenu (viewsMenuEntries(), helpMode.isEnabled());
    // The narrow header has no Menu button; without this the plug-in's menu would be lost.
    if (headerMenuHandler && header != nullptr && header->isNarrowLayout())
        menu.addItem (headerMenuItemId, "Menu");
    return menu;
}

void MachineView::handleViewsMenuResult (int result)
{
    // The two fixed ids are handled before the row search, as they belong to no row.
    if (result == helpModeItemId)
    {
        helpMode.toggle();
        return;
    }
    if (result == headerMenuItemId)
    {
        if (headerMenuHandler && header != nullptr)
            headerMenuHandler (header->getViewsButton());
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
        if (editorLauncher != nullptr && editorLauncher->onOpenEditor)
            editorLauncher->onOpenEditor (static_cast<tulo::EditorLauncherComponent::Editor> (entry));
        // Returns even when the launcher has no handler, so a launcher row is never opened
        // directly.
        return;
    }
    openViewRow (*row);
}

void MachineView::showViewsMenu()
{
    if (editorLauncher == nullptr || header == nullptr)
        return;
    // Kept as a member because the popup does not own its look and feel and outlasts this call.
    if (menuLookAndFeel == nullptr)
        menuLookAndFeel = std::make_unique<PadMenuLookAndFeel> (false);

    auto menu = makeViewsMenu();
    menu.setLookAndFeel (menuLookAndFeel.get());
    const auto options = juce::PopupMenu::Options().withTargetComponent (&header->getViewsButton()).withMinimumWidth (220).withStandardItemHeight (40);
    // The view may be deleted while the menu is open; the pointer then turns null and the result
    // is dropped.
    juce::Component::SafePointer<MachineView> safe (this);
    menu.showMenuAsync (options, [safe] (int result)
                        {
                            if (safe != nullptr)
                                safe->handleViewsMenuResult (result); });
}

void MachineView::setHeaderMenuHandler (std::function<void (juce::Component&)> handler)
{
    if (header == nullptr)
        return;
    // A copy stays in the view for the narrow header's Menu item; the original moves into the
    // header's own callback below.
    headerMenuHandler = handler;
    if (! handler)
    {
        header->setMenuHandler ({});
        return;
    }
    juce::Component::SafePointer<tulo::HeaderComponent> safeHeader (header.get());
    header->setMenuHandler ([safeHeader, handler = std::move (handler)]
                            {
                                if (safeHeader != nullptr)
                                    handler (safeHeader->getMenuButton()); });
}
