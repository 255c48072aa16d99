#pragma once

#include "effects/chain/EffectChainTarget.h"

#include <juce_core/juce_core.h>

class PluginProcessor;

namespace tulo
{
class HostedEffect;
class IEditableHostedPlugin;

/** Where the machine view finds the hosted plug-ins whose editors it shows; each answers
    null when there is none. Message thread. */
namespace hostedPluginLookup
{
    /** The pad's hosted instrument (pads 0..31), loading or ready. */
    IEditableHostedPlugin* padInstrument (PluginProcessor& processor, int pad);

    /** The hosted effect in the chain's slot with that `effectInstanceId`. */
    HostedEffect* chainEffect (PluginProcessor& processor, EffectChainTarget target, int index, juce::int64 instanceId);

    /** The rate hosted plug-ins run at, for their latency in milliseconds. */
    double hostedSampleRate (PluginProcessor& processor);
} // namespace hostedPluginLookup
} // namespace tulo
