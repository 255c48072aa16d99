/*
 * Hands the machine's close and width callbacks to the browser panel and builds its side-panel
 * row, whose component getter keeps a reference, so the browser must outlive any call to that
 * getter.
 */
#include "ui/machine/PluginBrowserBinder.h"

#include "ui/plugins/PluginBrowserComponent.h"

namespace tulo
{
void PluginBrowserBinder::bind (PluginBrowserComponent& browser, const Machine& machine)
{
    browser.onClose = machine.close;
    browser.onResize = machine.widthDragged;
}

ViewRow PluginBrowserBinder::row (PluginBrowserComponent& browser, std::function<void()> open, ViewRow::MenuEntry menu)
{
    return { .id = ViewId::plugins,
             .component = [&browser]
             { return static_cast<juce::Component*> (&browser); },
             .place = ViewRow::Place::sidePanel,
             .open = std::move (open),
             .menu = menu };
}
} // namespace tulo
