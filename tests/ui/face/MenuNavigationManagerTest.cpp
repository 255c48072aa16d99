/*
 * Checks how typed digits, highlight moves and clicks become menu choices, and what the listeners
 * hear on the way. RecordingMenus writes each notification down as text, so a test can compare
 * what was chosen, as "menu:number", and how often something was told. The menus differ in their
 * number ranges, in whether the highlight wraps and in which items ask for a confirmation, and the
 * case tables set these differences side by side. Listeners are called while the manager is still
 * working on a choice, so two tests look at its state during and after such a call.
 */
#include "ui/face/MenuNavigationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Id = MenuNavigationManager::MenuId;

/** Records what the menus tell, and whether a close came from a confirmed choice. */
struct RecordingMenus final : MenuNavigationManager::Listener
{
    // Registers itself here and leaves in the destructor, so it has to be declared after the
    // manager and be destroyed before it.
    explicit RecordingMenus (MenuNavigationManager& m) : menus (m) { menus.addListener (this); }
    ~RecordingMenus() override { menus.removeListener (this); }

    void menuChanged (Id id) override
    {
        events.push_back ("menu " + std::to_string (id));
        // The flag is read inside the callback because it holds only while a confirmed choice is
        // being carried out; after confirmHighlighted() returns it is false again.
        if (id == Id::none)
            closedWhileConfirming.push_back (menus.isConfirmingSelection());
    }
    void highlightChanged (Id, int index) override { events.push_back ("highlight " + std::to_string (index)); }
    void submenuSelected (Id id, int number) override { chosen.push_back (std::to_string (id) + ":" + std::to_string (number)); }

    MenuNavigationManager& menus;
    std::vector<std::string> events, chosen;
    std::vector<bool> closedWhileConfirming;
};

void typeDigits (MenuNavigationManager& menus, std::initializer_list<int> digits)
{
    for (const auto digit : digits)
        menus.handleDigit (digit);
}
} // namespace

// Set-up numbers run from 10 to 21, so index 4 is item 14. A digit is kept only if some item can
// still be reached with it: after 2, the digits 2, 5 and 9 would make 22, 25 and 29 and are
// dropped, while the 2 stays and a later 1 completes 21.
TEST (MenuNavigationManager, SetupTakesTwoDigitsThatCanStillReachTenToTwentyOne)
{
    MenuNavigationManager menus;
    RecordingMenus heard (menus);
    menus.openMenu (Id::setup);
    typeDigits (menus, { 1, 4 });
    EXPECT_EQ (heard.chosen, std::vector<std::string> ({ "1:14" }));
    EXPECT_EQ (menus.getHighlightedIndex(), 4);
    EXPECT_TRUE (menus.getNumpad().isActive()) << "armed again for the next number";

    typeDigits (menus, { 3 });
    EXPECT_EQ (menus.getNumpad().getCount(), 0) << "no item starts with 3";
    typeDigits (menus, { 2, 2, 5, 9 });
    EXPECT_EQ (menus.getNumpad().getCount(), 1) << "after 2 only 0 and 1 are taken";
    EXPECT_EQ (heard.chosen.size(), 1u);
    typeDigits (menus, { 1 });
    EXPECT_EQ (heard.chosen.back(), "1:21");
    typeDigits (menus, { 2, 0 });
    EXPECT_EQ (heard.chosen.back(), "1:20");
}

// Disk numbers start at 1, so an item's number is its index plus one. Since 1 chooses item 1 at
// once, no second digit can turn it into 10 or more.
TEST (MenuNavigationManager, DiskTenToFifteenAreReachedOnlyByTheKeysOrAClick)
{
    MenuNavigationManager menus;
    RecordingMenus heard (menus);
    menus.openMenu (Id::disk);
    typeDigits (menus, { 1 });
    EXPECT_EQ (heard.chosen, std::vector<std::string> ({ "2:1" })) << "one digit chooses at once";
    typeDigits (menus, { 0 });
    EXPECT_EQ (heard.chosen.size(), 1u) << "0 is no Disk item and 10 cannot be typed";
    EXPECT_FALSE (menus.selectItemByNumber (16));

    // Typing 1 left the highlight on index 0 and the menu open, so nine steps lead to index 9,
    // which is item 10.
    for (int i = 0; i < 9; ++i)
        menus.highlightNext();
    menus.selectHighlighted();
    EXPECT_EQ (heard.chosen.back(), "2:10");

    menus.closeMenu();
    // Works on a closed menu and opens it. The first argument is not a MenuId: 1 leads to
    // Id::disk, whose own value appears as 2 in the recorded choices.
    menus.selectItemAt (1, 14);
    EXPECT_EQ (menus.getCurrentMenuId(), Id::disk);
    EXPECT_EQ (menus.getHighlightedIndex(), 14);
    EXPECT_FALSE (menus.isHighlightActive()) << "a click asks for no confirmation";
    EXPECT_EQ (heard.chosen.back(), "2:15");
}

