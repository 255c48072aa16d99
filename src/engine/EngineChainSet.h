/*
 * Forwards each chain request to the engine and keeps nothing but a reference to it, so the engine
 * must outlive this object.
 */
#pragma once

#include "effects/chain/IEffectChainSet.h"
#include "engine/AudioEngine.h"

namespace tulo
{
/** The engine's pad, group and master chains behind the controller's narrow interface. */
class EngineChainSet final : public IEffectChainSet
{
public:
    explicit EngineChainSet (AudioEngine& engineToUse) : engine (engineToUse) {}

    EffectChain& liveChain (EffectChainTarget target, int index) override
    {
        switch (target)
        {
            case EffectChainTarget::pad:
                return engine.padChain (index);
            case EffectChainTarget::group:
                return engine.groupChain (index);
            case EffectChainTarget::master:
                break;
        }
        // Reached for master, where `index` plays no part, and for a value outside the enum, so
        // there is always a chain to return.
        return engine.getMasterChain();
    }

    void rebuildAllChains() override { engine.rebuildAllChains(); }

private:
    AudioEngine& engine;
};
} // namespace tulo
