/*
 * Applies the stateless curve to a whole buffer in place, so a second call would shape the already
 * shaped samples again.
 */
#include "engine/dsp/InputSaturation.h"

namespace tulo
{
void InputSaturation::process (juce::AudioBuffer<float>& buffer) const noexcept
{
    if (! enabled)
        return;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = shape (samples[i]);
    }
}
} // namespace tulo
