#include "ui/machine/MachineView.h"

#include "ui/face/EditorLauncherComponent.h"

namespace
{
static_assert (MachineView::viewsMenuEntryCount == tulo::EditorLauncherComponent::numEntries);

// The menu's order differs from the launcher's numbering: the mixer sits with the views, the
// two side panels come last.
constexpr std::array<int, MachineView::viewsMenuEntryCount> viewsMenuOrder { 0, 1, 2, 3, 4, 9, 6, 5, 8, 7 };
} // namespace

std::array<MachineView::ViewsMenuEntry, MachineView::viewsMenuEntryCount> MachineView::viewsMenuEntries (const tulo::EditorLauncherComponent& launcher, bool libraryPanelShowing)
{
    constexpr auto libraryEntry = static_cast<int> (tulo::EditorLauncherComponent::Editor::library);
    std::array<ViewsMenuEntry, viewsMenuEntryCount> entries;
    for (int entry = 0; entry < viewsMenuEntryCount; ++entry)
    {
        auto& state = entries[static_cast<size_t> (entry)];
        state.offered = launcher.isEntryEnabled (entry);
        state.open = entry == libraryEntry ? libraryPanelShowing : launcher.isEntryLit (entry);
    }
    return entries;
}

juce::PopupMenu MachineView::buildViewsMenu (const std::array<ViewsMenuEntry, viewsMenuEntryCount>& entries, bool helpModeOn)
{
    juce::PopupMenu menu;
    for (const auto entry : viewsMenuOrder)
    {
        const auto& state = entries[static_cast<size_t> (entry)];
        if (state.offered)
            menu.addItem (entry + 1, tulo::EditorLauncherComponent::entryLabel (entry), true, state.open);
    }
    menu.addSeparator();
    menu.addItem (helpModeItemId, "Help mode", true, helpModeOn);
    return menu;
}

void MachineView::handleViewsMenuResult (int result)
{
    if (result == helpModeItemId)
        helpMode.toggle();
}
