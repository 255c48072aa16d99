#pragma once

#include "ui/machine/MachineViewTable.h"

#include <optional>

class PluginProcessor;

namespace tulo
{
class DrumGridEditorComponent;
class ToastComponent;

namespace help
{
    class HelpModeViewModel;
} // namespace help

/** The step grid's hookups to the machine: the sequence, the transport, the recorder, the
    history and the toast, and its two rows of the view table (the sequencer and the piano
    roll, which are the one grid in its two modes). */
class DrumGridBinder
{
public:
    /** What the grid reaches of the machine; every reference outlives the grid. */
    struct Machine
    {
        PluginProcessor& processor;
        help::HelpModeViewModel& helpMode;
        ToastComponent& toast;
    };

    static void bind (DrumGridEditorComponent& grid, const Machine& machine);
    /** The grid as view `id`: with a `mode`, opening it switches a showing grid to that mode
        and it shows only in that mode; without one it shows in either mode. */
    static ViewRow row (DrumGridEditorComponent& grid, ViewRow::FitToView fit, ViewId id, std::optional<int> mode, int statusNumber, ViewRow::MenuEntry menu);
};
} // namespace tulo
