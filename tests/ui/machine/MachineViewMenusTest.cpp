/*
 * Checks the Views menu of a machine view without opening it on screen: the menu is built,
 * flattened into plain records and compared, and choices go back in as the result numbers a popup
 * would return. The entries come from the view's own switcher, which reads the launcher's state; a
 * test either overrides their flags or sets the launcher and looks at what comes out. Each test
 * makes its processor fixture first and the view on it second. Header buttons answer through the
 * message loop, so tests that click them pump it before looking.
 */
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"

#include "processor/ProcessorTestSupport.h"
#include "support/MessagePump.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/HeaderComponent.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct ReadItem
{
    int id = 0;
    juce::String text;
    bool separator = false, enabled = false, ticked = false;
};

// Reads the top level in display order; the iterator does not go into submenus unless told to.
// Separators come out as items of their own, so they count in the size.
std::vector<ReadItem> readMenu (const juce::PopupMenu& menu)
{
    std::vector<ReadItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text, item.isSeparator, item.isEnabled, item.isTicked });
    }
    return items;
}

/** The view's menu entries, every one offered and none open. */
std::vector<tulo::MachineViewSwitcher::ViewsMenuEntry> allOffered (const MachineView& view)
{
    auto entries = view.getViewSwitcher().viewsMenuEntries();
    for (auto& entry : entries)
    {
        entry.offered = true;
        entry.open = false;
    }
    return entries;
}

// Returns a reference into the caller's vector, good until that vector is resized. An unknown id
// records a failure and yields the first entry, so the test can run on; the vector must therefore
// not be empty.
tulo::MachineViewSwitcher::ViewsMenuEntry& entryWithId (std::vector<tulo::MachineViewSwitcher::ViewsMenuEntry>& entries, int itemId)
{
    const auto found = std::find_if (entries.begin(), entries.end(), [itemId] (const auto& entry)
                                     { return entry.itemId == itemId; });
    EXPECT_NE (found, entries.end()) << itemId;
    return found != entries.end() ? *found : entries.front();
}

TEST (MachineViewMenus, TheViewsMenuListsTheViewsInItsOrderWithIdsOfTheEntryPlusOne)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    const auto items = readMenu (tulo::MachineViewSwitcher::buildViewsMenu (allOffered (view), false));
    // The order is the menu's and the ids are the launcher's: entry 9 is the mixer, so it carries
    // id 10 although it stands sixth.
    const std::vector<std::pair<int, juce::String>> expected {
        { 1, "Sequencer" }, { 2, "Piano Roll" }, { 3, "Waveform Editor" }, { 4, "Song Timeline" }, { 5, "Song Tracker" }, { 10, "Mixer" }, { 7, "Effects" }, { 6, "Turntable" }, { 9, "Library" }, { 8, "Plugins" }
    };
    // The two extra items are the separator and Help mode. A wrong size has to stop the test here,
    // as the loop indexes both lists.
    ASSERT_EQ (items.size(), expected.size() + 2);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (items[i].id, expected[i].first) << i;
        EXPECT_EQ (items[i].text, expected[i].second) << i;
        EXPECT_TRUE (items[i].enabled) << i;
        EXPECT_FALSE (items[i].ticked) << i;
    }
    EXPECT_TRUE (items[expected.size()].separator);
    const auto& help = items.back();
    EXPECT_EQ (help.id, tulo::MachineViewSwitcher::helpModeItemId);
    EXPECT_EQ (help.id, 1001);
    EXPECT_EQ (help.text, "Help mode");
    EXPECT_TRUE (help.enabled);
    EXPECT_FALSE (help.ticked);
}

TEST (MachineViewMenus, LeavesOutViewsNotOfferedAndTicksTheOpenOnesAndHelpMode)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    auto entries = allOffered (view);
    entryWithId (entries, 9).offered = false; // the plug-in has no library
    // Opened as 6 then 10, but expected back as 10 then 6: the ticks follow the menu's order.
    entryWithId (entries, 6).open = true;
    entryWithId (entries, 10).open = true;
    const auto items = readMenu (tulo::MachineViewSwitcher::buildViewsMenu (entries, true));

    std::vector<int> ids, ticked;
    for (const auto& item : items)
    {
        if (item.separator)
            continue;
        ids.push_back (item.id);
        if (item.ticked)
            ticked.push_back (item.id);
        EXPECT_NE (item.text, "Library");
    }
    EXPECT_EQ (ids, (std::vector<int> { 1, 2, 3, 4, 5, 10, 7, 6, 8, 1001 }));
    EXPECT_EQ (ticked, (std::vector<int> { 10, 6, 1001 }));
}

