#pragma once

#include "ui/machine/MachineViewTable.h"

#include <functional>

class PluginProcessor;

namespace tulo
{
class EffectPickerComponent;

/** The instrument picker's hookups to the machine: the processor's plug-in list, the choice
    and the dismissal, and its row of the view table. */
class InstrumentPickerBinder
{
public:
    /** What the picker reaches of the machine; every reference outlives the picker. */
    struct Machine
    {
        PluginProcessor& processor;
        std::function<void (const juce::String& identifier)> choose;
        std::function<void()> dismiss;
    };

    static void bind (EffectPickerComponent& picker, const Machine& machine);
    /** The picker opens only from a pad; closing it leaves no pad waiting for it. */
    static ViewRow row (EffectPickerComponent& picker, std::function<void()> dismiss);
};
} // namespace tulo
