/*
 * Configures the shared modulated delay with longer base delays and feedback that is not negative.
 */
#include "effects/modulation/ChorusEffect.h"

namespace tulo
{
// The longest base of 40 ms plus 8 ms of swing gives the 48 ms line.
ChorusEffect::ChorusEffect() : ModulatedDelayEffect ({ 48.0, 8.0f, 5.0f, 40.0f, 1.0f })
{
    setParamDescriptors ({
        makeParamDescriptor ("rate", "Rate", 0.01f, 10.0f, 0.5f, "Hz", 0.3f),
        makeParamDescriptor ("depth", "Depth", 0.0f, 100.0f, 50.0f, "%"),
        makeParamDescriptor ("delay", "Delay", 5.0f, 40.0f, 15.0f, "ms"),
        makeParamDescriptor ("feedback", "Feedback", 0.0f, 95.0f, 0.0f, "%"),
        makeParamDescriptor ("sync", "Sync", 0.0f, 5.0f, 0.0f, "", 1.0f, modulation::syncDivisions()),
    });
}
} // namespace tulo
