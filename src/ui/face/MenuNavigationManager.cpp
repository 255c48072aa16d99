/*
 * Turns keypad digits, arrow steps and label clicks into item choices and tells listeners about
 * them. Digits enter through handleDigit, which either answers for the highlighted item or feeds
 * the keypad; a finished number comes back through numberEntered. Clicks go through selectItemAt
 * and arrow steps through moveHighlight. All paths share the open menu and the highlighted index,
 * which are set before listeners are told, because a listener may open, close or move something in
 * turn. For that reason the methods copy ids and numbers first and do not read them back between
 * notifications.
 */
#include "MenuNavigationManager.h"

#include <algorithm>
#include <utility>

namespace
{
using Item = MenuNavigationManager::MenuItem;

// Items are found by their number, not their position: number 10 sits at index 0. The last field
// asks for confirmation. An item that has it but no prompt, such as 13 or 20, closes the menu once
// confirmed, unless a listener calls keepMenuAfterConfirm.
std::vector<Item> setupItems()
{
    return {
        { 10, "Multi-Chop", {}, false },
        { 11, "Multi-Pitch", {}, false },
        { 12, "Multi-Level", {}, false },
        { 13, "Exit Multi", {}, true },
        { 14, "Filters", "Access Filters?", true },
        { 15, "Master FX", "Access Master FX?", true },
        { 16, "Per-Pad FX", "Access Per-Pad FX?", true },
        { 17, "Channel Assign", "Assign Channels?", true },
        { 18, "Envelope", "Access Envelope?", true },
        { 19, "Truncate", "Truncate Pad?", true },
        { 20, "Delete Sound", {}, true },
        { 21, "SP-1200 Mode", {}, false },
    };
}

// Listeners receive these numbers in submenuSelected, so renumbering an item changes what they are
// told. The range given in the constructor must cover them too.
std::vector<Item> diskItems()
{
    return {
        { 1, "Save Project", {}, false },
        { 2, "Load Project", {}, false },
        { 3, "Export Pad", {}, false },
        { 4, "Record Beat", {}, false },
        { 5, "Export Stems", {}, false },
        { 6, "Clear Bank", {}, true },
        { 7, "Clear All Banks", {}, true },
        { 8, "Clear Seg/Songs", {}, true },
        { 9, "Define Mix", "Define Mix?", true },
        { 10, "Select Mix", "Select Mix?", true },
        { 11, "New Project", {}, false },
        { 12, "Import SP-1200", {}, false },
        { 13, "Export SP-1200", {}, false },
        { 14, "Export HFE", {}, false },
        { 15, "Undo History", {}, false },
    };
}

std::vector<Item> plainItems (std::initializer_list<const char*> labels)
{
    std::vector<Item> items;
    // The size before the insertion gives the number, so items count from 1 in the order of the
    // labels.
    for (auto* label : labels)
        items.push_back ({ static_cast<int> (items.size()) + 1, label, {}, false });
    return items;
}

/** Set-up and Sample wrap around; Disk and MIDI stop at their ends. */
bool wraps (MenuNavigationManager::MenuId id)
{
    return id == MenuNavigationManager::setup || id == MenuNavigationManager::sample;
}
} // namespace

// Each menu's slot must be its id minus one, because getMenu finds it through columnForMenuId.
MenuNavigationManager::MenuNavigationManager()
{
    menus[0] = { setup, "Set-up Function?", 10, 21, setupItems() };
    menus[1] = { disk, "Disk Function?", 1, 15, diskItems() };
    auto midiItems = plainItems ({ "MIDI Assign", "Save Mapping", "Load Mapping", "Clear Mapping", "MIDI Sync" });
    // Counted before the items are moved into the menu, after which the local vector can no longer
    // be relied on.
    const auto midiCount = static_cast<int> (midiItems.size());
    menus[2] = { midi, "MIDI Function?", 1, midiCount, std::move (midiItems) };
    menus[3] = { sample, "Sample Mode", 1, 5, plainItems ({ "Sample from Input", "Sample from File", "Set Level", "Set Threshold", "Sample Length" }) };
    // First, so a typed number is chosen before the master section hears of the digit.
    numpad.addListener (this);
}

MenuNavigationManager::~MenuNavigationManager()
{
    numpad.removeListener (this);
}

template <typename Call>
void MenuNavigationManager::notify (Call&& call)
{
    // Iterates over a copy, so a listener may add or remove listeners during the call. One removed
    // midway is still called in this round and must therefore stay alive until it ends.
    const auto current = listeners;
    for (auto* listener : current)
        call (*listener);
}

void MenuNavigationManager::notifyMenuChanged()
{
    // Copied so that everyone in this round hears the same id, even if a listener opens another
    // menu. That nested change is then announced in full before this round continues.
    const auto id = currentMenu;
    notify ([id] (Listener& l)
            { l.menuChanged (id); });
    const auto current = sourceListeners;
    for (auto* listener : current)
        listener->menuOpened (id);
}

