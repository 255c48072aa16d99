#pragma once

#include "ui/machine/MachineViewTable.h"

#include <functional>

namespace tulo
{
class PluginBrowserComponent;

/** The plug-in browser panel's hookups to the machine: its close button, its width handle,
    and its row of the view table. */
class PluginBrowserBinder
{
public:
    /** What the panel reaches of the machine's side-panel layout. */
    struct Machine
    {
        std::function<void()> close;
        /** The x the width handle is dragged to; the layout clamps it. */
        std::function<void (int x)> widthDragged;
    };

    static void bind (PluginBrowserComponent& browser, const Machine& machine);
    /** A side panel; `open` is its whole open verb. */
    static ViewRow row (PluginBrowserComponent& browser, std::function<void()> open, ViewRow::MenuEntry menu);
};
} // namespace tulo
