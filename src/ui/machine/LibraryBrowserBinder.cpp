/*
 * Hooks the library panel's help button, close button and width handle to the machine, and
 * describes the panel as a side-panel row of the view table.
 */
#include "ui/machine/LibraryBrowserBinder.h"

#include "ui/face/help/HelpToggleButton.h"
#include "ui/library/LibraryBrowserComponent.h"

namespace tulo
{
void LibraryBrowserBinder::bind (LibraryBrowserComponent& browser, const Machine& machine)
{
    browser.getHelpButton().setHelpModeViewModel (&machine.helpMode);
    browser.setHookups ({ .onCloseRequested = machine.close, .onWidthDragged = machine.widthDragged });
}

ViewRow LibraryBrowserBinder::row (LibraryBrowserComponent* browser, std::function<void()> open, std::function<bool()> showing, ViewRow::MenuEntry menu)
{
    // Its tick follows its panel, not the launcher.
    menu.standaloneOnly = true;
    menu.tickedWhileShowing = true;
    // The menu entry came by value, so the two flags set above reach this row and not the caller's
    // entry. A null browser stays null through the cast, so the component callback then returns
    // null.
    return { .id = ViewId::library,
             .component = [browser]
             { return static_cast<juce::Component*> (browser); },
             .place = ViewRow::Place::sidePanel,
             .open = std::move (open),
             .showing = std::move (showing),
             .menu = menu };
}
} // namespace tulo
