#include "ui/machine/MachineView.h"

#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/PadMenuLookAndFeel.h"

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
    {
        helpMode.toggle();
        return;
    }
    // The same request as a press on the launcher's button.
    if (result >= 1 && result <= viewsMenuEntryCount && editorLauncher != nullptr && editorLauncher->onOpenEditor)
        editorLauncher->onOpenEditor (static_cast<tulo::EditorLauncherComponent::Editor> (result - 1));
}

void MachineView::showViewsMenu()
{
    if (editorLauncher == nullptr || header == nullptr)
        return;
    if (menuLookAndFeel == nullptr)
        menuLookAndFeel = std::make_unique<PadMenuLookAndFeel> (false);

    auto menu = buildViewsMenu (viewsMenuEntries (*editorLauncher, libraryPanelOpen), helpMode.isEnabled());
    menu.setLookAndFeel (menuLookAndFeel.get());
    const auto options = juce::PopupMenu::Options().withTargetComponent (&header->getViewsButton()).withMinimumWidth (220).withStandardItemHeight (40);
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
