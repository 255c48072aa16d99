/*
 * Passes a per-sample blend towards the mid signal to the base class, which supplies the gliding
 * amount.
 */
#include "effects/utility/MonoMakerEffect.h"

namespace tulo
{
MonoMakerEffect::MonoMakerEffect()
{
    setParamDescriptors ({ makeParamDescriptor ("amount", "Amount", 0.0f, 1.0f, 1.0f, "") });
}

void MonoMakerEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    glideOverStereo (buffer, numSamples, [] (float& left, float& right, float amount)
                     {
                         // Taken before either channel changes: left 1, right 0 and amount 0.5
                         // give 0.75 and 0.25.
                         const auto mid = (left + right) * 0.5f;
                         left += (mid - left) * amount;
                         right += (mid - right) * amount; });
}
} // namespace tulo
