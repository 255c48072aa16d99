#pragma once

#include "effects/modulation/ModulatedDelayEffect.h"

namespace tulo
{
/** A chorus: a 5..40 ms delay swung by up to 8 ms either way. */
class ChorusEffect : public ModulatedDelayEffect
{
public:
    ChorusEffect();

    EffectType getType() const override { return EffectType::chorus; }
};
} // namespace tulo
