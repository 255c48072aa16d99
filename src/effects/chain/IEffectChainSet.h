#pragma once

#include "effects/chain/EffectChainTarget.h"

namespace tulo
{
class EffectChain;

/** The 65 live chains (32 pads, 32 groups, the master) as the effects controller reaches
    them: the engine in the program, a plain set of chains in tests. Message thread. */
class IEffectChainSet
{
public:
    virtual ~IEffectChainSet() = default;

    /** The live chain of a target; the index is already clamped (pads 0..31, groups 1..32). */
    virtual EffectChain& liveChain (EffectChainTarget target, int index) = 0;

    /** Every chain rebuilt from its tree. */
    virtual void rebuildAllChains() = 0;
};
} // namespace tulo
