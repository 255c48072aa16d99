/*
 * Mirrors the parameters of live effects into the control registry. Each chain change leads to
 * registerChain, which walks the chain's slots, registers what it finds and compares the addresses
 * with those recorded for that chain last time. The difference is what gets unregistered. The
 * registered controls hold no effect pointer; they go back through the controller on each read or
 * write.
 */
#include "edit/effects/EffectTargetRegistrar.h"

#include "effects/Effect.h"
#include "effects/chain/EffectChain.h"

namespace tulo
{
EffectTargetRegistrar::EffectTargetRegistrar (EffectsController& controllerToUse, ControlRegistry& registryToUse)
    : controller (controllerToUse), registry (registryToUse)
{
    controller.addListener (this);
    registerAllChains();
}

void EffectTargetRegistrar::registerAllChains()
{
    registerChain (EffectChainTarget::master, 0);
    for (int pad = 0; pad < effectChainTarget::numPads; ++pad)
        registerChain (EffectChainTarget::pad, pad);
    for (int group = 1; group <= effectChainTarget::numGroups; ++group)
        registerChain (EffectChainTarget::group, group);
}

EffectTargetRegistrar::~EffectTargetRegistrar()
{
    controller.removeListener (this);
}

void EffectTargetRegistrar::registerChain (EffectChainTarget target, int index)
{
    // Clamped once, so the lookups, the callbacks and the key of the record below agree on one
    // index.
    const auto clamped = effectChainTarget::clampIndex (target, index);
    std::set<ControlAddress> now;
    for (const auto id : controller.slotInstanceIds (target, clamped))
    {
        const auto* effect = controller.chainFor (target, clamped).effectFor (id);
        // The slot ids come from the project tree, so an id may have no effect in the live chain.
        // It adds no address, and any controls it had are unregistered below.
        if (effect == nullptr)
            continue;
        for (const auto& descriptor : effect->descriptors)
        {
            if (! descriptor.assignable)
                continue;
            // An address met twice in one pass is registered once. Parameters known from an
            // earlier pass are registered again, which renews their descriptor and callbacks.
            if (now.insert (ControlAddress::makeNamed (controlIds::effectId (id), descriptor.id)).second)
                registerParam (target, clamped, id, descriptor);
        }
    }

    // The first pass for a chain creates an empty record here, so nothing is unregistered then.
    auto& entry = registered[{ static_cast<int> (target), clamped }];
    for (const auto& address : entry)
        if (now.count (address) == 0)
            registry.unregisterControl (address);
    entry = std::move (now);
}

void EffectTargetRegistrar::registerParam (EffectChainTarget target, int index, juce::int64 id, const EffectParamDescriptor& parameter)
{
    ControlDescriptor descriptor;
    // Must be built exactly as in registerChain, or the record there could not unregister this
    // control.
    descriptor.address = ControlAddress::makeNamed (controlIds::effectId (id), parameter.id);
    descriptor.name = parameter.name;
    descriptor.kind = ControlKind::continuous;
    descriptor.minValue = parameter.minValue;
    descriptor.maxValue = parameter.maxValue;
    descriptor.defaultValue = parameter.defaultValue;
    descriptor.unit = parameter.unit;
    descriptor.skew = parameter.skew;
    // The number of choices: three choices give 3, a parameter without choices gives 0.
    descriptor.steps = parameter.choices.size();

    // Copies only, never the effect: a rebuild may replace it at any time.
    auto* owner = &controller;
    const auto paramId = parameter.id;
    descriptor.setValue = [owner, target, index, id, paramId] (float value)
    { owner->setParamLive (target, index, id, paramId, value); };
    // The effect is looked up anew at each read. One that is gone, or no longer has the parameter,
    // reads as 0.
    descriptor.getValue = [owner, target, index, id, paramId]() -> float
    {
        const auto* effect = owner->chainFor (target, index).effectFor (id);
        if (effect == nullptr)
            return 0.0f;
        const auto at = effect->findParamIndex (paramId);
        // The index is checked at both ends before it reaches the fixed-size value array.
        return at >= 0 && at < kMaxEffectParams ? effect->values[(size_t) at].load() : 0.0f;
    };
    registry.registerControl (std::move (descriptor));
}
} // namespace tulo
