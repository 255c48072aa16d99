#pragma once

#include "ui/machine/MachineViewTable.h"

#include <functional>

class PluginProcessor;

namespace tulo
{
class MasterControlComponent;
class TurntableComponent;
class TurntableViewModel;

namespace help
{
    class HelpModeViewModel;
} // namespace help

/** The turntable deck's hookups to the machine: its view-model's engine and analysis hooks,
    the deck's own services, and its row of the view table. */
class TurntableBinder
{
public:
    /** What the deck reaches of the machine; every reference outlives the deck. */
    struct Machine
    {
        PluginProcessor& processor;
        help::HelpModeViewModel& helpMode;
        /** The face's master control; null before the face exists. */
        std::function<MasterControlComponent*()> masterControl;
    };

    /** Points the model at the deck in the engine and the pad analysis, and listens to the pads. */
    static void bindModel (TurntableViewModel& model, const Machine& machine);
    static void bindDeck (TurntableComponent& deck, TurntableViewModel& model, const Machine& machine);
    /** Lets go of the pads and the analysis; while the engine hooks still hold, the motor
        goes off and the hand lifts. */
    static void release (TurntableViewModel& model, PluginProcessor& processor);
    /** Closing the deck drops its assignable controls and stops its animation. */
    static ViewRow row (TurntableComponent& deck, ViewRow::FitToView fit, ViewRow::MenuEntry menu);
};
} // namespace tulo
