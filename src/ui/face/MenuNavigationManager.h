#pragma once

#include "midi/SurfaceModeSources.h"
#include "ui/face/NumpadInputManager.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** The model of the four numbered function menus, Set-up, Disk, MIDI and Sample: their fixed
    item tables, which menu is open, which item is highlighted, and the keypad entry of item
    numbers. It has no view; the master section, the menu panel and the control-surface binder
    listen. Message thread only. */
class MenuNavigationManager final : private NumpadInputManager::Listener, public tulo::MenuNavigationSource
{
public:
    enum MenuId
    {
        none = 0,
        setup = 1,
        disk = 2,
        midi = 3,
        sample = 4
    };

    static constexpr int numMenus = 4;

    struct MenuItem
    {
        int number = 0;
        juce::String label;
        /** The question shown while the item is previewed; empty for most items. */
        juce::String prompt;
        /** Once highlighted with the keys, 9 chooses it as a confirmed choice and 7 closes. */
        bool requiresConfirm = false;
    };

    struct Menu
    {
        MenuId id = none;
        juce::String title;
        int minNumber = 0, maxNumber = 0;
        std::vector<MenuItem> items;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void menuChanged (MenuId) {}
        virtual void highlightChanged (MenuId, int) {}
        virtual void submenuSelected (MenuId, int) {}
    };

    MenuNavigationManager();
    ~MenuNavigationManager() override;

    /** Opens the menu; closes it when it is the open one or the id is none. */
    void openMenu (MenuId id);
    void closeMenu();
    /** Highlights and chooses the item of that number in the open menu; false when none. */
    bool selectItemByNumber (int number);
    /** A click on a label: opens the column's menu when needed, highlights and chooses. */
    void selectItemAt (int column, int index);
    void highlightPrevious();
    void highlightNext();
    void activateHighlight();
    /** A keypad digit while a menu is open, after the master section's own pages. */
    void handleDigit (int digit);
    void selectHighlighted();
    void confirmHighlighted();

    bool highlightedItemNeedsConfirm() const;
    const MenuItem* getHighlightedItem() const;
    const Menu* getCurrentMenu() const;
    /** The Disk, MIDI or Sample menu for 2, 3, 4; the Set-up menu for any other id. */
    const Menu& getMenu (MenuId id) const;
    void configureNumpadForMenu (MenuId id);

    static MenuId menuIdForColumn (int column) noexcept;
    static int columnForMenuId (MenuId id) noexcept;

    /** Null is ignored; one added twice is called twice. */
    void addListener (Listener* listener);
    /** Removes every entry of it. */
    void removeListener (Listener* listener);

    NumpadInputManager& getNumpad() noexcept { return numpad; }

    int getOpenMenu() const override { return currentMenu; }
    void addListener (tulo::MenuNavigationSource::Listener* listener) override;
    void removeListener (tulo::MenuNavigationSource::Listener* listener) override;

    MenuId getCurrentMenuId() const noexcept { return currentMenu; }
    int getHighlightedIndex() const noexcept { return highlightedIndex; }
    /** The highlight was moved with the keys: only then do 9 and 7 answer for it. */
    bool isHighlightActive() const noexcept { return highlightActive; }
    /** True only while a confirmed choice notifies and closes the menu. */
    bool isConfirmingSelection() const noexcept { return confirmingSelection; }
    /** Called while a confirmed choice is told: the item raised a page of its own that sits
        above the menu, so the menu stays open. */
    void keepMenuAfterConfirm() noexcept { keepMenuOpen = confirmingSelection; }
    /** Back to the first item, not moved by the keys; the menu stays open, nothing is told. */
    void resetHighlight() noexcept
    {
        highlightedIndex = 0;
        highlightActive = false;
    }

private:
    void numberEntered (int value) override;
    void moveHighlight (int step);
    int indexOfNumber (const Menu& menu, int number) const;
    template <typename Call>
    void notify (Call&& call);
    void notifyMenuChanged();

    MenuId currentMenu = none;
    int highlightedIndex = 0;
    bool highlightActive = false;
    bool confirmingSelection = false;
    bool keepMenuOpen = false;
    NumpadInputManager numpad;
    std::array<Menu, numMenus> menus;
    std::vector<Listener*> listeners;
    std::vector<tulo::MenuNavigationSource::Listener*> sourceListeners;

    JUCE_DECLARE_NON_COPYABLE (MenuNavigationManager)
};
