/*
 * Hands the effects rack the machine's undo, redo, solo and plug-in editor actions in one services
 * object, and describes the rack as a fitted row of the view table. The callbacks are copied out
 * of `machine`, so that struct need not outlive the call.
 */
#include "ui/machine/EffectsRackBinder.h"

#include "effects/chain/EffectChainTarget.h"
#include "processor/PluginProcessor.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/plugins/HostedEditorWindowManager.h"
#include "ui/rack/EffectsRackComponent.h"

namespace tulo
{
void EffectsRackBinder::bind (EffectsRackComponent& rack, const Machine& machine)
{
    EffectsRackComponent::Services services;
    services.undo = machine.undo;
    services.redo = machine.redo;
    services.toggleSolo = [toggleSolo = machine.toggleSolo] (int kind, int index)
    {
        // Pads and groups are the kinds that can be soloed from here; another kind is ignored.
        if (kind == static_cast<int> (EffectChainTarget::pad))
            toggleSolo ({ MixerStripRef::pad, index });
        else if (kind == static_cast<int> (EffectChainTarget::group))
            toggleSolo ({ MixerStripRef::group, index });
    };
    services.openPluginEditor = [hostedEditors = machine.hostedEditors] (int kind, int index, juce::int64 instanceId)
    {
        // Asked at each call, since the windows may not exist yet when the rack is bound; null
        // opens nothing.
        if (auto* windows = hostedEditors())
            windows->openEffectEditor (static_cast<EffectChainTarget> (kind), index, instanceId);
    };
    rack.setServices (std::move (services));
    rack.setMidiAssignController (&machine.processor.getMidiAssign());
    rack.getHelpButton().setHelpModeViewModel (&machine.helpMode);
}

ViewRow EffectsRackBinder::row (EffectsRackComponent& rack, ViewRow::FitToView fit, ViewRow::MenuEntry menu)
{
    return ViewRow::fitted (
        ViewId::effects, rack, fit, [&rack]
        { rack.open(); },
        [&rack]
        { rack.close(); },
        8, menu);
}
} // namespace tulo
