#include "ui/machine/MachineView.h"

#include "hosting/HostedEffect.h"
#include "processor/PluginProcessor.h"
#include "ui/plugins/HostedPluginLookup.h"

tulo::HostedEffect* MachineView::findHostedEffect (tulo::EffectChainTarget target, int index, juce::int64 instanceId)
{
    return tulo::hostedPluginLookup::chainEffect (processor, target, index, instanceId);
}

tulo::IEditableHostedPlugin* MachineView::padInstrument (int pad)
{
    return tulo::hostedPluginLookup::padInstrument (processor, pad);
}

double MachineView::sampleRate() const
{
    return tulo::hostedPluginLookup::hostedSampleRate (processor);
}
