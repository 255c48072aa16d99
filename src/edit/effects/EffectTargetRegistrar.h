#pragma once

#include "edit/effects/EffectsController.h"
#include "midi/ControlRegistry.h"

#include <map>
#include <set>
#include <utility>

namespace tulo
{
struct EffectParamDescriptor;

/** Makes every assignable parameter of the effects in the 65 live chains a control of the
    registry, named "fx." and the effect's instance id with the parameter id as key, so that
    bindings follow an effect wherever it moves. Keeps each chain's registrations up to date
    whenever the controller says the chain changed. Message thread. */
class EffectTargetRegistrar : public EffectsController::ChainListener
{
public:
    EffectTargetRegistrar (EffectsController& controller, ControlRegistry& registry);
    ~EffectTargetRegistrar() override;

    void chainChanged (EffectChainTarget target, int index) override { registerChain (target, index); }

    /** Registers the parameters of the effects at slots 0..7 and unregisters what this chain
        no longer holds. */
    void registerChain (EffectChainTarget target, int index);

    /** Every chain: the master, pads 0..31, groups 1..32. The owner calls it after the
        controller was bound to another project, which tells no listener. */
    void registerAllChains();

private:
    void registerParam (EffectChainTarget target, int index, juce::int64 id, const EffectParamDescriptor& descriptor);

    EffectsController& controller;
    ControlRegistry& registry;
    std::map<std::pair<int, int>, std::set<ControlAddress>> registered;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectTargetRegistrar)
};
} // namespace tulo
