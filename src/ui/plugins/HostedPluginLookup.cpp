/*
 * Reaches hosted plug-ins through the processor, by pad in the engine's instrument host and by
 * chain and id in the effects controller; a dynamic_cast turns anything not hosted into null.
 */
#include "ui/plugins/HostedPluginLookup.h"

#include "edit/effects/EffectsController.h"
#include "engine/AudioEngine.h"
#include "hosting/HostedEffect.h"
#include "hosting/HostedInstrument.h"
#include "processor/PluginProcessor.h"

namespace tulo::hostedPluginLookup
{
IEditableHostedPlugin* padInstrument (PluginProcessor& processor, int pad)
{
    // Tested first, so the instrument host is asked only for pads from 0 to numPads - 1.
    if (pad < 0 || pad >= effectChainTarget::numPads)
        return nullptr;
    return dynamic_cast<HostedInstrument*> (processor.getAudioEngine().instrumentHost().ownedInstrument (pad));
}

HostedEffect* chainEffect (PluginProcessor& processor, EffectChainTarget target, int index, juce::int64 instanceId)
{
    // An index out of range names no chain; the controller would clamp it onto another.
    if (target != EffectChainTarget::master && effectChainTarget::clampIndex (target, index) != index)
        return nullptr;
    if (instanceId == 0)
        return nullptr;
    // A null from effectFor passes through the cast unchanged.
    return dynamic_cast<HostedEffect*> (processor.getEffectsController().chainFor (target, index).effectFor (instanceId));
}

double hostedSampleRate (PluginProcessor& processor)
{
    return processor.getEngineRate();
}
} // namespace tulo::hostedPluginLookup