TEST (MenuNavigationManager, SetupAndSampleWrapWhileDiskAndMidiStopAtTheirEnds)
{
    struct Case
    {
        Id menu;
        int lastIndex;
        bool wraps;
    };
    for (const auto& c : { Case { Id::setup, 11, true }, Case { Id::sample, 4, true }, Case { Id::disk, 14, false }, Case { Id::midi, 4, false } })
    {
        SCOPED_TRACE (c.menu);
        MenuNavigationManager menus;
        RecordingMenus heard (menus);
        menus.openMenu (c.menu);
        // Opening the menu is told to the listeners as well, so those events are dropped before
        // the moves are counted.
        heard.events.clear();
        menus.highlightPrevious();
        EXPECT_EQ (menus.getHighlightedIndex(), c.wraps ? c.lastIndex : 0);
        EXPECT_EQ (heard.events.size(), c.wraps ? 1u : 0u) << "a move that does nothing tells nothing";

        // Closing and reopening puts the highlight back on index 0, wherever the first half left
        // it; the loop then takes exactly lastIndex steps to reach the end.
        menus.openMenu (Id::none);
        menus.openMenu (c.menu);
        for (int i = 0; i < c.lastIndex; ++i)
            menus.highlightNext();
        heard.events.clear();
        menus.highlightNext();
        EXPECT_EQ (menus.getHighlightedIndex(), c.wraps ? 0 : c.lastIndex);
        EXPECT_EQ (heard.events.size(), c.wraps ? 1u : 0u);
    }
}

TEST (MenuNavigationManager, NineAndSevenAnswerForConfirmItemsEverywhereAndForPlainOnesOnlyInSetup)
{
    struct Case
    {
        Id menu;
        int index, digit;
        const char* chosen; // empty: nothing chosen
        bool openAfter;
    };
    // On an item that takes an answer, 9 chooses it and 7 closes the menu with nothing chosen.
    // Elsewhere both are plain digits: Disk has items 9 and 7, while the MIDI and Sample menus end
    // at item 5, so the digit is ignored and the menu stays open.
    const Case cases[] = {
        { Id::setup, 4, 9, "1:14", true }, // Filters has a prompt: its page keeps the menu
        { Id::setup, 4, 7, "", false },
        { Id::setup, 0, 9, "1:10", true }, // a plain item in Set-up
        { Id::setup, 0, 7, "", false },
        { Id::disk, 5, 9, "2:6", false }, // Clear Bank closes once confirmed
        { Id::disk, 5, 7, "", false },
        { Id::disk, 0, 9, "2:9", true }, // a plain Disk item: 9 is typed as an item number
        { Id::disk, 0, 7, "2:7", true },
        { Id::midi, 0, 9, "", true }, // out of the MIDI menu's range
        { Id::sample, 0, 7, "", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.menu) + " index " + std::to_string (c.index) + " digit " + std::to_string (c.digit));
        MenuNavigationManager menus;
        RecordingMenus heard (menus);
        menus.openMenu (c.menu);
        // Moved with the keys, so the highlight is active.
        menus.highlightNext();
        // One step has been made already, so index 4 needs three more. Index 0 is reached by
        // stepping back, since a freshly opened menu would not show that the highlight was moved
        // by a key.
        for (int i = 1; i < c.index; ++i)
            menus.highlightNext();
        if (c.index == 0)
            menus.highlightPrevious();
        ASSERT_EQ (menus.getHighlightedIndex(), c.index);
        ASSERT_TRUE (menus.isHighlightActive());
        menus.handleDigit (c.digit);
        EXPECT_EQ (heard.chosen, juce::String (c.chosen).isEmpty() ? std::vector<std::string>() : std::vector<std::string> ({ c.chosen }));
        EXPECT_EQ (menus.getCurrentMenuId() != Id::none, c.openAfter);
    }
}

TEST (MenuNavigationManager, AConfirmedChoiceWithoutAPromptClosesWithConfirmingSelectionSet)
{
    MenuNavigationManager menus;
    RecordingMenus heard (menus);
    menus.openMenu (Id::disk);
    for (int i = 0; i < 5; ++i)
        menus.highlightNext();
    ASSERT_TRUE (menus.highlightedItemNeedsConfirm());
    menus.confirmHighlighted();
    EXPECT_EQ (heard.chosen, std::vector<std::string> ({ "2:6" }));
    EXPECT_EQ (heard.closedWhileConfirming, std::vector<bool> ({ true }));
    EXPECT_FALSE (menus.isConfirmingSelection());

    // The confirmed choice has closed the menu already, yet a new entry is expected: closeMenu()
    // tells its listeners even when no menu is open.
    menus.closeMenu();
    EXPECT_EQ (heard.closedWhileConfirming.back(), false) << "a plain close";

    menus.openMenu (Id::setup);
    for (int i = 0; i < 4; ++i)
        menus.highlightNext();
    menus.confirmHighlighted();
    EXPECT_EQ (heard.chosen.back(), "1:14");
    EXPECT_EQ (menus.getCurrentMenuId(), Id::setup) << "Filters keeps the menu for its page";
}

// A choice normally arms the keypad for the next number. Here the listener closes the menu in the
// middle of that choice, so the manager must notice the closed menu after the callback and leave
// the keypad off.
TEST (MenuNavigationManager, AListenerThatClosesTheMenuLeavesTheKeypadOff)
{
    MenuNavigationManager menus;
    struct Closer final : MenuNavigationManager::Listener
    {
        MenuNavigationManager* owner = nullptr;
        void submenuSelected (Id, int) override { owner->closeMenu(); }
    } closer;
    // Set before any digit is handled, because submenuSelected() uses the pointer without a check.
    closer.owner = &menus;
    menus.addListener (&closer);
    menus.openMenu (Id::sample);
    menus.handleDigit (3);
    EXPECT_EQ (menus.getCurrentMenuId(), Id::none);
    EXPECT_FALSE (menus.getNumpad().isActive());
    menus.removeListener (&closer);
}
