/*
 * Holds the one table that pairs each switch with its setting key and initial value, and derives
 * the initial flags from it.
 */
#include "engine/InputStageSwitches.h"

#include "state/Identifiers.h"

namespace tulo
{
const std::array<InputStageSwitchSpec, numInputStageSwitches>& inputStageSwitchSpecs()
{
    // Rows must follow the InputStageSwitch order, because flags are looked up by the enum's
    // number. A missing row would still compile: the last entry would get a null key and `initial`
    // true. Built on the first call and shared afterwards.
    static const std::array<InputStageSwitchSpec, numInputStageSwitches> specs { {
        { ids::inputStageEnabled, true },
        { ids::inputSaturationEnabled, true },
        { ids::inputSlewEnabled, true },
        { ids::inputPreampNoiseEnabled, true },
        { ids::inputHfDroopEnabled, true },
        { ids::inputPhaseInversionEnabled, false },
        { ids::inputAntiAliasEnabled, true },
        { ids::sampleHoldEnabled, true },
        { ids::dacInlEnabled, true },
        { ids::carryGlitchEnabled, true },
        { ids::comparatorDitherEnabled, true },
        { ids::settlingEnabled, true },
        { ids::noiseFloorEnabled, true },
        { ids::clockBleedEnabled, true },
    } };
    return specs;
}

std::array<bool, numInputStageSwitches> InputStageSwitches::initialFlags()
{
    std::array<bool, numInputStageSwitches> flags {};
    for (size_t i = 0; i < flags.size(); ++i)
        flags[i] = inputStageSwitchSpecs()[i].initial;
    return flags;
}
} // namespace tulo