TEST (MachineViewMenus, ReadsTheLaunchersOfferedAndLitEntries)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    auto& launcher = *view.getEditorLauncher();
    // Entries count from 0 and ids from 1, so switching off entries 3 and 8 concerns ids 4 and 9.
    for (int entry = 0; entry < tulo::EditorLauncherComponent::numEntries; ++entry)
        launcher.setEntryEnabled (entry, entry != 8 && entry != 3);
    launcher.setTurntableLit (true);

    // The list keeps entries that are not offered and only flags them; leaving them out happens
    // when the menu is built.
    auto entries = view.getViewSwitcher().viewsMenuEntries();
    ASSERT_EQ (entries.size(), static_cast<size_t> (tulo::EditorLauncherComponent::numEntries));
    for (int entry = 0; entry < tulo::EditorLauncherComponent::numEntries; ++entry)
    {
        const auto& state = entryWithId (entries, entry + 1);
        EXPECT_EQ (state.label, tulo::EditorLauncherComponent::entryLabel (entry)) << entry;
        EXPECT_EQ (state.offered, entry != 8 && entry != 3) << entry;
        // The library's tick follows its panel, which no build has yet, not the launcher.
        EXPECT_EQ (state.open, entry == 5) << entry;
    }
}

TEST (MachineViewMenus, ChoosingHelpModeTogglesItAndADismissalChangesNothing)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    auto& help = *view.getHelpModeViewModel();
    ASSERT_FALSE (help.isEnabled());
    // 0 is what a popup gives when dismissed; -1 and 1000, one short of the Help mode id, stand
    // for results that match no view.
    view.getViewSwitcher().handleViewsMenuResult (0);
    view.getViewSwitcher().handleViewsMenuResult (-1);
    view.getViewSwitcher().handleViewsMenuResult (1000);
    EXPECT_FALSE (help.isEnabled());
    view.getViewSwitcher().handleViewsMenuResult (tulo::MachineViewSwitcher::helpModeItemId);
    EXPECT_TRUE (help.isEnabled());
    view.getViewSwitcher().handleViewsMenuResult (tulo::MachineViewSwitcher::helpModeItemId);
    EXPECT_FALSE (help.isEnabled());
}
} // namespace

namespace
{
TEST (MachineViewMenus, TheHeadersUndoAndRedoGoThroughTheWaveformEditorAndFollowTheHistory)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    auto& header = view.getHeader();
    auto& undo = f.p().getEditHistory().getUndoManager();
    EXPECT_FALSE (header.getUndoButton().isEnabled());
    EXPECT_FALSE (header.getRedoButton().isEnabled());

    view.copyPad (0, 5);
    ASSERT_TRUE (undo.canUndo());
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return header.getUndoButton().isEnabled(); }));
    EXPECT_FALSE (header.getRedoButton().isEnabled());

    // triggerClick posts the click instead of running it, so the effect has to be waited for.
    header.getUndoButton().triggerClick();
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return header.getRedoButton().isEnabled(); }));
    EXPECT_FALSE (undo.canUndo());
    EXPECT_FALSE (header.getUndoButton().isEnabled());

    header.getRedoButton().triggerClick();
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return header.getUndoButton().isEnabled(); }));
    EXPECT_TRUE (undo.canUndo());
    EXPECT_FALSE (undo.canRedo());
}

TEST (MachineViewMenus, AnEmptyHeaderMenuHandlerTakesTheMenuButtonAway)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.setSize (1280, 800);
    auto& menuButton = view.getHeader().getMenuButton();
    int calls = 0;
    view.setHeaderMenuHandler ([&calls] (juce::Component&)
                               { ++calls; });
    EXPECT_TRUE (menuButton.isVisible());
    // An empty function counts as no handler, which is what hides the button.
    view.setHeaderMenuHandler ({});
    EXPECT_FALSE (menuButton.isVisible());
    // The click is posted to the hidden button all the same, and the pump gives it time to arrive
    // before the count is read.
    menuButton.triggerClick();
    tulo::test::pumpFor (20);
    EXPECT_EQ (calls, 0);
}
} // namespace

namespace
{
TEST (MachineViewMenus, TheNarrowHeadersViewsMenuCarriesTheMenuItsHeaderNoLongerShows)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    juce::Component* from = nullptr;
    view.setHeaderMenuHandler ([&from] (juce::Component& anchor)
                               { from = &anchor; });
    // Builds the menu afresh on each call, so the answer follows the view's current width and
    // handler.
    const auto hasMenuItem = [&view]
    {
        const auto items = readMenu (view.getViewSwitcher().makeViewsMenu());
        return std::any_of (items.begin(), items.end(), [] (const auto& item)
                            { return item.id == tulo::MachineViewSwitcher::headerMenuItemId && item.text == "Menu"; });
    };

    view.setSize (1280, 800);
    EXPECT_TRUE (view.getHeader().getMenuButton().isVisible());
    EXPECT_FALSE (hasMenuItem()) << "the header shows its own Menu button";

    view.setSize (500, 1000);
    EXPECT_FALSE (view.getHeader().getMenuButton().isVisible());
    ASSERT_TRUE (hasMenuItem());
    view.getViewSwitcher().handleViewsMenuResult (tulo::MachineViewSwitcher::headerMenuItemId);
    // The handler is handed the Views button as anchor, since the header's own Menu button is
    // hidden at this width.
    EXPECT_EQ (from, &view.getHeader().getViewsButton());

    // The header is still narrow here, so it is the missing handler alone that removes the item.
    view.setHeaderMenuHandler ({});
    EXPECT_FALSE (hasMenuItem());
}
} // namespace