void MenuNavigationManager::openMenu (MenuId id)
{
    // Asking for the open menu again closes it, so one button can toggle its menu.
    if (id == none || id == currentMenu)
    {
        closeMenu();
        return;
    }
    currentMenu = id;
    highlightedIndex = 0;
    highlightActive = false;
    configureNumpadForMenu (id);
    notifyMenuChanged();
}

// Listeners are told even when no menu was open, and by then the state already reads as closed.
void MenuNavigationManager::closeMenu()
{
    currentMenu = none;
    highlightedIndex = 0;
    highlightActive = false;
    numpad.cancel();
    notifyMenuChanged();
}

// Gives the position of a number, or -1 when it is out of range or no item carries it. In Set-up,
// 14 gives index 4.
int MenuNavigationManager::indexOfNumber (const Menu& menu, int number) const
{
    if (number < menu.minNumber || number > menu.maxNumber)
        return -1;
    for (size_t i = 0; i < menu.items.size(); ++i)
        if (menu.items[i].number == number)
            return static_cast<int> (i);
    return -1;
}

bool MenuNavigationManager::selectItemByNumber (int number)
{
    const auto* menu = getCurrentMenu();
    if (menu == nullptr)
        return false;
    const auto index = indexOfNumber (*menu, number);
    if (index < 0)
        return false;
    // Kept from before the first notification: if a highlightChanged listener switches menus, the
    // choice is still reported for the menu it was made in.
    const auto id = currentMenu;
    highlightedIndex = index;
    notify ([id, index] (Listener& l)
            { l.highlightChanged (id, index); });
    notify ([id, number] (Listener& l)
            { l.submenuSelected (id, number); });
    return true;
}

// The keypad's finished number. Typing 14 in Set-up reports highlight index 4, then selection 14.
// A number the menu lacks is dropped, and the keypad is set up again either way.
void MenuNavigationManager::numberEntered (int value)
{
    if (const auto* menu = getCurrentMenu())
    {
        const auto index = indexOfNumber (*menu, value);
        if (index >= 0)
        {
            const auto id = currentMenu;
            highlightedIndex = index;
            notify ([id, index] (Listener& l)
                    { l.highlightChanged (id, index); });
            notify ([id, value] (Listener& l)
                    { l.submenuSelected (id, value); });
        }
    }
    // The menu open after the listeners ran: a listener that closed it leaves the entry off.
    configureNumpadForMenu (currentMenu);
}

// The index is a position, not an item number: index 9 in the Disk column chooses number 10. A bad
// column or index is ignored before the open menu is touched.
void MenuNavigationManager::selectItemAt (int column, int index)
{
    const auto id = menuIdForColumn (column);
    if (id == none)
        return;
    const auto& menu = getMenu (id);
    if (index < 0 || index >= static_cast<int> (menu.items.size()))
        return;
    if (currentMenu != id)
    {
        currentMenu = id;
        configureNumpadForMenu (id);
        notifyMenuChanged();
    }
    // Set after the menu change is announced, so a listener that calls resetHighlight at that
    // point does not undo the click.
    highlightedIndex = index;
    const auto number = menu.items[static_cast<size_t> (index)].number;
    notify ([id, index] (Listener& l)
            { l.highlightChanged (id, index); });
    notify ([id, number] (Listener& l)
            { l.submenuSelected (id, number); });
}

void MenuNavigationManager::moveHighlight (int step)
{
    const auto* menu = getCurrentMenu();
    if (menu == nullptr || menu->items.empty())
        return;
    const auto count = static_cast<int> (menu->items.size());
    auto next = highlightedIndex + step;
    // Adding the count keeps the remainder from going negative: from index 0 of 12 items, a step
    // of -1 gives 11.
    if (wraps (currentMenu))
        next = (next + count) % count;
    else if (next < 0 || next >= count)
        return;
    // From here on 9 and 7 can answer for the item. The keypad is cleared because handleDigit
    // reads them that way only when no digit has been typed.
    highlightedIndex = next;
    highlightActive = true;
    numpad.clear();
    configureNumpadForMenu (currentMenu);
    const auto id = currentMenu;
    notify ([id, next] (Listener& l)
            { l.highlightChanged (id, next); });
}

void MenuNavigationManager::highlightPrevious() { moveHighlight (-1); }
void MenuNavigationManager::highlightNext() { moveHighlight (1); }

// Lets 9 and 7 answer for the current item without moving to another; no listener is told.
void MenuNavigationManager::activateHighlight()
{
    if (currentMenu == none)
        return;
    highlightActive = true;
    numpad.clear();
    configureNumpadForMenu (currentMenu);
}

