/*
 * Configures the shared modulated delay with short base delays and feedback of either sign.
 */
#include "effects/modulation/FlangerEffect.h"

#include <limits>

namespace tulo
{
// The line covers 10 ms plus 5 ms of swing. The lowest float disables the millisecond floor,
// leaving the one-sample minimum in process.
FlangerEffect::FlangerEffect()
    : ModulatedDelayEffect ({ 15.0, 5.0f, 0.1f, 10.0f, std::numeric_limits<float>::lowest() })
{
    setParamDescriptors ({
        makeParamDescriptor ("rate", "Rate", 0.01f, 10.0f, 0.3f, "Hz", 0.3f),
        makeParamDescriptor ("depth", "Depth", 0.0f, 100.0f, 70.0f, "%"),
        makeParamDescriptor ("delay", "Delay", 0.1f, 10.0f, 2.0f, "ms", 0.5f),
        makeParamDescriptor ("feedback", "Feedback", -95.0f, 95.0f, 50.0f, "%"),
        makeParamDescriptor ("sync", "Sync", 0.0f, 5.0f, 0.0f, "", 1.0f, modulation::syncDivisions()),
    });
}
} // namespace tulo
