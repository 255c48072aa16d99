#pragma once

#include "effects/modulation/ModulatedDelayEffect.h"

namespace tulo
{
/** A flanger: a 0.1..10 ms delay swung by up to 5 ms either way, with feedback of either
    sign (negative feedback inverts the comb's peaks). */
class FlangerEffect : public ModulatedDelayEffect
{
public:
    FlangerEffect();

    EffectType getType() const override { return EffectType::flanger; }
};
} // namespace tulo