void MenuNavigationManager::handleDigit (int digit)
{
    if (currentMenu == none)
        return;
    // Only a first digit can be an answer, so the 9 of a typed 19 still reaches the keypad.
    if (highlightActive && numpad.getCount() == 0 && (digit == 9 || digit == 7))
    {
        const auto* item = getHighlightedItem();
        if (item != nullptr && item->requiresConfirm)
        {
            if (digit == 9)
                confirmHighlighted();
            else
                closeMenu();
            return;
        }
        // Set-up numbers start with 1 or 2, so a leading 9 or 7 is free to choose or close for its
        // plain items too. In the other menus it goes on to the keypad as an item number.
        if (currentMenu == setup)
        {
            if (digit == 9)
                selectHighlighted();
            else
                closeMenu();
            return;
        }
    }
    if (numpad.isActive())
        numpad.inputDigit (digit);
}

// Tells of the choice alone, with no highlightChanged, and does nothing when no item is
// highlighted.
void MenuNavigationManager::selectHighlighted()
{
    if (const auto* item = getHighlightedItem())
    {
        const auto id = currentMenu;
        const auto number = item->number;
        notify ([id, number] (Listener& l)
                { l.submenuSelected (id, number); });
    }
}

void MenuNavigationManager::confirmHighlighted()
{
    const auto* item = getHighlightedItem();
    // Read before the listeners run, since they may close the menu or move the highlight.
    const auto hasPrompt = item != nullptr && item->prompt.isNotEmpty();
    // Must be set before the selection is told, because keepMenuAfterConfirm copies this flag and
    // would otherwise request nothing.
    confirmingSelection = true;
    keepMenuOpen = false;
    selectHighlighted();
    // An item with a prompt keeps the menu for the page it starts.
    if (! hasPrompt && ! std::exchange (keepMenuOpen, false))
        closeMenu();
    // Cleared last, so listeners hearing the menu close can still see that a confirmed choice
    // caused it.
    confirmingSelection = false;
}

bool MenuNavigationManager::highlightedItemNeedsConfirm() const
{
    const auto* item = getHighlightedItem();
    return highlightActive && item != nullptr && item->requiresConfirm;
}

// Null when no menu is open. The pointer leads into the manager's own tables, which stay unchanged
// after construction.
const MenuNavigationManager::MenuItem* MenuNavigationManager::getHighlightedItem() const
{
    const auto* menu = getCurrentMenu();
    if (menu == nullptr || highlightedIndex < 0 || highlightedIndex >= static_cast<int> (menu->items.size()))
        return nullptr;
    return &menu->items[static_cast<size_t> (highlightedIndex)];
}

const MenuNavigationManager::Menu* MenuNavigationManager::getCurrentMenu() const
{
    // The test for none is needed because getMenu would answer it with the Set-up menu.
    return currentMenu == none ? nullptr : &getMenu (currentMenu);
}

const MenuNavigationManager::Menu& MenuNavigationManager::getMenu (MenuId id) const
{
    const auto column = columnForMenuId (id);
    return menus[static_cast<size_t> (column < 0 ? 0 : column)];
}

void MenuNavigationManager::configureNumpadForMenu (MenuId id)
{
    if (id == none)
    {
        numpad.cancel();
        return;
    }
    // The first two values are the lowest and highest number that may be typed.
    NumpadInputManager::Configuration config;
    switch (id)
    {
        case setup:
            config = { 10, 21, 2, 9, 1 };
            break;
        case disk:
            // Disk 10 to 15 are reached only with the keys or a click.
            config = { 1, 9, 1, 9, 1 };
            break;
        case midi:
            // Taken from the item table, so a longer MIDI list widens the range by itself. The
            // other menus use literals that have to be changed along with their tables.
            config = { 1, getMenu (midi).maxNumber, 1, 9, 1 };
            break;
        case sample:
        case none:
            config = { 1, 5, 1, 9, 1 };
            break;
    }
    numpad.begin (config);
}

// Columns 0 to 3 become ids 1 to 4, and any other column becomes none. columnForMenuId is the
// inverse, with -1 for none.
MenuNavigationManager::MenuId MenuNavigationManager::menuIdForColumn (int column) noexcept
{
    return column >= 0 && column < numMenus ? static_cast<MenuId> (column + 1) : none;
}

int MenuNavigationManager::columnForMenuId (MenuId id) noexcept
{
    return id >= setup && id <= sample ? static_cast<int> (id) - 1 : -1;
}

// Listeners are held as plain pointers and not owned, so each must remove itself before it is
// destroyed.
void MenuNavigationManager::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.push_back (listener);
}

void MenuNavigationManager::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

// A separate list whose members hear only menuOpened, with 0 when the menu closes.
void MenuNavigationManager::addListener (tulo::MenuNavigationSource::Listener* listener)
{
    if (listener != nullptr)
        sourceListeners.push_back (listener);
}

void MenuNavigationManager::removeListener (tulo::MenuNavigationSource::Listener* listener)
{
    sourceListeners.erase (std::remove (sourceListeners.begin(), sourceListeners.end(), listener), sourceListeners.end());
}
