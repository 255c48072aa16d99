#pragma once

#include "ui/machine/MachineViewTable.h"
#include "ui/mixer/MixerStripRef.h"

#include <functional>

class PluginProcessor;

namespace tulo
{
class EffectsRackComponent;
class HostedEditorWindowManager;

namespace help
{
    class HelpModeViewModel;
} // namespace help

/** The effects rack's hookups to the machine: history, solo, the hosted editors' windows,
    and its row of the view table. */
class EffectsRackBinder
{
public:
    /** What the rack reaches of the machine; every reference outlives the rack. */
    struct Machine
    {
        PluginProcessor& processor;
        help::HelpModeViewModel& helpMode;
        /** Undo and redo as the header's buttons run them. */
        std::function<void()> undo, redo;
        std::function<void (const MixerStripRef& strip)> toggleSolo;
        /** The hosted editors' windows; null before they exist. */
        std::function<HostedEditorWindowManager*()> hostedEditors;
    };

    static void bind (EffectsRackComponent& rack, const Machine& machine);
    static ViewRow row (EffectsRackComponent& rack, ViewRow::FitToView fit, ViewRow::MenuEntry menu);
};
} // namespace tulo
