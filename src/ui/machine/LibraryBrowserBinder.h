#pragma once

#include "ui/machine/MachineViewTable.h"

#include <functional>

namespace tulo
{
class LibraryBrowserComponent;

namespace help
{
    class HelpModeViewModel;
} // namespace help

/** The sample library panel's hookups to the machine: its close button, its width handle,
    its help, and its row of the view table. Only the standalone program has the panel. */
class LibraryBrowserBinder
{
public:
    /** What the panel reaches of the machine's side-panel layout. */
    struct Machine
    {
        help::HelpModeViewModel& helpMode;
        std::function<void()> close;
        /** The x the width handle is dragged to; the layout clamps it. */
        std::function<void (int x)> widthDragged;
    };

    static void bind (LibraryBrowserComponent& browser, const Machine& machine);
    /** A side panel, absent (null) in the plug-in; `open` is its whole open verb and `showing`
        says whether the panel layout shows it. */
    static ViewRow row (LibraryBrowserComponent* browser, std::function<void()> open, std::function<bool()> showing, ViewRow::MenuEntry menu);
};
} // namespace tulo
