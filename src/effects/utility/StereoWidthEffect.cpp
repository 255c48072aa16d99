/*
 * Passes a mid/side scaling to the base class, which supplies the gliding width for each sample.
 */
#include "effects/utility/StereoWidthEffect.h"

namespace tulo
{
StereoWidthEffect::StereoWidthEffect()
{
    setParamDescriptors ({ makeParamDescriptor ("width", "Width", 0.0f, 2.0f, 1.0f, "") });
}

void StereoWidthEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    glideOverStereo (buffer, numSamples, [] (float& left, float& right, float width)
                     {
                         // Side and mid are both taken before the channels are overwritten: left
                         // 1, right 0 and width 2 give 1.5 and -0.5.
                         const auto side = (left - right) * 0.5f * width;
                         const auto mid = (left + right) * 0.5f;
                         left = mid + side;
                         right = mid - side; });
}
} // namespace tulo
